// The diff's reading of a kept "PLUDAT" on any bytes: a file it takes is exactly what the
// export writes for its items (where the items are values the export can write: trimmed, no
// TAB inside, the name filled with blanks), a file set against itself changes nothing, and the
// changes between two files are about the codes that each holds.
//
// Input: a separator byte, then the sent file, the separator, and the next file
// ("|sent|next").
#include <set>

#include "fuzz/FuzzSupport.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/PluDiff.h"
#include "plu/PluExport.h"

namespace {

// A value as the export writes it: what the list gives, trimmed; a TAB inside would split it.
bool Written(std::string_view value) {
  return TrimView(value) == value && value.find('\t') == std::string_view::npos;
}

bool WrittenName(std::string_view name) {
  std::string filled(TrimView(name));
  filled.resize(kPluNameLength, ' ');
  return filled == name && name.find('\t') == std::string_view::npos;
}

// The codes of a file the reader takes; false when it refuses the file.
bool CodesOf(std::string_view bytes, std::set<std::string>& codes) {
  try {
    for (const TPluDatItem& item : ReadPluDat(bytes)) codes.emplace(item.Code);
  } catch (const EPluDatFormatError&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const std::string_view sent = TakeParts(input, 1)[0];
  const std::string_view next = input;

  for (const std::string_view bytes : {sent, next}) {
    std::vector<TPluDatItem> items;
    try {
      items = ReadPluDat(bytes);
    } catch (const EPluDatFormatError&) {
      continue;
    }
    std::string rebuilt;
    bool canWrite = true;
    for (const TPluDatItem& item : items) {
      Require(item.Name.size() == kPluNameLength, "a name item is 17 bytes", item.Name);
      canWrite = canWrite && Written(item.Code) && Written(item.Price) && Written(item.Flag) &&
                 WrittenName(item.Name);
      AppendPriceLine(rebuilt, item.Code, item.Price, item.Flag);
      AppendNameLine(rebuilt, item.Code, item.Name);
    }
    if (canWrite)
      Require(rebuilt == bytes, "a file read is what the export writes for its items", bytes,
              rebuilt);
    Require(DiffPluDat(bytes, bytes).empty(), "a file against itself changes nothing", bytes);
  }

  std::set<std::string> before, after;
  if (!CodesOf(sent, before) || !CodesOf(next, after)) return 0;
  for (const TPluChange& change : DiffPluDat(sent, next)) {
    const bool wasThere = before.count(change.Code) > 0, isThere = after.count(change.Code) > 0;
    switch (change.Kind) {
      case TChangeKind::Added:
        Require(!wasThere && isThere, "an added code is new", change.Code);
        break;
      case TChangeKind::Removed:
        Require(wasThere && !isThere, "a removed code is gone", change.Code);
        break;
      default:
        Require(wasThere && isThere, "a changed code is in both files", change.Code);
        Require(change.Old != change.New, "a change changes something", change.Code);
    }
  }
  return 0;
}
