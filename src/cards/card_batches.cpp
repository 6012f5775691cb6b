// The reading of a card shared out between threads. The file, whole in memory, is cut into
// chunks at line ends, and each chunk is parsed by a parser of its own, as though a record began
// there. The calling thread takes the chunks in file order: where the chunk before ended inside
// a record (a quoted value with a line break), the guess was wrong and that chunk's parser reads
// on through this one instead. It then finds the rows that start a race and hands out batches
// of whole races, which the threads type, check and rate with builders of their own; each
// batch's races, text and refusals come back to the calling thread in card order, the
// refusals merged as though one thread had read every row in turn.
#include <sched.h>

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

class BatchReader;

// Work for a thread of the pool.
struct Task {
  virtual ~Task() = default;
  virtual void Run(BatchReader& reader) = 0;
  bool done = false;  // under the pool's lock
  // What stopped it on a thread of the pool (memory ran out), for the calling thread to throw.
  std::exception_ptr failure;
};

// A part of the file beginning at a line, and its records.
struct Chunk {
  struct Row {
    long line = 0;  // as its parser counts, from 1 at the parser's first byte
    std::size_t first_value = 0;
    std::size_t values = 0;
    std::size_t size = 0;  // to cut batches by
    // When the races are known: the row goes on with the race of the row before, or it names
    // another (with its name's hash), or neither is known (the first of a chunk, one too wide).
    bool same_race = false;
    RaceStarts::Known known;
    long start = RaceStarts::kNoStart;
  };

  // Reads on where its chunk stops; the chunk its records go to can change.
  struct Parser {
    Parser(Chunk* chunk, bool mid_file)
        : into(chunk),
          csv([this](const CsvRecord& record) {
                into->Add(record);
                return true;
              },
              {}, mid_file) {
      csv.KeepValuesIn(chunk->values);
    }
    Chunk* into;
    CsvParser csv;
    long line_base = 0;  // the lines before its first byte
  };

  std::string_view bytes;
  std::size_t end = 0;  // its end, as an offset in the file
  std::vector<Row> rows;
  CsvValues values;  // the rows' values, one after another, as its parser kept them
  std::unique_ptr<Parser> parser;
  long line_base = 0;  // that of the parser that read its records

  // Where the header was read before the parse: the column naming each row's race, so that the
  // parser finds the rows that go on with the race of the row before and the calling thread
  // looks only at the others.
  struct Races {
    std::optional<std::size_t> key_column;
  };
  std::optional<Races> races;
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);  // the row names none
  std::optional<std::size_t> last_key;  // the value naming the last row's race, in `values`

  void Add(const CsvRecord& record) {
    // The parser keeps the values in `values`: the record's are the last of them.
    const std::size_t first_value = values.size() - record.values.size();
    std::size_t size = sizeof(Row) + record.values.size() * sizeof(std::string_view);
    for (const std::string_view value : record.values) size += value.size();
    Row row;
    row.line = record.line;
    row.first_value = first_value;
    row.values = record.values.size();
    row.size = size;
    // As RaceStarts sees it: a row that stops short of the column naming its race goes on with
    // the race before.
    if (races) {
      const bool names_race = !races->key_column || *races->key_column < record.values.size();
      const std::size_t key = races->key_column ? first_value + *races->key_column : kNoKey;
      if (!names_race) {
        row.same_race = last_key.has_value();
      } else {
        if (last_key) {
          row.same_race = KeyText(*last_key) == KeyText(key);
          if (!row.same_race) row.known = {true, RaceStarts::KeyHash(KeyText(key))};
        }
        last_key = key;
      }
    }
    rows.push_back(row);
  }
  std::string_view KeyText(std::size_t at) const {
    return at == kNoKey ? std::string_view() : values.views()[at];
  }

  void Clear() {
    rows.clear();
    values.Clear();
    last_key.reset();
  }

  CsvRecord Record(const Row& row) const {
    return CsvRecord{row.line + line_base, values.views().subspan(row.first_value, row.values)};
  }
};

struct ParseTask : Task {
  std::shared_ptr<Chunk> chunk;
  bool first = false;

  void Run(BatchReader&) override {
    // The values take about as many bytes as the chunk.
    chunk->values.Reserve(chunk->bytes.size());
    chunk->parser = std::make_unique<Chunk::Parser>(chunk.get(), !first);
    chunk->parser->csv.Feed(chunk->bytes);
  }
};

// Rows of whole races, and what reading them gave.
struct RaceBatch : Task {
  RaceBatch(std::size_t shown, const CardWork& card_work)
      : refusals("", shown), work(card_work.batch_work ? card_work.batch_work() : nullptr) {}

