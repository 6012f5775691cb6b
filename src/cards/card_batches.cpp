// The reading of a card shared out: the calling thread reads the file and cuts its rows into
// batches of whole races; the other threads type, check and rate each batch's races with their
// own builders; the batches' results go back to the calling thread in card order, where the
// refusals are merged as though one thread had read every row in turn.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "cards/card_reader.h"
#include "cards/race_builder.h"

namespace cards {
namespace {

// The rows of whole races, and what reading them gave.
struct Batch {
  explicit Batch(std::size_t shown) : refusals("", shown) {}

  struct Row {
    long line = 0;
    std::size_t values = 0;
    long start = RaceStarts::kNoStart;
  };
  std::string bytes;               // the values, one after another
  std::vector<std::size_t> ends;   // where each value ends in `bytes`
  std::vector<Row> rows;
  std::optional<CsvProblem> problem;  // in the last batch: what stopped the reading

  RefusalReport refusals;
  CardSummary counts;
  std::vector<CardRace> races;  // the races that passed, when the work keeps them
  std::string text;             // the raters' text
  std::exception_ptr error;
  bool done = false;

  std::size_t Size() const { return bytes.size() + ends.size() * sizeof(std::size_t); }

  void Add(const CsvRecord& record, long start) {
    rows.push_back({record.line, record.values.size(), start});
    for (const std::string& value : record.values) {
      bytes += value;
      ends.push_back(bytes.size());
    }
  }

  void Clear() {
    bytes.clear();
    ends.clear();
    rows.clear();
    problem.reset();
    refusals = RefusalReport("", refusals.shown());
    counts = {};
    races.clear();
    text.clear();
    error = nullptr;
    done = false;
  }
};

// One thread's builder, and its rater.
class BatchReader {
 public:
  BatchReader(const CardLayout& layout, Cp437Of cp437_of, const CardWork& work,
              std::atomic<bool>& refused)
      : work_(work),
        refused_(refused),
        rater_(work.rater ? work.rater() : RaceRater()),
        builder_(layout, cp437_of, [this](const CardRace& race) { Passed(race); }) {}

  void Read(Batch& batch) {
    batch_ = &batch;
    builder_.ReportTo(batch.refusals);
    try {
      std::size_t value = 0;
      std::size_t from = 0;
      for (const Batch::Row& row : batch.rows) {
        if (values_.size() < row.values) values_.resize(row.values);
        for (std::size_t i = 0; i < row.values; ++i, ++value) {
          values_[i].assign(batch.bytes, from, batch.ends[value] - from);
          from = batch.ends[value];
        }
        builder_.Row(CsvRecord{row.line, std::span<const std::string>(values_.data(), row.values)},
                     row.start);
      }
      if (batch.problem) batch.refusals.Add({batch.problem->line, "", "", batch.problem->message});
      builder_.EndRace();
    } catch (...) {
      batch.error = std::current_exception();
    }
    batch.counts = builder_.TakeCounts();
    if (!batch.refusals.empty()) refused_ = true;
  }

 private:
  void Passed(const CardRace& race) {
    if (work_.sink) batch_->races.push_back(race);
    if (rater_ && batch_->refusals.empty() && !refused_) rater_(race, batch_->text);
  }

  const CardWork& work_;
  std::atomic<bool>& refused_;
  RaceRater rater_;
  RaceBuilder builder_;
  Batch* batch_ = nullptr;
  std::vector<std::string> values_;
};

// The threads, the batches handed to them and the results taken back in order.
class BatchPool {
 public:
  BatchPool(const CardLayout& layout, Cp437Of cp437_of, const CardWork& work, unsigned threads,
            RefusalReport& report, CardSummary& summary)
      : work_(work), report_(report), summary_(summary) {
    const unsigned workers = threads > 1 ? threads - 1 : 1;
    for (unsigned i = 0; i < workers; ++i) {
      readers_.push_back(std::make_unique<BatchReader>(layout, cp437_of, work, refused_));
    }
    in_flight_ = 2 * workers + 2;
    if (threads > 1) {
      for (auto& reader : readers_) {
        threads_.emplace_back([this, r = reader.get()] { Work(*r); });
      }
    }
  }

  ~BatchPool() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  BatchPool(const BatchPool&) = delete;
  BatchPool& operator=(const BatchPool&) = delete;

  std::unique_ptr<Batch> Fresh() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<Batch>(report_.shown());
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  void Submit(std::unique_ptr<Batch> batch) {
    if (threads_.empty()) {
      readers_.front()->Read(*batch);
      Deliver(*batch);
      Recycle(std::move(batch));
      return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      DeliverDone(lock);
      if (order_.size() < in_flight_) break;
      batch_done_.wait(lock);
    }
    todo_.push_back(batch.get());
    order_.push_back(std::move(batch));
    lock.unlock();
    work_ready_.notify_one();
  }

