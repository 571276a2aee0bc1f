/*
 * Runs a known number of pieces through a TOrderedStream, with pieceOf telling its slot-only
 * callbacks which piece they hold.
 */
#include "platform/sysutils/OrderedWork.h"

#include <vector>

unsigned RunOrderedWork(const TOrderedWork& work) {
  // Declared before the stream so that it outlives the helpers, which the stream's destructor
  // joins even after an error.
  std::vector<std::size_t> pieceOf;  // per slot: the piece it holds
  TOrderedStream stream({work.Threads,
                         [&](std::size_t slot) { work.Make(pieceOf[slot], slot); },
                         [&](std::size_t slot) { work.Use(pieceOf[slot], slot); },
                         work.StartThread});
  pieceOf.resize(stream.SlotCount());
  for (std::size_t piece = 0; piece < work.Pieces; ++piece) {
    const std::size_t slot = stream.Free();
    // Written before Hand, since a helper may read it from then on.
    pieceOf[slot] = piece;
    stream.Hand(slot);
  }
  stream.Finish();
  return stream.Threads();
}
