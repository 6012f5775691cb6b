// The reading of a card shared out between threads, in a memory of a few parts of the card
// whatever its size. The stages, their threads and the queues between them:
//
//   calling thread                                  worker threads (CardReading::threads)
//   --------------                                  -------------------------------------
//   CardCutter ── part tasks ──► [todo queue] ──►   PartTask: the part's bytes read
//     │  in file order, a few ahead                  (CardSource) and scanned (CsvScanner)
//     │                                              into rows of views into them
//     │  ◄──────────────────── [done queue] ◄──
//     │  joins the parts: where one ended inside a record (a quoted value with a line
//     │  break), the part before's scanner reads on through it; finds the rows that start
//     │  a race; cuts batches of whole races
//     ├── batch tasks ─────► [todo queue] ──►   BatchTask: the rows typed and checked
//     │                                          (RaceBuilder), the races' work done
//     │  ◄──────────────────── [done queue] ◄──  (rated and printed, or made ready to save)
//     └── the batches delivered in card order: their races, work and refusals, merged as
//         one thread reading every row in turn would give them
//
// At most threads + 2 parts and as many batches are under way; their memory is used again.
// A part's bytes stay until every batch with rows in it is done. With one thread there are no
// workers: each task is done on the calling thread when it is handed in.
#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "base/bounded_queue.h"
#include "base/thread_policy.h"
#include "cards/card_reader.h"
#include "cards/card_source.h"
#include "cards/csv_scanner.h"
#include "cards/race_builder.h"

namespace cards {
namespace {

class BatchReader;

// Work for a worker.
struct Task {
  virtual ~Task() = default;
  virtual void Run(BatchReader& reader) = 0;
  bool done = false;  // seen by the calling thread only
  // What stopped it on a worker (memory ran out), for the calling thread to throw.
  std::exception_ptr failure;
};

// A part of the card beginning at a line, and its records.
struct Chunk {
  struct Row {
    long line = 0;  // as its scanner counts, from 1 at the scanner's first byte
    std::size_t first_value = 0;
    std::size_t values = 0;
    std::size_t size = 0;  // to cut batches by
    // When the races are known: the row goes on with the race of the row before, or it names
    // another (with its name's hash), or neither is known (the first of a chunk, one too wide).
    bool same_race = false;
    RaceStarts::Known known;
    long start = RaceStarts::kNoStart;
  };

  // Reads on where its chunk stops; the chunk its records go to can change. The values it had
  // to copy (doubled quotes, a record across two parts) are in its own memory, so every chunk
  // with records of it keeps it.
  struct Parser {
    Parser(Chunk* chunk, bool mid_file)
        : into(chunk),
          csv([this](const CsvRecord& record) {
                into->Add(record);
                return true;
              },
              {}, mid_file) {}
    Chunk* into;
    CsvScanner csv;
    long line_base = 0;  // the lines before its first byte
  };

  CardPart part;
  std::vector<Row> rows;
  std::vector<std::string_view> values;  // the rows' values, one after another
  std::shared_ptr<Parser> parser;        // the one whose records these are
  long line_base = 0;                    // that parser's

  // Where the header was read before the parse: the column naming each row's race, so that the
  // scanner's records show the rows that go on with the race of the row before and the calling
  // thread looks only at the others.
  struct Races {
    std::optional<std::size_t> key_column;
  };
  std::optional<Races> races;
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);  // the row names none
  std::optional<std::size_t> last_key;  // the value naming the last row's race, in `values`

  void Add(const CsvRecord& record) {
    const std::size_t first_value = values.size();
    values.insert(values.end(), record.values.begin(), record.values.end());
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
    return at == kNoKey ? std::string_view() : values[at];
  }

  void Clear() {
    rows.clear();
    values.clear();
    last_key.reset();
  }

  CsvRecord Record(const Row& row) const {
    return CsvRecord{row.line + line_base,
                     std::span<const std::string_view>(values).subspan(row.first_value, row.values)};
  }
};

// A part read (where it may be read anywhere) and scanned as though a record began there.
struct PartTask : Task {
  PartTask(CardSource& card_source, std::shared_ptr<Chunk> to_read, bool first_part)
      : source(card_source), chunk(std::move(to_read)), first(first_part) {}
  CardSource& source;  // read from any thread only where it may be
  std::shared_ptr<Chunk> chunk;
  bool first = false;