  // Every batch handed in, read and delivered.
  void Drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
      DeliverDone(lock);
      if (order_.empty()) return;
      batch_done_.wait(lock);
    }
  }

 private:
  void Work(BatchReader& reader) {
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return closing_ || !todo_.empty(); });
        if (closing_) return;
        batch = todo_.front();
        todo_.pop_front();
      }
      reader.Read(*batch);
      {
        const std::lock_guard lock(mutex_);
        batch->done = true;
      }
      batch_done_.notify_one();
    }
  }

  // Delivers the batches at the front that are read, in order, outside the lock.
  void DeliverDone(std::unique_lock<std::mutex>& lock) {
    while (!order_.empty() && order_.front()->done) {
      std::unique_ptr<Batch> batch = std::move(order_.front());
      order_.pop_front();
      lock.unlock();
      Deliver(*batch);
      batch->Clear();
      lock.lock();
      spare_.push_back(std::move(batch));
    }
  }

  void Recycle(std::unique_ptr<Batch> batch) {
    batch->Clear();
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

  void Deliver(const Batch& batch) {
    if (batch.error) std::rethrow_exception(batch.error);
    if (work_.sink) {
      for (const CardRace& race : batch.races) work_.sink(race);
    }
    if (work_.text && !batch.text.empty()) work_.text(batch.text);
    report_.Merge(batch.refusals);
    summary_.races += batch.counts.races;
    summary_.dogs += batch.counts.dogs;
  }

  const CardWork& work_;
  RefusalReport& report_;
  CardSummary& summary_;
  std::atomic<bool> refused_ = false;
  std::vector<std::unique_ptr<BatchReader>> readers_;
  std::vector<std::thread> threads_;
  std::size_t in_flight_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable batch_done_;
  bool closing_ = false;
  std::deque<Batch*> todo_;                     // handed in, not yet taken by a thread
  std::deque<std::unique_ptr<Batch>> order_;    // handed in, not yet delivered, in card order
  std::vector<std::unique_ptr<Batch>> spare_;
};

}  // namespace

unsigned CardReading::CardThreads() {
  if (const char* forced = std::getenv("HANDICAPPER_THREADS")) {
    char* end = nullptr;
    const unsigned long threads = std::strtoul(forced, &end, 10);
    if (end != forced && *end == '\0' && threads >= 1 && threads <= 1024) {
      return static_cast<unsigned>(threads);
    }
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

CsvSource CardFile(const std::string& path, const CsvProgress& progress) {
  return [path, progress](const CsvSink& sink) { return ReadCsvFile(path, sink, {}, progress); };
}

CsvSource CardTextSource(std::string_view text) {
  return [text](const CsvSink& sink) {
    CsvParser parser(sink);
    parser.Feed(text);
    return parser.Finish();
  };
}

CardSummary ReadCard(const CsvSource& source, RefusalReport& report, Cp437Of cp437_of,
                     const CardWork& work, const CardReading& reading) {
  CardLayout layout;
  CardSummary summary;
  bool header_done = false;
  RaceStarts starts(layout);
  BatchPool pool(layout, cp437_of, work, reading.threads, report, summary);
  std::unique_ptr<Batch> batch = pool.Fresh();
  const std::optional<CsvProblem> problem = source([&](const CsvRecord& record) {
    if (!header_done) {
      header_done = true;
      return ReadHeader(record, report, layout);
    }
    const long start = starts.Next(record);
    if (start != RaceStarts::kNoStart && batch->Size() >= reading.batch_bytes) {
      pool.Submit(std::move(batch));
      batch = pool.Fresh();
    }
    batch->Add(record, start);
    return true;
  });
  if (header_done) {
    batch->problem = problem;
    pool.Submit(std::move(batch));
    pool.Drain();
  } else {
    report.Add({problem ? problem->line : 0, "", "",
                problem ? problem->message : std::string(kEmptyCard)});
  }
  summary.race_columns = layout.race_columns;
  return summary;
}

CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardRaceSink& sink, const CsvProgress& progress) {
  return ReadCard(CardFile(path, progress), report, cp437_of, CardWork{sink, {}, {}});
}

CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardRaceSink& sink, const CardReading& reading) {
  return ReadCard(CardTextSource(text), report, cp437_of, CardWork{sink, {}, {}}, reading);
}

}  // namespace cards
