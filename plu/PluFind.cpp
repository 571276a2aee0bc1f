#include "plu/PluFind.h"

#include "platform/db/Field.h"
#include "platform/sysutils/ScopeGuard.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/ControlsDisabled.h"
#include "plu/FoldedText.h"

namespace {

// The first record in the lines from `from` up to, not including, `until` (0: to the end)
// that matches, as its line (0 when none does) with list standing on it. The walk is the
// dataset's own, under a filter that lets through only matching records, on top of the
// list's own filter (own).
int FirstMatch(TSdfDataSet& list, const TPluListFields& fields, TFoldedMatch& match, int from,
               int until, const TDataSet::TFilterRecordEvent& own) {
  list.OnFilterRecord = [&, from, until](TDataSet& ds, bool& accept) {
    const int line = ds.RecNo();
    accept = line >= from && (until == 0 || line < until) &&
             (match.Start(TrimView(fields.Code.AsString())) ||
              match.WordStart(fields.Name.AsString()));
    if (accept && own) own(ds, accept);
  };
  list.First();
  return list.Eof() ? 0 : list.RecNo();
}

}  // namespace

TFindResult FindPlu(TSdfDataSet& list, const TPluListFields& fields, std::string_view text,
                    bool includeCurrent) {
  const std::string_view trimmed = TrimView(text);
  if (!list.Active() || list.IsEmpty() || trimmed.empty()) return TFindResult::NotFound;
  TFoldedMatch match(trimmed);

  const TBookmark start = list.GetBookmark();
  const int current = list.RecNo();
  const int from = current < 1 ? 1 : includeCurrent ? current : current + 1;

  TControlsDisabled controls(list);
  TFindResult result = TFindResult::Found;
  TBookmark found;
  {
    // The search's filter goes on top of the list's own, which comes back afterwards.
    const TDataSet::TFilterRecordEvent own = list.Filtered() ? list.OnFilterRecord : nullptr;
    const TScopeGuard restore{[&list, filter = list.OnFilterRecord, filtered = list.Filtered()] {
      list.SetFiltered(filtered);
      list.OnFilterRecord = filter;
    }};
    list.SetFiltered(true);
    int line = FirstMatch(list, fields, match, from, 0, own);
    if (line == 0 && from > 1) {
      line = FirstMatch(list, fields, match, 1, from, own);
      result = TFindResult::FoundFromStart;
    }
    if (line == 0)
      result = TFindResult::NotFound;
    else
      found = list.GetBookmark();
  }
  // Unfiltered again: the window of records is refilled around the one found (or the start).
  list.GotoBookmark(result == TFindResult::NotFound ? start : found);
  controls.Enable();
  return result;
}
