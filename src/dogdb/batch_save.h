// Many races saved into the dog database as saving each one in turn would save them, written
// once: every record its final image, the index rewritten once through the same replacement
// as a save. The saves are worked out race by race on threads of their own while the races
// are still being read. The old records and the index do not change before Commit; records
// appended go to the end of DOGINFO.DAT a large block at a time meanwhile (past every record
// the index names, so no lookup reaches them), unless the file ends in part of a record, and
// a batch that is not committed cuts them off again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/thread_policy.h"
#include "dogdb/prepared_races.h"
#include "files/file_system.h"
#include "race/records.h"

namespace dogdb {

class BatchSave {
 public:
  // The threads the saves run on, of a command's budget: three (the numbering, the placing
  // and the writing each its own), one (for all three) or none (the thread adding the races
  // does the saves).
  static unsigned SaveThreads(unsigned budget);

  // Opens DOGINDEX.DAT and DOGINFO.DAT and reads the index. `threads`: the budget of the
  // command, which the saves and the sorting of the names keep within.
  explicit BatchSave(files::DataDirectory& files, unsigned threads = base::ThreadBudget());
  // Not committed: the saving stops and the records appended are cut off, as a failed save
  // leaves them.
  ~BatchSave();
  BatchSave(const BatchSave&) = delete;
  BatchSave& operator=(const BatchSave&) = delete;

  // False when the index is not in the order a save keeps (names ascending, each once, the
  // "dupe" entries last): a save there would miss dogs it holds, so no batch is made on it.
  bool IndexInOrder() const;
  // The threads the saves start (SaveThreads of the budget).
  unsigned save_threads() const;

  // One race's dogs, slots 1..DogCount in order, as SaveDogs would take them; copied, so the
  // dogs need not outlive the call. An index entry naming no record is run-time error 100, as
  // in a save: thrown from a later Add or from Settle, the race being saved meanwhile.
  void Add(std::span<const race::DogEntry> dogs);
  // About this many dogs are to come: room for their names is made now, before the first Add,
  // rather than grown as they come. Only a hint.
  void Expect(std::int64_t dogs);
  // One race's dogs made ready for Add on any thread, at the end of `into`. Thread-safe.
  void Prepare(PreparedRaces& into, std::span<const race::DogEntry> dogs) const;
  // Races prepared on another thread, after those added before; the same as adding their dogs
  // race by race. Gives back an empty block for the next races, its memory kept where it can
  // be (the thread that prepares them need not wait for fresh memory).
  std::unique_ptr<PreparedRaces> Add(std::unique_ptr<PreparedRaces> races);

  // No more races: the saves finish on their own threads while the caller goes on.
  void Close();
  // Closes, waits until every race added is saved in memory, and throws the run-time error one
  // of them met. No race is added after.
  void Settle();

  // Settles, then writes DOGINFO.DAT and then the index. A failure before the new index takes
  // over leaves the old one and cuts off the appended records, as a failed save does.
  void Commit();

  // Dogs whose name the index held when their race was saved, and those it did not; once
  // settled.
  std::int64_t known_names() const;
  std::int64_t new_names() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dogdb