  // Empty again for the next rows, its memory kept: a new batch's large vectors would be
  // mapped fresh from the system and faulted in page by page, on the calling thread.
  void Reuse(std::size_t shown) {
    done = false;
    segments.clear();
    size = 0;
    problem.reset();
    refusals = RefusalReport("", shown);
    counts = {};
    races.clear();
    error = nullptr;
  }

  struct Segment {
    std::shared_ptr<const Chunk> chunk;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::vector<Segment> segments;
  std::size_t size = 0;
  std::optional<CsvProblem> problem;  // in the last batch: what stopped the reading

  RefusalReport refusals;
  CardSummary counts;
  std::vector<CardRace> races;  // the races that passed, when the work keeps them
  std::unique_ptr<BatchWork> work;
  std::exception_ptr error;

  void Run(BatchReader& reader) override;
};

// One thread's builder.
class BatchReader {
 public:
  BatchReader(const CardLayout& layout, Cp437Of cp437_of, const CardWork& work,
              std::atomic<bool>& refused)
      : work_(work),
        refused_(refused),
        builder_(layout, cp437_of, [this](const CardRace& race) { Passed(race); }) {}

  void Read(RaceBatch& batch) {
    batch_ = &batch;
    builder_.ReportTo(batch.refusals);
    try {
      for (const RaceBatch::Segment& segment : batch.segments) {
        const Chunk& chunk = *segment.chunk;
        for (std::size_t r = segment.begin; r < segment.end; ++r) {
          builder_.Row(chunk.Record(chunk.rows[r]), chunk.rows[r].start);
        }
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
    if (batch_->work && batch_->refusals.empty() && !refused_) batch_->work->Race(race);
  }

  const CardWork& work_;
  std::atomic<bool>& refused_;
  RaceBuilder builder_;
  RaceBatch* batch_ = nullptr;
};

void RaceBatch::Run(BatchReader& reader) { reader.Read(*this); }

// The threads, the tasks handed to them, and the race batches taken back in order.
class BatchPool {
 public:
  BatchPool(const CardLayout& layout, Cp437Of cp437_of, const CardWork& work, unsigned threads,
            RefusalReport& report, CardSummary& summary)
      : work_(work), report_(report), summary_(summary) {
    // The calling thread mostly waits: a worker for each thread.
    const unsigned workers = std::max(threads, 1u);
    for (unsigned i = 0; i < workers; ++i) {
      readers_.push_back(std::make_unique<BatchReader>(layout, cp437_of, work, refused_));
    }
    // Chunks and batches under way: one for each worker and a little more, so that none waits
    // and the memory they hold stays small.
    in_flight_ = workers + 2;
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

  std::size_t in_flight() const { return in_flight_; }

  // Hands in a task; on one thread it is done at once.
  void Start(Task& task) {
    if (threads_.empty()) {
      task.Run(*readers_.front());
      task.done = true;
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      todo_.push_back(&task);
    }
    work_ready_.notify_one();
  }

  // Waits for the task, delivering the race batches that are read meanwhile.
  void Wait(const Task& task) {
    std::unique_lock lock(mutex_);
    for (;;) {
      DeliverDone(lock);
      if (task.done) return;
      task_done_.wait(lock);
    }
  }

  // Hands in a batch of races, once fewer than in_flight() are waiting to be delivered.
  void Submit(std::unique_ptr<RaceBatch> batch) {
    std::unique_lock lock(mutex_);
    for (;;) {
      DeliverDone(lock);
      if (order_.size() < in_flight_) break;
      task_done_.wait(lock);
    }
    RaceBatch& task = *batch;
    order_.push_back(std::move(batch));
    lock.unlock();
    Start(task);
    lock.lock();
    DeliverDone(lock);
  }

  // Every batch handed in, read and delivered.
  void Drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
      DeliverDone(lock);
      if (order_.empty()) return;
      task_done_.wait(lock);
    }
  }

  // A batch to fill, one delivered before where there is one (only the calling thread asks).
  std::unique_ptr<RaceBatch> NewBatch(std::size_t shown) {
    const std::lock_guard lock(mutex_);
    if (spare_batches_.empty()) return std::make_unique<RaceBatch>(shown, work_);
    std::unique_ptr<RaceBatch> batch = std::move(spare_batches_.back());
    spare_batches_.pop_back();
    batch->Reuse(shown);
    return batch;
  }

 private:
  void Work(BatchReader& reader) {
    for (;;) {
      Task* task = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return closing_ || !todo_.empty(); });
        if (closing_) return;
        task = todo_.front();
        todo_.pop_front();
      }
      try {
        task->Run(reader);
      } catch (...) {
        task->failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        task->done = true;
      }
      task_done_.notify_one();
    }
  }

  // Delivers the batches at the front that are read, in order, outside the lock.
  void DeliverDone(std::unique_lock<std::mutex>& lock) {
    while (!order_.empty() && order_.front()->done) {
      std::unique_ptr<RaceBatch> batch = std::move(order_.front());
      order_.pop_front();
      lock.unlock();
      Deliver(*batch);
      lock.lock();
      spare_batches_.push_back(std::move(batch));
    }
  }

  void Deliver(RaceBatch& batch) {
    if (batch.error) std::rethrow_exception(batch.error);
    if (work_.sink) {
      for (const CardRace& race : batch.races) work_.sink(race);
    }
    if (batch.work) batch.work->Deliver();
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
  std::condition_variable task_done_;  // only the calling thread waits on it
  bool closing_ = false;
  std::deque<Task*> todo_;                        // handed in, not yet taken by a thread
  std::deque<std::unique_ptr<RaceBatch>> order_;  // handed in, not yet delivered, in card order
  std::vector<std::unique_ptr<RaceBatch>> spare_batches_;  // delivered, to be filled again
};

