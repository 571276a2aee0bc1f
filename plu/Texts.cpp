/*
 * Holds the program's texts in English and Turkish and fills values into them. The rows of kRows
 * are checked at compile time and copied into kByKey, where a key's number is its index, so a
 * lookup needs no search. SaysIn fetches a template through Text and replaces its numbered places;
 * Says does the same in the current language, and Counted first picks the singular or plural key.
 * The only state that changes is gLanguage, which Says reads at each call; callers of SaysIn and
 * Text name the language themselves.
 */
#include "plu/Texts.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <iterator>

namespace {

using T = TText;

// One text in both languages. A place such as %1 must mean the same value in both wordings,
// because SaysIn gets one list of values whichever language it writes. The number picks the value,
// not the position: "name %2 has %1 characters" puts the second value first.
struct TTextRow {
  // Also the row's index in kByKey, once ByKey has sorted the rows.
  TText Key;
  // Like the Turkish wording, a string literal in UTF-8, so Text can hand out the pointer without
  // copying.
  const char* English;
  const char* Turkish;
};

// One row per key, in any order; both wordings of a text side by side.
constexpr TTextRow kRows[] = {
    {T::SeverityError, "error: ", "hata: "},
    {T::SeverityWarning, "warning: ", "uyarı: "},
    {T::FindingAtLine, "line %1: %2", "satır %1: %2"},
    {T::SummaryCounts, "%1 read, %2, %3, %4", "%1 okundu, %2, %3, %4"},
    {T::SummaryLinesOne, "%1 line", "%1 satır"},
    {T::SummaryLinesMany, "%1 lines", "%1 satır"},
    {T::SummaryPlusOne, "%1 PLU", "%1 PLU"},
    {T::SummaryPlusMany, "%1 PLUs", "%1 PLU"},
    {T::SummaryErrorsOne, "%1 error", "%1 hata"},
    {T::SummaryErrorsMany, "%1 errors", "%1 hata"},
    {T::SummaryWarningsOne, "%1 warning", "%1 uyarı"},
    {T::SummaryWarningsMany, "%1 warnings", "%1 uyarı"},
    {T::HeldBackErrorsOne, "%1 more error not shown", "gösterilmeyen %1 hata daha"},
    {T::HeldBackErrorsMany, "%1 more errors not shown", "gösterilmeyen %1 hata daha"},
    {T::HeldBackWarningsOne, "%1 more warning not shown", "gösterilmeyen %1 uyarı daha"},
    {T::HeldBackWarningsMany, "%1 more warnings not shown", "gösterilmeyen %1 uyarı daha"},
    {T::RulesText, "check's errors: %1. Its warnings: %2.",
     "check'in hataları: %1. Uyarıları: %2."},

    {T::KindBlankLine, "blank line", "boş satır"},
    {T::RuleBlankLine, "a blank line", "boş bir satır"},
    {T::KindSemicolonSeparated, "semicolon-separated line", "noktalı virgülle ayrılmış satır"},
    {T::RuleSemicolonSeparated, "a line separated by semicolons instead of commas",
     "alanları virgül yerine noktalı virgülle ayrılmış bir satır"},
    {T::KindTitleLine, "title line", "başlık satırı"},
    {T::RuleTitleLine, "a first line that looks like a title line",
     "başlık satırına benzeyen bir ilk satır"},
    {T::KindFewFields, "fewer than 8 fields", "8'den az alan"},
    {T::RuleFewFields, "a line of fewer than 8 fields", "8'den az alanı olan bir satır"},
    {T::KindEmptyCode, "empty product code", "boş ürün kodu"},
    {T::RuleEmptyOrRepeatedCode, "an empty or repeated product code (compared trimmed)",
     "boş ya da tekrarlanan bir ürün kodu (baştaki ve sondaki boşluklar sayılmaz)"},
    {T::KindRepeatedCode, "repeated product code", "tekrarlanan ürün kodu"},
    {T::KindCodeNotWhole, "product code not a whole number", "tam sayı olmayan ürün kodu"},
    {T::RuleNotWhole, "a product code, price or flag that is not a whole number",
     "tam sayı olmayan bir ürün kodu, fiyat ya da bayrak"},
    {T::KindPriceNotWhole, "price not a whole number", "tam sayı olmayan fiyat"},
    {T::KindFlagNotWhole, "flag not a whole number", "tam sayı olmayan bayrak"},
    {T::KindNegativePrice, "negative price", "eksi fiyat"},
    {T::RuleNegativePrice, "a negative price", "eksi bir fiyat"},
    {T::KindTabInValue, "TAB inside a value", "değerin içinde TAB"},
    {T::RuleTabInValue, "a TAB inside the name, product code, price or flag",
     "adın, ürün kodunun, fiyatın ya da bayrağın içinde bir TAB"},
    {T::KindNoPlu, "no PLU", "PLU yok"},
    {T::RuleNoPlu, "a list with no PLU (empty, or blank lines only)",
     "hiç PLU'su olmayan bir liste (boş ya da yalnızca boş satırlar)"},
    {T::KindNulByte, "NUL byte", "NUL baytı"},
    {T::RuleNulByte, "a NUL byte, which ends the list (nothing after it is read)",
     "listeyi bitiren bir NUL baytı (ondan sonrası okunmaz)"},
    {T::KindZeroPrice, "zero price", "sıfır fiyat"},
    {T::RuleZeroPrice, "a price of zero (the scale would sell for nothing)",
     "sıfır bir fiyat (terazi bedava satar)"},
    {T::KindEmptyName, "empty name", "boş ad"},
    {T::RuleEmptyName, "an empty name", "boş bir ad"},
    {T::KindLongName, "name longer than 17 bytes", "17 bayttan uzun ad"},
    {T::RuleLongName, "a name longer than 17 bytes (the scale gets the first 17)",
     "17 bayttan uzun bir ad (teraziye ilk 17 bayt gider)"},
    {T::KindUtf8Name, "UTF-8 name", "UTF-8 ad"},
    {T::RuleUtf8Name,
     "a name in non-ASCII UTF-8 (the scales take single-byte text; Kodlama=windows-1254 in "
     "Ayarlar.ini, or --encoding windows-1254, converts it)",
     "ASCII dışı UTF-8 bir ad (teraziler tek baytlık metin alır; Ayarlar.ini'deki "
     "Kodlama=windows-1254 ya da --encoding windows-1254 onu dönüştürür)"},
    {T::KindUnmappedCharacter, "character with no Windows-1254 form",
     "Windows-1254 karşılığı olmayan karakter"},
    {T::RuleUnmappedCharacter,
     "with Windows-1254, a name character that it has no form for (the scale gets \"?\")",
     "Windows-1254 ile, onda karşılığı olmayan bir ad karakteri (teraziye \"?\" gider)"},

    {T::ValueProductCode, "product code", "ürün kodu"},
    {T::ValuePrice, "price", "fiyat"},
    {T::ValueFlag, "flag", "bayrak"},
    {T::ValueName, "name", "ad"},

    {T::FoundFewFieldsOne, "only %1 field: the flag and what follows are missing",
     "yalnızca %1 alan: bayrak ve sonrası eksik"},
    {T::FoundFewFieldsMany, "only %1 fields: the flag and what follows are missing",
     "yalnızca %1 alan: bayrak ve sonrası eksik"},
    {T::FoundTabInValue, "TAB inside the %1 %2 splits its item",
     "%1 %2 içindeki TAB, öğesini ikiye böler"},
    {T::FoundNoValue, "no %1", "%1 yok"},
    {T::FoundNotWhole, "%1 %2 is not a whole number", "%1 %2 tam sayı değil"},
    {T::FoundNegativePrice, "price %1 is negative: the scale takes no sign",
     "fiyat %1 eksi: terazi işaret almaz"},
    {T::FoundZeroPrice, "price %1 is zero: the scale would sell it for nothing",
     "fiyat %1 sıfır: terazi onu bedava satar"},
    {T::FoundEmptyName, "no name: the scale gets 17 blanks", "ad yok: teraziye 17 boşluk gider"},
    {T::FoundLongName, "name %1 is longer than 17 bytes: the scale gets %2",
     "ad %1 17 bayttan uzun: teraziye %2 gider"},
    {T::FoundUtf8Name,
     "name %1 is UTF-8: the scales take single-byte text and show it garbled; "
     "Kodlama=windows-1254 in Ayarlar.ini (kelvaro-cli config encoding windows-1254) sends it "
     "in their code page",
     "ad %1 UTF-8: teraziler tek baytlık metin alır ve onu bozuk gösterir; Ayarlar.ini'deki "
     "Kodlama=windows-1254 (kelvaro-cli config encoding windows-1254) onu onların kod "
     "sayfasında gönderir"},
    {T::FoundUnmappedOne,
     "name %2 has %1 character with no Windows-1254 form: the scale gets %3",
     "ad %2 içinde Windows-1254 karşılığı olmayan %1 karakter var: teraziye %3 gider"},
    {T::FoundUnmappedMany,
     "name %2 has %1 characters with no Windows-1254 form: the scale gets %3",
     "ad %2 içinde Windows-1254 karşılığı olmayan %1 karakter var: teraziye %3 gider"},
    {T::FoundBlankLine, "blank line: it goes out as an empty PLU",
     "boş satır: boş bir PLU olarak gider"},
    {T::FoundSemicolons, "fields separated by \";\", not \",\"",
     "alanlar \",\" ile değil, \";\" ile ayrılmış"},
    {T::FoundSemicolonsHint, ": the list looks semicolon-separated; save it as CSV with commas",
     ": liste noktalı virgülle ayrılmış görünüyor; onu virgüllü CSV olarak kaydedin"},
    {T::FoundTitleLine, "looks like a title line (product code %1, price %2): it goes out as a PLU",
     "başlık satırına benziyor (ürün kodu %1, fiyat %2): PLU olarak gider"},
    {T::FoundRepeatedCode, "product code %1 repeats line %2",
     "ürün kodu %1, %2. satırdakini tekrarlıyor"},
    {T::FoundNulByteOne, "a NUL byte ends the list here: nothing after it is read (%1 byte)",
     "bir NUL baytı listeyi burada bitiriyor: ondan sonrası okunmuyor (%1 bayt)"},
    {T::FoundNulByteMany, "a NUL byte ends the list here: nothing after it is read (%1 bytes)",
     "bir NUL baytı listeyi burada bitiriyor: ondan sonrası okunmuyor (%1 bayt)"},
    {T::FoundNoPlu, "the list holds no PLU: no line has a product code",
     "listede PLU yok: hiçbir satırda ürün kodu yok"},

    {T::ReloadStatus, "%1 PLUs · %2 errors · %3 warnings", "%1 PLU · %2 hata · %3 uyarı"},
    {T::SendStatus, "PLUDAT written (%1 PLUs, %2 bytes)", "PLUDAT yazıldı (%1 PLU, %2 bayt)"},
    {T::PluDatNotWritten, "PLUDAT could not be written", "PLUDAT yazılamadı"},
    {T::JournalNotWritten, "the journal could not be written", "günlüğe yazılamadı"},
    {T::TransferNotFound, "gonder.bat not found", "gonder.bat bulunamadı"},
    {T::TransferNotStarted, "gonder.bat could not be started", "gonder.bat başlatılamadı"},
    {T::TransferStarted, "gonder.bat started", "gonder.bat başlatıldı"},
    {T::TransferSucceeded, "gonder.bat ended successfully", "gonder.bat başarıyla bitti"},
    {T::TransferFailedStatus, "gonder.bat failed (exit status %1)",
     "gonder.bat başarısız (çıkış durumu %1)"},
    {T::TransferFailedSignal, "gonder.bat failed (signal %1)", "gonder.bat başarısız (sinyal %1)"},
    {T::TransferEndUnknown, "gonder.bat ended, how is not known",
     "gonder.bat bitti, sonucu bilinmiyor"},
    {T::TransferNotFoundHint,
     "gonder.bat is neither in the program's folder, nor in the current folder, nor on PATH",
     "gonder.bat ne programın klasöründe, ne geçerli klasörde, ne de PATH'te var"},
    {T::TransferNotStartedHint, "gonder.bat could not be started: %1",
     "gonder.bat başlatılamadı: %1"},
    {T::TransferOutputHeading, "gonder.bat's output:", "gonder.bat çıktısı:"},
    {T::MarkedRow, "line %1", "satır %1"},
    {T::SendErrorsQuestion, "The list has %1 errors. Send it anyway?",
     "Listede %1 hata var. Yine de gönderilsin mi?"},
    {T::Yes, "Yes", "Evet"},
    {T::No, "No", "Hayır"},
    {T::FindLabel, "Find:", "Bul:"},
    {T::FindPlaceholder, "product code or name", "ürün kodu veya adı"},
    {T::FindNotFound, "not found", "bulunamadı"},
    {T::FindWrapped, "found from the start", "baştan bulundu"},

    {T::SendRefused, "gonder.bat is still running; PLUDAT was not changed",
     "gonder.bat hâlâ çalışıyor; PLUDAT değiştirilmedi"},
    {T::SendRefusedSince, "gonder.bat is still running (the send of %1); PLUDAT was not changed",
     "gonder.bat hâlâ çalışıyor (gönderim: %1); PLUDAT değiştirilmedi"},
    {T::JournalCannotWrite, "Cannot write the send journal \"%1\". %2",
     "Gönderim günlüğü \"%1\" yazılamıyor. %2"},
    {T::JournalNoCopyKept, "%1 No copy of PLUDAT was kept.", "%1 PLUDAT'ın kopyası saklanmadı."},
    {T::JournalKeptNoCopy, "The send journal kept no copy of PLUDAT. %1",
     "Gönderim günlüğü PLUDAT'ın kopyasını saklamadı. %1"},
    {T::LastSentNotKept, "The PLUDAT of the last send (%1) was not kept",
     "Son gönderimin (%1) PLUDAT'ı saklanmamış"},
    {T::LastSentMissing, "The PLUDAT of the last send (%1) is missing: %2",
     "Son gönderimin (%1) PLUDAT'ı yok: %2"},
    {T::LastSentDamaged, "The PLUDAT of the last send (%1) is damaged: %2",
     "Son gönderimin (%1) PLUDAT'ı bozuk: %2"},
    {T::PluDatLineNotExported, "PLUDAT line %1 is not as the export writes it",
     "PLUDAT'ın %1. satırı, dışa aktarımın yazdığı gibi değil"},
    {T::HistoryPlusOne, "%1 PLU", "%1 PLU"},
    {T::HistoryPlusMany, "%1 PLUs", "%1 PLU"},
    {T::HistoryNotFound, "gonder.bat not found", "gonder.bat bulunamadı"},
    {T::HistoryNoEnding, "no ending recorded", "bitişi kaydedilmedi"},
    {T::HistoryNotStarted, "gonder.bat not started", "gonder.bat başlatılamadı"},
    {T::HistoryOk, "ok", "tamam"},
    {T::HistoryFailed, "failed (exit status %1)", "başarısız (çıkış durumu %1)"},

    {T::DiffAdded, "added", "eklendi"},
    {T::DiffRemoved, "removed", "çıkarıldı"},
    {T::DiffPrice, "price", "fiyat"},
    {T::DiffName, "name", "ad"},
    {T::DiffFlag, "flag", "bayrak"},
    {T::DiffNoChanges, "no changes", "değişiklik yok"},
    {T::DiffChangesOne, "%1 change:", "%1 değişiklik:"},
    {T::DiffChangesMany, "%1 changes:", "%1 değişiklik:"},
    {T::DiffComparedWith, "compared with the last send: %1", "son gönderimle karşılaştırıldı: %1"},
    {T::DiffComparedWithNone, "compared with no send: none in the journal reached the scales",
     "hiçbir gönderimle karşılaştırılmadı: günlükteki gönderimlerin hiçbiri teraziye ulaşmadı"},

    {T::CliNoMemory, "not enough memory for the list", "liste için bellek yetmiyor"},
    {T::CliConfiguredList, "%1 (the configured list \"%2\"; see kelvaro-cli config)",
     "%1 (ayarlı liste \"%2\"; bkz. kelvaro-cli config)"},
    {T::CliListHasErrors, "the list has errors: PLUDAT is not written",
     "listede hata var: PLUDAT yazılmadı"},
    {T::CliTransferEndUnknown, "gonder.bat ended, but how is not known",
     "gonder.bat bitti, ama nasıl bittiği bilinmiyor"},
    {T::CliTransferFailed, "gonder.bat failed (exit status %1)",
     "gonder.bat başarısız (çıkış durumu %1)"},
    {T::CliTransferEnded, "gonder.bat ended: exit status 0", "gonder.bat bitti: çıkış durumu 0"},
    {T::CliOutputNotWritten, "the output cannot be written", "çıktı yazılamıyor"},
    {T::CliStandardInput, "standard input", "standart girdi"},
    {T::CliListTooLarge, "%1 is larger than %2: no PLU list is that large",
     "%1, %2 boyutundan büyük: hiçbir PLU listesi bu kadar büyük olmaz"},
    {T::CliListGivesTooMuch, "%1 gives more than %2: no PLU list is that large",
     "%1, %2 boyutundan fazlasını veriyor: hiçbir PLU listesi bu kadar büyük olmaz"},
    {T::CliListNamedPipe,
     "%1 is a named pipe, not a regular file (give \"-\" and the list on standard input)",
     "%1 adlandırılmış bir boru, düz bir dosya değil (\"-\" verin, listeyi standart girdiden "
     "gönderin)"},
    {T::CliListDevice, "%1 is a device, not a list file", "%1 bir aygıt, liste dosyası değil"},
    {T::CliListNoCopy, "%1: no copy can be kept: %2", "%1: kopyası saklanamıyor: %2"},
    {T::CliListUnreadable, "%1 cannot be read", "%1 okunamıyor"},
};

// Count serves as the number of keys, so the real keys must run from 0 up to just below it without
// gaps. A new key belongs before Count: one after it would lie outside kByKey.
constexpr std::size_t kKeys = static_cast<std::size_t>(TText::Count);

// Every key has one row.
constexpr bool EveryKeyHasOneRow() {
  // Looks for each key among all the rows. That is quadratic, but it runs in the compiler and
  // costs the program nothing.
  for (std::size_t k = 0; k < kKeys; ++k) {
    int rows = 0;
    // The comparison is made first and adds 1 for a match, 0 otherwise.
    for (const TTextRow& row : kRows) rows += static_cast<std::size_t>(row.Key) == k;
    // 0 means a key without a text, 2 or more a key entered twice, where ByKey would silently keep
    // the later row.
    if (rows != 1) return false;
  }
  // Each key below kKeys has exactly one row by now, so an equal total proves that no row is left
  // over. A row for Count itself would pass the loop and be caught here; ByKey would otherwise
  // write it past the end of its array.
  return std::size(kRows) == kKeys;
}
// A new key in TText therefore needs its row in kRows at once, or the build stops here. ByKey and
// Text rely on this and check nothing themselves.
static_assert(EveryKeyHasOneRow(), "every TText has one row in kRows");

// Sorts by placing: each row goes straight to the index its key gives, so kRows may stay grouped
// by subject. Since every key has one row, no slot is left with null pointers and none is written
// twice.
constexpr std::array<TTextRow, kKeys> ByKey() {
  // The braces set all slots to zero and null first; before C++20 a constexpr function may not
  // declare an uninitialized variable.
  std::array<TTextRow, kKeys> rows{};
  for (const TTextRow& row : kRows) rows[static_cast<std::size_t>(row.Key)] = row;
  return rows;
}
// Computed at compile time, so the table is ready before any constructor of a global object runs,
// and threads can read it without a lock.
constexpr std::array<TTextRow, kKeys> kByKey = ByKey();

// The language Says and Counted write in, shared by the whole process and English until
// SetTextLanguage is called. It is atomic so that one thread may change it while another reads it.
// The window's status texts do not depend on it, as they go through SaysIn with Turkish.
std::atomic<TLanguage> gLanguage{TLanguage::English};

}  // namespace

