#include "simulate/simulation.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "simulate/race_schedule.h"
#include "simulate/random_source.h"
#include "simulate/simulated_files.h"

namespace simulate {
namespace {

constexpr std::uint64_t kBatchRaces = 64;

// The meetings are one sequence of draws, the schedule's own stream, taken in race order; the
// races draw from streams of their own.
class Simulation {
 public:
  explicit Simulation(const SimulationOptions& options)
      : options_(options), schedule_random_(options.seed, 0) {}

  std::uint64_t Batches() const { return (options_.races + kBatchRaces - 1) / kBatchRaces; }

  std::vector<RaceSlot> NextSlots(std::uint64_t batch) {
    const std::uint64_t count = std::min(kBatchRaces, options_.races - batch * kBatchRaces);
    std::vector<RaceSlot> slots;
    for (std::uint64_t k = 0; k < count; ++k) slots.push_back(schedule_.Next(schedule_random_));
    return slots;
  }

  // Into `made`, whose texts keep the room they had: a batch's texts are used again and again,
  // so that no thread gives memory back to the system and takes it again for each.
  void Make(std::uint64_t batch, const std::vector<RaceSlot>& slots, SimulatedBatch& made) const {
    made.races = slots.size();
    made.dogs = 0;
    made.card.clear();
    made.results.clear();
    made.truth.clear();
    made.courses = {};
    constexpr std::size_t kCardBytesARace = 7000;
    made.card.reserve(slots.size() * kCardBytesARace);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const SimulatedRace race = SimulateRace(options_.seed, batch * kBatchRaces + k, slots[k],
                                              options_.public_setting, options_.truth);
      AppendCardRows(made.card, race);
      AppendResultRow(made.results, race);
      if (options_.truth) AppendTruthRows(made.truth, race);
      made.dogs += static_cast<long>(race.dogs.size());
      made.courses.Add(race.courses);
    }
  }

 private:
  const SimulationOptions& options_;
  RandomSource schedule_random_;
  RaceSchedule schedule_;
};

// The batches under way on the working threads, at most `window` ahead of the one delivered.
class Workers {
 public:
  Workers(Simulation& simulation, unsigned threads)
      : simulation_(simulation), window_(2 * threads), ready_(window_) {
    for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
  }
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Batch `batch`, once made; none when a working thread failed (Rethrow says why).
  std::optional<SimulatedBatch> Take(std::uint64_t batch) {
    std::unique_lock lock(mutex_);
    std::optional<SimulatedBatch>& slot = ready_[batch % window_];
    changed_.wait(lock, [&] { return slot.has_value() || failure_; });
    if (failure_) return std::nullopt;
    std::optional<SimulatedBatch> taken = std::move(slot);
    slot.reset();
    ++delivered_;
    lock.unlock();
    changed_.notify_all();
    return taken;
  }

  void Rethrow() {
    const std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
  }

  // A batch delivered, its texts' room for a batch to come.
  void Recycle(SimulatedBatch&& batch) {
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] {
        return stop_ || next_ == simulation_.Batches() || next_ < delivered_ + window_;
      });
      if (stop_ || next_ == simulation_.Batches()) return;
      const std::uint64_t batch = next_++;
      const std::vector<RaceSlot> slots = simulation_.NextSlots(batch);
      std::optional<SimulatedBatch> made(std::in_place);
      if (!spare_.empty()) {
        made = std::move(spare_.back());
        spare_.pop_back();
      }
      lock.unlock();
      std::exception_ptr failure;
      try {
        simulation_.Make(batch, slots, *made);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure) {
        if (!failure_) failure_ = failure;
        stop_ = true;
      } else {
        ready_[batch % window_] = std::move(made);
      }
      changed_.notify_all();
    }
  }

  Simulation& simulation_;
  const std::uint64_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t next_ = 0;       // the next batch to make
  std::uint64_t delivered_ = 0;  // batches taken
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::optional<SimulatedBatch>> ready_;  // batch b at b % window_
  std::vector<SimulatedBatch> spare_;
  std::vector<std::thread> threads_;  // last: they stop before the rest goes
};

}  // namespace

void RunSimulation(const SimulationOptions& options, unsigned threads,
                   const std::function<bool(SimulatedBatch&)>& deliver) {
  Simulation simulation(options);
  if (threads <= 1) {
    SimulatedBatch made;
    for (std::uint64_t batch = 0; batch < simulation.Batches(); ++batch) {
      simulation.Make(batch, simulation.NextSlots(batch), made);
      if (!deliver(made)) return;
    }
    return;
  }
  Workers workers(simulation, threads);
  for (std::uint64_t batch = 0; batch < simulation.Batches(); ++batch) {
    std::optional<SimulatedBatch> made = workers.Take(batch);
    if (!made) break;
    if (!deliver(*made)) return;
    workers.Recycle(std::move(*made));
  }
  workers.Rethrow();
}

}  // namespace simulate
