// A stream of pieces (a file's bytes as they are made) handed to several consumers at once, each
// on a thread of its own and each in the stream's order: a file's write and its digest then run
// beside each other and beside what makes the pieces, instead of one after the other.
//
// A piece is copied once, when it is put (it need live only until Put returns), and the copy is
// shared by the consumers. At most kWaiting pieces are held: Put waits while the slowest
// consumer is that far behind, which bounds the memory whatever the stream's length.
//
// The first error that a consumer raises stops the stream: no consumer gets a later piece, and
// the error is raised again from the next Put or from Finish. Destroying the object before
// Finish (a stream that failed elsewhere) drops what waits and ends the threads. When a
// thread cannot be started, no thread is used: Put hands each piece to the consumers in turn on
// the calling thread.
//
// Put and Finish are called from one thread, the one that made the object.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TPieceFanOut {
 public:
  using TConsumer = std::function<void(std::string_view piece)>;
  // Stands in for std::thread's constructor, where a test needs a thread that will not start.
  using TStartThread = std::function<std::thread(std::function<void()> body)>;
  static constexpr std::size_t kWaiting = 6;

  explicit TPieceFanOut(std::vector<TConsumer> consumers, const TStartThread& startThread = {});
  ~TPieceFanOut();
  TPieceFanOut(const TPieceFanOut&) = delete;
  TPieceFanOut& operator=(const TPieceFanOut&) = delete;

  void Put(std::string_view piece);
  // Returns once every consumer has had every piece; raises the first consumer's error.
  void Finish();

 private:
  void Run(std::size_t consumer);
  void Stop(bool drop);

  const std::vector<TConsumer> FConsumers;
  std::vector<std::thread> FThreads;  // one per consumer, or none
  std::mutex FMutex;                  // guards everything below
  std::condition_variable FChanged;
  // Piece p lies in FSlots[p % kWaiting] from its Put until every consumer has had it; the
  // slot is filled outside the mutex, as no consumer looks at it before FPut counts it.
  std::vector<std::string> FSlots;
  std::size_t FPut = 0;           // pieces put
  std::vector<std::size_t> FDone;  // pieces each consumer has had
  bool FEnded = false;            // no piece is put any more
  bool FDrop = false;             // what waits is not wanted
  std::exception_ptr FError;
};