// Relaxed order is enough because the value stands alone: no other data is published with it. A
// change affects the texts made afterwards; strings already returned keep their language.
void SetTextLanguage(TLanguage language) { gLanguage.store(language, std::memory_order_relaxed); }

TLanguage TextLanguage() { return gLanguage.load(std::memory_order_relaxed); }

// Returns the template as it stands, with places such as %1 still unfilled. The pointer is to a
// string literal: it stays valid for the whole run and must not be freed.
const char* Text(TText key, TLanguage language) {
  // The key is used as an index without a range check, so it must be a real key, not TText::Count.
  const TTextRow& row = kByKey[static_cast<std::size_t>(key)];
  // Anything but Turkish gives English, so a third language would need a column in TTextRow and a
  // case here.
  return language == TLanguage::Turkish ? row.Turkish : row.English;
}

// Copies the template in one pass and puts values.begin()[n - 1] where %n stands. FindingAtLine
// with "3" and "boş satır" turns "satır %1: %2" into "satır 3: boş satır". Inserted values are not
// scanned again, so a product name containing "%1" comes out unchanged. The values need to live
// only during the call, because the result holds its own copy of their bytes.
std::string SaysIn(TLanguage language, TText key, std::initializer_list<std::string_view> values) {
  const std::string_view text = Text(key, language);
  std::string out;
  // The 32 bytes are a guess at what the values add, to save reallocations; longer values still
  // fit, as the string grows.
  out.reserve(text.size() + 32);
  // Going byte by byte is fine for UTF-8: the bytes of a multibyte character are all 80 or above,
  // so none can be taken for "%".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A "%" at the very end has nothing after it to name a place, so it is copied like any other
    // character. This test also keeps the read of the next character inside the text.
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    // Advancing i here consumes the character after "%", so the loop does not copy it a second
    // time.
    const char next = text[++i];
    // '1' gives 0, the first value. For a character below '1' the subtraction is negative and
    // wraps to a huge number, which is harmless because place is used only after the test for 1 to
    // 9.
    const std::size_t place = static_cast<std::size_t>(next - '1');
    // "%%" gives a single "%". A place with no value stays visible: "%3" with two values comes out
    // as "%3", and so does a "%" before any other character. Only one digit is read, so "%10"
    // means the first value followed by "0", and a text can have at most nine places.
    if (next == '%')
      out += '%';
    else if (next >= '1' && next <= '9' && place < values.size())
      out += *(values.begin() + place);
    else
      out.append({c, next});
  }
  return out;
}

// The language is read once per call, so one text is in one language throughout. A text joined
// from several calls could mix two if the language changed in between.
std::string Says(TText key, std::initializer_list<std::string_view> values) {
  return SaysIn(TextLanguage(), key, values);
}

// Only exactly 1 takes the singular; 0 takes the plural, as in "0 errors". Turkish does not
// inflect a noun after a number, so both rows of a pair such as SummaryErrorsOne and
// SummaryErrorsMany read "%1 hata" there, but both keys are still needed for English.
std::string Counted(long long count, TText one, TText many) {
  // The count is the only value passed, so both texts may use no place but %1. It is written
  // without grouping dots, 1000 as "1000", unlike the counts that pass through TurkishNumber. The
  // temporary string lives until Says has returned its own copy.
  return Says(count == 1 ? one : many, {std::to_string(count)});
}
