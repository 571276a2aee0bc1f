// What the window's status line and its find box say, in Turkish like the window's other
// texts (UTF-8), their words taken from the catalog (Texts.h). The status line tells what the last
// reload found in the list and what the last send did, up to the end of "gonder.bat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/launch/Launch.h"
#include "plu/PluCheck.h"

// A count or a size as Turkish writes it: digits grouped by three with "." ("9.888.995");
// up to 9999 too ("4.595"). Prices are not counts: they keep their own format (PriceText.h).
std::string TurkishNumber(std::uint64_t number);

// After a reload, from the check: "50 PLU · 0 hata · 2 uyarı" (the PLUs are the different
// product codes), each count as TurkishNumber writes it ("100.000 PLU").
std::string ReloadStatusText(const TCheckSummary& summary);

// After a send: "PLUDAT yazıldı (50 PLU, 3.150 bayt)" with the records written and the file's
// size (as TurkishNumber writes them), then how "gonder.bat" stands: "başlatıldı" while it runs, then "başarıyla bitti" or
// "başarısız (çıkış durumu 7)"; or why it did not start.
std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer);

// After a send whose journal could not be written (JournalErrors), the status line says so
// after the rest: "... · günlüğe yazılamadı" (to the journal); the errors go into its tooltip.
std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer,
                           bool journalFailed);
// After a send whose "PLUDAT" could not be written: "PLUDAT yazılamadı · " and the error's
// text, which names the file and gives the system's reason ("PLUDAT: Stream write error: No
// space left on device"); the tooltip gives the error whole.
std::string PluDatFailedStatusText(const std::string& error);
// Whether the status line after a send tells a failure, to be shown so that it is hard to miss
// (in red): "gonder.bat" not found, not started, ended with a status other than 0 or by a
// signal, or a journal that could not be written. Its words already say which.
bool SendFailed(const TLaunchReport& transfer, bool journalFailed);

// The status line's tooltip after a send: why "gonder.bat" did not start (where it was looked
// for, or which file could not be started), TransferOutputText, then each journal error,
// decoded as the window decodes the list. "" when there is none of them.
std::string SendHintText(const TLaunchReport& transfer,
                         const std::vector<std::string>& journalErrors);

// The last lines that "gonder.bat" wrote, for people: under a heading, each line decoded as
// the window decodes the list (control characters made visible), "..." first when earlier
// output was dropped. "" while it runs or when it wrote nothing.
std::string TransferOutputText(const TLaunchReport& transfer);

// When F8 or Shift+F8 went to a marked row: its line and its findings (TLineFindings's text,
// one finding a line) on one line: "satır 12 · hata: ... · uyarı: ...".
std::string MarkedRowStatusText(int line, const std::string& findings);

// Before a send of a list whose check found errors: "Listede 3 hata var. Yine de gönderilsin
// mi?", with the answers TText::Yes and TText::No ("Evet", "Hayır").
std::string SendErrorsQuestionText(int errors);

// The find box: its label, the hint in its empty field, and the notes after a search are the
// catalog's TText::FindLabel, FindPlaceholder, FindNotFound and FindWrapped ("Bul:", "ürün
// kodu veya adı", "bulunamadı", "baştan bulundu").