  void Run(BatchReader&) override {
    if (source.any_order()) source.Read(chunk->part);
    if (chunk->part.problem) return;
    // A value takes about as many bytes of the part as its view's size.
    chunk->values.reserve(chunk->part.bytes.size() / 4);
    chunk->parser = std::make_shared<Chunk::Parser>(chunk.get(), !first);
    chunk->parser->csv.Feed(chunk->part.bytes);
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

// One worker's builder.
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

// The workers and the two queues: tasks to do, and tasks done. Only the calling thread hands
// tasks in and marks them done as they come back.
class Workers {
 public:
  Workers(unsigned threads, std::vector<std::unique_ptr<BatchReader>>& readers, std::size_t places)
      : readers_(readers), todo_(places), done_(places) {
    if (threads <= 1) return;
    try {
      for (auto& reader : readers_) {
        threads_.emplace_back([this, r = reader.get()] { Work(*r); });
      }
    } catch (...) {
      Stop();  // a thread the system could not start: those started end first
      throw;
    }
  }
  ~Workers() { Stop(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Start(Task& task) {
    if (threads_.empty()) {
      task.Run(*readers_.front());
      task.done = true;
      return;
    }
    todo_.Push(&task);
  }
  // No more tasks: the threads end (after the task each is on).
  void Stop() {
    todo_.Fail(nullptr);
    done_.Fail(nullptr);
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }
  // Waits until a task handed in is done.
  void WaitOne() {
    if (std::optional<Task*> task = done_.Pop()) (*task)->done = true;
  }

 private:
  void Work(BatchReader& reader) {
    while (std::optional<Task*> task = todo_.Pop()) {
      try {
        (*task)->Run(reader);
      } catch (...) {
        (*task)->failure = std::current_exception();
      }
      if (!done_.Push(*task)) return;
    }
  }

  std::vector<std::unique_ptr<BatchReader>>& readers_;
  base::BoundedQueue<Task*> todo_;
  base::BoundedQueue<Task*> done_;
  std::vector<std::thread> threads_;  // last: they stop before the rest goes
};

// The batches handed in, taken back in card order.
class BatchOrder {
 public:
  BatchOrder(const CardLayout& layout, Cp437Of cp437_of, const CardWork& work, unsigned threads,
             RefusalReport& report, CardSummary& summary)
      : work_(work), report_(report), summary_(summary) {
    const unsigned workers = std::max(threads, 1u);
    for (unsigned i = 0; i < workers; ++i) {
      readers_.push_back(std::make_unique<BatchReader>(layout, cp437_of, work, refused_));
    }
    // Parts and batches under way: one for each worker and a little more, so that none waits
    // and the memory they hold stays small.
    in_flight_ = workers + 2;
    workers_ = std::make_unique<Workers>(threads, readers_, 2 * in_flight_ + 2);
  }

  std::size_t in_flight() const { return in_flight_; }
  void Start(Task& task) { workers_->Start(task); }
  // Every task is done: the workers' threads end.
  void StopWorkers() { workers_->Stop(); }

  // Waits for the task, delivering the race batches that are read meanwhile.
  void Wait(const Task& task) {
    for (;;) {
      DeliverDone();
      if (task.done) return;
      workers_->WaitOne();
    }
  }

  // Hands in a batch of races, once fewer than in_flight() are waiting to be delivered.
  void Submit(std::unique_ptr<RaceBatch> batch) {
    for (;;) {
      DeliverDone();
      if (order_.size() < in_flight_) break;
      workers_->WaitOne();
    }
    RaceBatch& task = *batch;
    order_.push_back(std::move(batch));
    Start(task);
    DeliverDone();
  }

  // Every batch handed in, read and delivered.
  void Drain() {
    for (;;) {
      DeliverDone();
      if (order_.empty()) return;
      workers_->WaitOne();
    }
  }

  // A batch to fill, one delivered before where there is one.
  std::unique_ptr<RaceBatch> NewBatch(std::size_t shown) {
    if (spare_batches_.empty()) return std::make_unique<RaceBatch>(shown, work_);
    std::unique_ptr<RaceBatch> batch = std::move(spare_batches_.back());
    spare_batches_.pop_back();
    batch->Reuse(shown);
    return batch;
  }

 private:
  // Delivers the batches at the front that are read, in order.
  void DeliverDone() {
    while (!order_.empty() && order_.front()->done) {
      std::unique_ptr<RaceBatch> batch = std::move(order_.front());
      order_.pop_front();
      Deliver(*batch);
      batch->segments.clear();  // the parts go back as soon as they may
      spare_batches_.push_back(std::move(batch));
    }
  }

  void Deliver(RaceBatch& batch) {
    if (batch.failure) std::rethrow_exception(batch.failure);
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
  std::size_t in_flight_ = 0;
  std::deque<std::unique_ptr<RaceBatch>> order_;  // handed in, not yet delivered, in card order
  std::vector<std::unique_ptr<RaceBatch>> spare_batches_;  // delivered, to be filled again
  std::unique_ptr<Workers> workers_;  // last: its threads stop before the rest goes
};

// Whether the card's lines end in CR alone (RefuseLinesEndingInCrAlone), settled at the part
// that holds its first line break: looked for in the parts in order until it is found.
class FirstBreak {
 public:
  // False when the card was refused (the refusal made).
  bool Look(std::string_view bytes, bool last, RefusalReport& report) {
    if (known_) return true;
    // A CR that ended the part before is settled by this part's first byte.
    std::string joined;
    if (pending_cr_) {
      joined = "\r";
      joined.append(bytes.substr(0, 1));
      bytes = joined;
    }
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) return true;
    pending_cr_ = bytes[end] == '\r' && end + 1 == bytes.size() && !last;
    if (pending_cr_) return true;
    known_ = true;
    return !RefuseLinesEndingInCrAlone(bytes, report);
  }

 private:
  bool known_ = false;
  bool pending_cr_ = false;
};

// The calling thread's part: parts in, joined, cut into batches of races.
class CardCutter {
 public:
  CardCutter(CardSource& source, RefusalReport& report, Cp437Of cp437_of, const CardWork& work,
             const CsvProgress& progress, const CardReading& reading)
      : source_(source),
        report_(report),
        progress_(progress),
        reading_(reading),
        work_(work),
        order_(layout_, cp437_of, work, reading.threads, report, summary_) {}

  CardSummary Read() {
    std::size_t next_part = 0;
    bool issued_last = false;
    bool go_on = true;
    FirstBreak first_break;
    for (;;) {
      // Until the header is read, one part at a time, so that the parts after it are scanned
      // knowing the races.
      const std::size_t in_flight = header_done_ ? order_.in_flight() : 1;
      while (reading_tasks_.size() < in_flight && !issued_last) {
        // Past the card's size, a part is read only once those before it showed no end.
        if (source_.PastKnownEnd(next_part) && !reading_tasks_.empty()) break;
        std::shared_ptr<Chunk> chunk = NewChunk();
        chunk->part.index = next_part++;
        if (header_done_) chunk->races = Chunk::Races{key_column_};
        if (!source_.any_order()) {
          source_.Read(chunk->part);
          issued_last = chunk->part.last || chunk->part.problem;
        }
        PartTask& task = reading_tasks_.emplace_back(source_, std::move(chunk), chunk_index_++ == 0);
        order_.Start(task);
      }
      PartTask& task = reading_tasks_.front();
      order_.Wait(task);
      if (task.failure) std::rethrow_exception(task.failure);
      Chunk& chunk = *task.chunk;
      if (chunk.part.problem) {
        problem_ = chunk.part.problem;
        read_failed_ = true;
        break;
      }
      if (parser_ && parser_->csv.Stopped()) break;  // a problem ended the reading
      if (!first_break.Look(chunk.part.bytes, chunk.part.last, report_)) return summary_;
      Attach(task.chunk);
      const bool last = chunk.part.last;
      if (last) Finish();
      go_on = Rows(task.chunk);
      done_bytes_ += chunk.part.bytes.size();
      if (progress_) progress_(done_bytes_, source_.size());
      reading_tasks_.pop_front();
      if (!go_on || last) break;
    }
    if (!problem_ && parser_) Finish();
    for (PartTask& task : reading_tasks_) order_.Wait(task);
    if (batch_) {
      if (go_on) batch_->problem = problem_;
      // The card could not be read to its end: the rows not yet handed in, among them the
      // race the failure cut short, are not judged, so the failure is not taken for a race's.
      if (read_failed_) {
        batch_->segments.clear();
        batch_->size = 0;
      }
      order_.Submit(std::move(batch_));
      order_.Drain();
    } else if (!header_done_) {
      report_.Add({problem_ ? problem_->line : 0, "", "",
                   problem_ ? problem_->message : std::string(kEmptyCard)});
    }
    summary_.race_columns = layout_.race_columns;
    // The workers are done: their threads end before what follows the reading starts its own.
    order_.StopWorkers();
    if (work_.done) work_.done();
    return summary_;
  }

 private:
  // The end of the reading: its problem, if any, at its line of the file.
  void Finish() {
    problem_ = parser_->csv.Finish();
    if (problem_ && problem_->line > 0) problem_->line += parser_->line_base;
  }

  // Makes the chunk's records the file's: its own scanner's, where the chunk before ended
  // between records, else those of the scanner before, reading on through it.
  void Attach(const std::shared_ptr<Chunk>& attached) {
    Chunk& chunk = *attached;
    if (!parser_) {
      parser_ = chunk.parser;
    } else if (parser_->csv.BetweenRecords()) {
      const long base = parser_->line_base + parser_->csv.Line() - 1;
      parser_ = chunk.parser;
      parser_->line_base = base;
    } else {
      chunk.Clear();
      chunk.parser = parser_;
      parser_->into = &chunk;
      parser_->csv.Feed(chunk.part.bytes);
    }
    chunk.line_base = parser_->line_base;
    // A record in progress at its end is still views into its bytes: they stay until the
    // scanner has gone on past them (an empty part moves it nowhere).
    if (!chunk.part.bytes.empty() || !parser_chunk_) parser_chunk_ = attached;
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
                    ? std::optional(chunk->values[row.first_value + *key_column_])
                    : std::nullopt;
        }
        row.start = starts_.Next(key, row.line + chunk->line_base, row.known);
      }
      if (row.start != RaceStarts::kNoStart && batch_->size >= reading_.batch_bytes) {
        if (r > begin) batch_->segments.push_back({chunk, begin, r});
        begin = r;
        order_.Submit(std::move(batch_));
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

  std::unique_ptr<RaceBatch> NewBatch() { return order_.NewBatch(report_.shown()); }

  CardSource& source_;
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
  bool read_failed_ = false;  // problem_ is the card's bytes that could not be read
  std::size_t chunk_index_ = 0;
  std::size_t done_bytes_ = 0;
  std::vector<std::unique_ptr<Chunk>> spare_chunks_;
  std::shared_ptr<Chunk::Parser> parser_;  // the scanner whose records are the file's so far
  std::shared_ptr<Chunk> parser_chunk_;    // the bytes it was fed last
  std::unique_ptr<RaceBatch> batch_;
  std::deque<PartTask> reading_tasks_;  // in file order, from the next part to take
  BatchOrder order_;  // last: its threads stop before the rest goes
};

CardSource::Cuts CutsOf(const CardReading& reading) {
  CardSource::Cuts cuts;
  cuts.part_bytes = std::max<std::size_t>(reading.chunk_bytes, 1);
  cuts.first_bytes = std::min(cuts.part_bytes, cuts.first_bytes);
  return cuts;
}

}  // namespace

unsigned CardReading::CardThreads() { return base::ThreadBudget(); }

CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardWork& work, const CardReading& reading) {
  CardSource source(text, CutsOf(reading));
  return CardCutter(source, report, cp437_of, work, {}, reading).Read();
}

CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardWork& work, const CsvProgress& progress,
                     const CardReading& reading) {
  files::PosixFileSystem own;
  CardSource source(reading.file_system != nullptr ? *reading.file_system : own, path,
                    CutsOf(reading));
  if (source.problem()) {
    report.Add({source.problem()->line, "", "", source.problem()->message});
    return {};
  }
  return CardCutter(source, report, cp437_of, work, progress, reading).Read();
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
