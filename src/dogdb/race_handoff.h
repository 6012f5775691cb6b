// Races handed from the thread that reads them to the thread that saves them, in order, a block
// of prepared races at a time: the reader fills a block while the saver works through the ones
// before it. A thousand or so races at most are under way, so the reader waits (without
// spinning) when it is that far ahead, and the saver when it has caught up.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "dogdb/prepared_races.h"

namespace dogdb {

class RaceHandoff {
 public:
  static constexpr std::size_t kRacesUnderWay = 1024;

  RaceHandoff();
  ~RaceHandoff();
  RaceHandoff(const RaceHandoff&) = delete;
  RaceHandoff& operator=(const RaceHandoff&) = delete;

  // The reader's side: races prepared, after those put before. Gives back an empty block to
  // prepare the next ones in (its memory kept where it can be); nothing once the handoff is
  // stopped.
  std::unique_ptr<PreparedRaces> Put(std::unique_ptr<PreparedRaces> races);
  // No more races.
  void Close();

  // The saver's side: the next block, waiting for it; nothing when the races are closed and
  // every block was taken, or the handoff is stopped.
  std::unique_ptr<PreparedRaces> Take();
  // A block taken and worked through, for the reader to fill again.
  void Return(std::unique_ptr<PreparedRaces> block);

  // Either side: no more blocks go either way.
  void Stop();

 private:
  // Under the lock: waits for room, then queues the block. False once stopped.
  bool HandOver(std::unique_lock<std::mutex>& lock, std::unique_ptr<PreparedRaces> block);
  std::unique_ptr<PreparedRaces> EmptyBlock();  // under the lock

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<PreparedRaces>> full_;
  std::vector<std::unique_ptr<PreparedRaces>> empty_;
  std::size_t races_under_way_ = 0;  // in blocks handed over and not yet returned
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace dogdb
