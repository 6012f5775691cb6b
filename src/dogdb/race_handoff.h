// Races handed from the thread that reads them to the thread that saves them, in order, a block
// of races at a time: the reader fills a block while the saver works through the ones before
// it. A few blocks at most are under way, so the reader waits (without spinning) when it is
// that far ahead, and the saver when it has caught up.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "dogdb/dog_database.h"
#include "race/records.h"

class RaceHandoff {
 public:
  // The dogs of several races end to end as a save's working list takes them (each with its
  // entry named as the dog, record 0), and each race's dog count.
  struct Block {
    std::vector<WorkingPair> pairs;
    std::vector<std::uint8_t> counts;
  };

  static constexpr std::size_t kBlockRaces = 256;
  static constexpr std::size_t kBlocksUnderWay = 4;

  RaceHandoff();
  ~RaceHandoff();
  RaceHandoff(const RaceHandoff&) = delete;
  RaceHandoff& operator=(const RaceHandoff&) = delete;

  // The reader's side: one race's dogs, copied. False once the handoff is stopped: the race
  // is dropped.
  bool Put(std::span<const DogEntry> dogs);
  // No more races: the block being filled goes on its way.
  void Close();

  // The saver's side: the next block, waiting for it; nothing when the races are closed and
  // every block was taken, or the handoff is stopped.
  std::unique_ptr<Block> Take();
  // A block taken and worked through, for the reader to fill again.
  void Return(std::unique_ptr<Block> block);

  // Either side: no more blocks go either way.
  void Stop();

 private:
  bool HandOver();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Block>> full_;
  std::vector<std::unique_ptr<Block>> empty_;
  std::size_t under_way_ = 0;  // blocks handed over and not yet returned
  bool closed_ = false;
  bool stopped_ = false;
  std::unique_ptr<Block> filling_;  // the reader's own
};
