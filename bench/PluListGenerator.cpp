/*
 * Makes up a product list that depends only on the options. AppendPluLine seeds a generator of its
 * own for each line from the seed and the index, then builds the columns from left to right, each
 * drawing its numbers from that generator. The order and number of the draws are therefore part of
 * the output: adding, removing or moving one changes the columns after it. WritePluList gathers
 * the lines in a buffer and writes them in pieces of about 1 MiB.
 */
#include "bench/PluListGenerator.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast, and the same on every machine (std's distributions are not).
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  // Uses up one draw. Chance(10) is true for the results 0 to 9 out of 0 to 99.
  bool Chance(unsigned percent) { return Below(100) < percent; }

 private:
  std::uint64_t FState;
};

// The Turkish letters of Windows-1254; the word lists below are written in UTF-8 for reading.
std::string ToCp1254(std::string_view utf8) {
  static const struct {
    const char* utf8;
    char cp;
  } kLetters[] = {{"Ç", '\xC7'}, {"Ğ", '\xD0'}, {"İ", '\xDD'}, {"Ö", '\xD6'},
                  {"Ş", '\xDE'}, {"Ü", '\xDC'}, {"ç", '\xE7'}, {"ğ", '\xF0'},
                  {"ı", '\xFD'}, {"ö", '\xF6'}, {"ş", '\xFE'}, {"ü", '\xFC'}};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    bool mapped = false;
    // Each letter in the table is two bytes in UTF-8 and becomes one: for "Ğ", i moves on by 2 and
    // out gains the byte D0. Bytes that match no entry are copied as they are.
    for (const auto& l : kLetters) {
      const std::string_view u(l.utf8);
      if (utf8.substr(i, u.size()) == u) {
        out += l.cp;
        i += u.size();
        mapped = true;
        break;
      }
    }
    if (!mapped) out += utf8[i++];
  }
  return out;
}

std::vector<std::string> Cp1254Words(std::initializer_list<const char*> words) {
  std::vector<std::string> out;
  for (const char* w : words) out.push_back(ToCp1254(w));
  return out;
}

const std::vector<std::string>& Products() {
  // Converted at the first call and kept. Pick chooses by position and by the list's size, so
  // adding or reordering words changes the lists that existing seeds give.
  static const auto words = Cp1254Words(
      {"ELMA",    "ARMUT",   "MUZ",        "PORTAKAL", "MANDALİNA", "LİMON",   "ÜZÜM",
       "KARPUZ",  "KAVUN",   "ÇİLEK",      "DOMATES",  "SALATALIK", "BİBER",   "PATLICAN",
       "KABAK",   "PATATES", "SOĞAN",      "SARIMSAK", "HAVUÇ",     "ISPANAK", "MAYDANOZ",
       "MARUL",   "LAHANA",  "BROKOLİ",    "PIRASA",   "KEREVİZ",   "KAŞAR",   "PEYNİR",
       "ZEYTİN",  "SUCUK",   "PASTIRMA",   "KIYMA",    "KUŞBAŞI",   "TAVUK",   "HAMSİ",
       "ÇİPURA",  "LEVREK",  "FINDIK",     "CEVİZ",    "FISTIK",    "KAYISI",  "LOKUM",
       "BAKLAVA", "SİMİT",   "POĞAÇA",     "BÖREK",    "YOĞURT",    "AYRAN",   "TEREYAĞI",
       "BAL",     "REÇEL",   "PEKMEZ",     "HELVA",    "TAHİN",     "NOHUT",   "MERCİMEK",
       "BULGUR",  "PİRİNÇ",  "KURU İNCİR", "ŞEFTALİ",  "VİŞNE",     "KİRAZ",   "NAR"});
  return words;
}

const std::vector<std::string>& Qualities() {
  static const auto words = Cp1254Words(
      {"AMASYA", "DEVECİ",  "İTHAL",    "YERLİ",       "TAM YAĞLI", "YARIM YAĞLI", "SİYAH",
       "YEŞİL",  "KASAP",   "DANA",     "KUZU",        "GÖĞÜS",     "BUT",         "KIRKAĞAÇ",
       "SALKIM", "SİVRİ",   "DOLMALIK", "ÇEKİRDEKSİZ", "TAZE",      "KURU",        "ORGANİK",
       "GÜNLÜK", "ÇİFTLİK", "EKSTRA",   "KÖY",         "ANTEP",     "GEMLİK",      "ÇİZİK"});
  return words;
}

const std::vector<std::string>& Origins() {
  static const auto words = Cp1254Words(
      {"ANTALYA", "MERSİN", "İZMİR", "BURSA", "ERZİNCAN", "KARS", "TRABZON", "MALATYA"});
  return words;
}

const std::vector<std::string>& Units() {
  static const auto words = Cp1254Words({"KG", "500 G", "250 G", "ADET", "DEMET", "PAKET"});
  return words;
}

template <typename T>
const std::string& Pick(TRandom& r, const T& list) {
  // One draw per pick; list must not be empty, as Below would then divide by zero.
  return list[r.Below(list.size())];
}

void AppendNumber(std::string& out, std::uint64_t n) {
  // The largest 64-bit number has 20 digits, so 24 leaves room for it and the ending null.
  char digits[24];
  const int len = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  out.append(digits, static_cast<std::size_t>(len));
}