// The calling thread's part: chunks in, verified, cut into batches of races.
class CardCutter {
 public:
  CardCutter(std::string_view bytes, RefusalReport& report, Cp437Of cp437_of,
             const CardWork& work, const CsvProgress& progress, const CardReading& reading)
      : bytes_(bytes),
        report_(report),
        progress_(progress),
        reading_(reading),
        work_(work),
        pool_(layout_, cp437_of, work, reading.threads, report, summary_) {}

  CardSummary Read() {
    if (RefuseLinesEndingInCrAlone(bytes_, report_)) return summary_;
    std::size_t at = 0;
    bool first = true;
    bool go_on = true;
    for (;;) {
      // Until the header is read, one chunk at a time, so that the chunks after it are parsed
      // knowing the races.
      const std::size_t in_flight = header_done_ ? pool_.in_flight() : 1;
      while (parsing_.size() < in_flight && (at < bytes_.size() || first)) {
        ParseTask& task = parsing_.emplace_back();
        task.chunk = NewChunk();
        if (header_done_) task.chunk->races = Chunk::Races{key_column_};
        task.first = first;
        first = false;
        task.chunk->bytes = NextChunk(at);
        at += task.chunk->bytes.size();
        task.chunk->end = at;
        pool_.Start(task);
      }
      ParseTask& task = parsing_.front();
      pool_.Wait(task);
      if (task.failure) std::rethrow_exception(task.failure);
      if (parser_ && parser_->csv.Stopped()) break;  // a problem ended the reading
      Attach(task.chunk);
      const bool last = parsing_.size() == 1 && at >= bytes_.size();
      if (last) Finish();
      go_on = Rows(task.chunk);
      if (progress_) progress_(task.chunk->end, bytes_.size());
      parsing_.pop_front();
      if (!go_on || last) break;
    }
    if (!problem_) Finish();
    for (ParseTask& task : parsing_) pool_.Wait(task);
    if (batch_) {
      if (go_on) batch_->problem = problem_;
      pool_.Submit(std::move(batch_));
      pool_.Drain();
    } else if (!header_done_) {
      report_.Add({problem_ ? problem_->line : 0, "", "",
                   problem_ ? problem_->message : std::string(kEmptyCard)});
    }
    summary_.race_columns = layout_.race_columns;
    if (work_.done) work_.done();
    return summary_;
  }

 private:
  // The end of the reading: its problem, if any, at its line of the file.
  void Finish() {
    problem_ = parser_->csv.Finish();
    if (problem_ && problem_->line > 0) problem_->line += parser_->line_base;
  }

  // Makes the chunk's records the file's: its own parser's, where the chunk before ended
  // between records, else those of the parser before, reading on through it.
  void Attach(const std::shared_ptr<Chunk>& attached) {
    Chunk& chunk = *attached;
    if (!parser_) {
      parser_ = std::move(chunk.parser);
    } else if (parser_->csv.BetweenRecords()) {
      const long base = parser_->line_base + parser_->csv.Line() - 1;
      parser_ = std::move(chunk.parser);
      parser_->line_base = base;
    } else {
      chunk.parser.reset();
      chunk.Clear();
      parser_->into = &chunk;
      parser_->csv.KeepValuesIn(chunk.values);
      parser_->csv.Feed(chunk.bytes);
    }
    chunk.line_base = parser_->line_base;
    parser_chunk_ = attached;
  }

