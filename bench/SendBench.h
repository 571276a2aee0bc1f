// The send's figures: kelvaro-cli's export --send --wait and export --check --send --wait
// beside its plain export of the same list in the same round, a shop's whole send, and the
// recording of a send in process.
#pragma once

#include <string>

// The lines of a shop's list, whose whole send has a goal of its own.
inline constexpr long long kShopListLines = 5000;

// The three sends of one build on some cores, in one round.
struct TSendFigures {
  double Export = 0;     // export LIST
  double Send = 0;       // export --send --wait LIST
  double CheckSend = 0;  // export --check --send --wait LIST
};

struct TSendRound {
  TSendFigures All;       // on every core
  TSendFigures Two;       // on 2 cores
  TSendFigures Compared;  // the build compared, on every core (when given)
  TSendFigures Compared2;  // and on 2
  double ShopSend = 0;   // export --check --send --wait of the shop's list
  double Record = 0;     // TSendJournal::RecordSend after "PLUDAT" of LIST is written
};

// One round in dir, which the first round fills: a copy of cli (so that its journal and the
// kept copies lie beside it, in dir), a "gonder.bat" that exits at once, and a shop's list of
// kShopListLines lines; compare, when not empty, is another kelvaro-cli measured likewise in
// the same round, in dir + "-compared". Raises std::runtime_error when a run fails.
TSendRound MeasureSendRound(const std::string& cli, const std::string& list,
                            const std::string& dir, const std::string& compare = "");
