// The record-set platform's enumerations, with the platform's numeric values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TDataSetState : std::uint8_t {
  dsInactive = 0,
  dsBrowse = 1,
  dsEdit = 2,
  dsInsert = 3,
  dsSetKey = 4,
  dsCalcFields = 5,
  dsFilter = 6,
  dsNewValue = 7,
  dsOldValue = 8,
  dsCurValue = 9,
  dsBlockRead = 10,
  dsInternalCalc = 11,
  dsOpening = 12,
};

enum TGetMode : std::uint8_t { gmCurrent = 0, gmNext = 1, gmPrior = 2 };

enum TGetResult : std::uint8_t { grOK = 0, grBOF = 1, grEOF = 2, grError = 3 };

enum TBookmarkFlag : std::uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

enum TFieldKind : std::uint8_t { fkData = 0, fkCalculated = 1, fkLookup = 2, fkInternalCalc = 3 };

enum TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
};

// The platform's name of a field type, as used in "Type mismatch" errors.
const char* FieldTypeName(TFieldType type);

enum TDataEvent : std::uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
};

// Resync modes, as bits.
enum TResyncModeFlag : std::uint8_t { rmExact = 1, rmCenter = 2 };
using TResyncMode = std::uint8_t;

// Locate options, as bits.
enum TLocateOption : std::uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = std::uint8_t;

// What an error event handler asks the platform to do with the error.
enum TDataAction : std::uint8_t { daFail = 0, daAbort = 1, daRetry = 2 };

// A record buffer: the bytes the dataset lays out; allocated and freed by the dataset.
using TRecordBuffer = char*;

// A bookmark: BookmarkSize bytes that the dataset gives for a record (empty: none).
using TBookmark = std::vector<std::uint8_t>;