  // From `at` to a line end at least chunk_bytes on, or to the end of the file.
  // The first chunk is small: it is parsed alone, for the header.
  std::string_view NextChunk(std::size_t at) const {
    constexpr std::size_t kFirstChunkBytes = 64 * 1024;
    const std::size_t bytes =
        at == 0 ? std::min(reading_.chunk_bytes, kFirstChunkBytes) : reading_.chunk_bytes;
    std::size_t end = std::min(bytes_.size(), at + std::max<std::size_t>(bytes, 1));
    if (end < bytes_.size()) {
      const std::size_t line_end = bytes_.find('\n', end - 1);
      end = line_end == std::string_view::npos ? bytes_.size() : line_end + 1;
    }
    return bytes_.substr(at, end - at);
  }

  // The chunk's rows in file order; false when reading stops (the header was refused).
  bool Rows(const std::shared_ptr<Chunk>& chunk) {
    std::size_t begin = 0;
    for (std::size_t r = 0; r < chunk->rows.size(); ++r) {
      Chunk::Row& row = chunk->rows[r];
      if (!header_done_) {
        header_done_ = true;
        if (!ReadHeader(chunk->Record(row), report_, layout_)) {
          return false;
        }
        key_column_ = starts_.KeyColumn();
        batch_ = NewBatch();
        begin = r + 1;
        continue;
      }
      if (row.same_race) {
        row.start = RaceStarts::kNoStart;
      } else {
        std::optional<std::string_view> key = "";
        if (key_column_) {
          key = *key_column_ < row.values
                    ? std::optional(chunk->values.views()[row.first_value + *key_column_])
                    : std::nullopt;
        }
        row.start = starts_.Next(key, row.line + chunk->line_base, row.known);
      }
      if (row.start != RaceStarts::kNoStart && batch_->size >= reading_.batch_bytes) {
        if (r > begin) batch_->segments.push_back({chunk, begin, r});
        begin = r;
        pool_.Submit(std::move(batch_));
        batch_ = NewBatch();
      }
      batch_->size += row.size;
    }
    if (header_done_ && chunk->rows.size() > begin) {
      batch_->segments.push_back({chunk, begin, chunk->rows.size()});
    }
    return true;
  }

  // A chunk of those the batches are done with, where there is one: its memory is already the
  // program's. Chunks go and come on the calling thread only.
  std::shared_ptr<Chunk> NewChunk() {
    std::unique_ptr<Chunk> chunk;
    if (spare_chunks_.empty()) {
      chunk = std::make_unique<Chunk>();
    } else {
      chunk = std::move(spare_chunks_.back());
      spare_chunks_.pop_back();
    }
    chunk->races.reset();
    return std::shared_ptr<Chunk>(chunk.release(), [this](Chunk* done) {
      done->Clear();
      done->parser.reset();
      spare_chunks_.emplace_back(done);
    });
  }

  std::unique_ptr<RaceBatch> NewBatch() { return pool_.NewBatch(report_.shown()); }

  std::string_view bytes_;
  RefusalReport& report_;
  const CsvProgress& progress_;
  const CardReading& reading_;
  const CardWork& work_;
  CardLayout layout_;
  CardSummary summary_;
  RaceStarts starts_{layout_};
  std::optional<std::size_t> key_column_;
  bool header_done_ = false;
  std::optional<CsvProblem> problem_;
  std::vector<std::unique_ptr<Chunk>> spare_chunks_;
  std::deque<ParseTask> parsing_;          // in file order, from the next chunk to take
  std::unique_ptr<Chunk::Parser> parser_;  // the parser whose records are the file's so far
  std::shared_ptr<Chunk> parser_chunk_;    // where it puts them, kept while it may
  std::unique_ptr<RaceBatch> batch_;
  BatchPool pool_;  // last: its threads stop before the rest goes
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
  // The cores this process may run on, which a CPU set given to it can make fewer than the
  // machine's.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardWork& work, const CardReading& reading) {
  return CardCutter(text, report, cp437_of, work, {}, reading).Read();
}

CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardWork& work, const CsvProgress& progress,
                     const CardReading& reading) {
  const WholeFile file(path);
  if (file.problem()) {
    report.Add({file.problem()->line, "", "", file.problem()->message});
    return {};
  }
  // The size of what was read from a pipe is not known as it comes: none is given.
  const CsvProgress shown = [&](std::size_t done, std::size_t size) {
    progress(done, file.size() != 0 ? size : 0);
  };
  return CardCutter(file.bytes(), report, cp437_of, work, progress ? shown : CsvProgress(),
                    reading)
      .Read();
}

CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardRaceSink& sink, const CsvProgress& progress) {
  return ReadCard(path, report, cp437_of, CardWork{sink, {}, {}}, progress);
}

CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardRaceSink& sink, const CardReading& reading) {
  return ReadCardText(text, report, cp437_of, CardWork{sink, {}, {}}, reading);
}

}  // namespace cards