void AppendName(std::string& out, TRandom& r) {
  std::string name = Pick(r, Products());
  // One draw decides the name's parts through overlapping ranges. 6 to 44 adds a quality, 45 to 69
  // a quality and a unit, 70 to 79 a unit, 80 to 87 nothing and 88 to 99 an origin. With 50,
  // "ELMA" may become "ELMA AMASYA KG".
  const unsigned shape = static_cast<unsigned>(r.Below(100));
  if (shape < 6) {
    // A name with a comma, which the list quotes: "KAVUN, KIRKAĞAÇ".
    name += ", ";
    name += Pick(r, Qualities());
    out += '"';
    out += name;
    out += '"';
    return;
  }
  if (shape < 70) name += ' ' + Pick(r, Qualities());
  if (shape >= 45 && shape < 80) name += ' ' + Pick(r, Units());
  if (shape >= 88) name += ' ' + Pick(r, Origins());
  out += name;
}

// The EAN-13 check digit of twelve digits.
int CheckDigit(const char* d) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (d[i] - '0') * (i % 2 ? 3 : 1);
  // For "869000001000" the sum is 8 + 18 + 9 + 1 = 36, so the digit is 10 - 6 = 4. The outer
  // remainder turns 10 into 0 when the sum ends in 0.
  return (10 - sum % 10) % 10;
}

}  // namespace

void AppendPluLine(std::string& out, std::int64_t index, const TPluListOptions& options) {
  // The index is mixed into the seed, so a line can be made without those before it, and a shorter
  // list is the beginning of a longer one.
  TRandom r(options.Seed ^ (static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ull));
  // out may already hold earlier lines; the long line's length is counted from here.
  const std::size_t start = out.size();
  // Differs for every index. The barcode has nine digits for it, so codes must stay below
  // 1,000,000,000.
  const std::uint64_t code = 1000 + static_cast<std::uint64_t>(index);
  static const unsigned kPrices[] = {250, 375, 450, 1250, 1490, 1875, 2250, 3490, 4500, 12990};

  AppendNumber(out, static_cast<std::uint64_t>(index) + 1);  // Field1
  out += ',';
  AppendName(out, r);  // Field2
  out += ',';
  AppendNumber(out, 1 + r.Below(12));  // Field3 department
  out += ',';
  AppendNumber(out, code);  // Field4
  out += ',';
  AppendNumber(out, r.Below(4));  // Field5 tax group
  out += ',';
  // Field6: mostly shelf prices, the rest anything up to 2,000 lira.
  AppendNumber(out, r.Chance(60) ? kPrices[r.Below(10)] : 100 + r.Below(200000));
  out += ',';
  // Zero in 70 of 100 cases, otherwise a multiple of 5 from 0 to 495.
  AppendNumber(out, r.Chance(70) ? 0 : 5 * r.Below(100));  // Field7 tare
  out += ',';
  AppendNumber(out, r.Below(3));  // Field8 flag
  out += ',';
  AppendNumber(out, 1 + r.Below(2));  // Field9 unit
  for (int f = 10; f <= 19; ++f) {
    out += ',';
    switch (f) {
      case 10:
        AppendNumber(out, r.Chance(50) ? 0 : 1 + r.Below(365));
        break;  // shelf life
      case 11:
        AppendNumber(out, 10000 + r.Below(90000));
        break;  // supplier
      case 12:
        AppendNumber(out, r.Below(50) * 10);
        break;  // discount
      case 13:
        out += Pick(r, Origins());
        break;  // origin
      case 14:
        AppendNumber(out, 100 + r.Below(900));
        break;  // shelf
      // Columns 15 to 19: mostly 0, otherwise a number from 0 to 99.
      default:
        AppendNumber(out, r.Chance(75) ? 0 : r.Below(100));
        break;
    }
  }
  out += ',';
  // Field20: a note, usually empty; the long line carries its length here.
  if (index == options.LongLineAt) {
    // The comma before Field21 and its 13 digits, which are still to come.
    const std::size_t barcodeAndComma = 14;
    const std::size_t used = out.size() - start;
    const std::size_t want = options.LongLineBytes;
    // With 90 bytes used and 5000 wanted, pad is 5000 - 90 - 14 = 4896. If the line is already too
    // long, pad is 0 and the line keeps its length; without the test the unsigned subtraction
    // would wrap to a huge number.
    const std::size_t pad = want > used + barcodeAndComma ? want - used - barcodeAndComma : 0;
    static const std::string note = ToCp1254("SOĞUK ZİNCİRDE SAKLAYINIZ ");
    for (std::size_t i = 0; i < pad; ++i) out += note[i % note.size()];
  } else if (r.Chance(10)) {
    out += ToCp1254("SOĞUK ZİNCİR");
  }
  out += ',';
  char barcode[14];
  std::snprintf(barcode, sizeof barcode, "869%09llu", static_cast<unsigned long long>(code));
  // snprintf leaves twelve digits and a null at position 12. The check digit takes the null's
  // place, so the text is no longer terminated and the append names its length.
  barcode[12] = static_cast<char>('0' + CheckDigit(barcode));
  out.append(barcode, 13);  // Field21
  out += "\r\n";
}

std::uint64_t WritePluList(const std::string& path, const TPluListOptions& options) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  std::string chunk;
  chunk.reserve(1 << 20);
  std::uint64_t total = 0;
  bool ok = true;
  for (std::int64_t i = 0; i < options.Lines && ok; ++i) {
    AppendPluLine(chunk, i, options);
    // Written out 8192 bytes short of the reserved 1 MiB, so that a line of ordinary length fits
    // without the buffer growing. The last line forces out the rest; with no lines the file is
    // made empty.
    if (chunk.size() >= (1 << 20) - 8192 || i + 1 == options.Lines) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      total += chunk.size();
      chunk.clear();
    }
  }
  // fclose stands first in the condition so that the file is closed after a failed write too. It
  // also reports failures of bytes that stdio still held.
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path);
  return total;
}
