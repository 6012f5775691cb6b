#include "cards/card_reader.h"

#include "cards/race_builder.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cards/card_columns.h"
#include "cards/columns.h"
#include "cards/joined.h"
#include "race/grades.h"
#include "tracks/track_codes.h"

namespace cards {
namespace {

constexpr std::size_t kHeaderTexts = race::kRaceHeaderSchema.size();
constexpr std::size_t kDogTexts = race::kDogIdentitySchema.size();
constexpr std::size_t kLineTexts = race::kPPLineSchema.size();

// The schema text named `card_name`; every name below is one of the schema's.
template <typename Record, std::size_t N>
std::size_t FieldNamed(const std::array<race::Column<Record>, N>& schema,
                       std::string_view card_name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (schema[i].card_name == card_name) return i;
  }
  return kNoColumn;
}

// The box of each text of a schema, built once.
template <typename Record, std::size_t N>
std::array<BoxShape, N> BoxesOf(const std::array<race::Column<Record>, N>& schema) {
  std::array<BoxShape, N> boxes;
  for (std::size_t i = 0; i < N; ++i) boxes[i] = BoxOf(schema[i].kind, schema[i].capacity);
  return boxes;
}

template <typename Record, std::size_t N>
const BoxShape& BoxFor(const std::array<race::Column<Record>, N>& schema, std::size_t field) {
  static const std::array<BoxShape, N> boxes = BoxesOf(schema);
  return boxes[field];
}

// A check of a screen on one text, with the alert it shows.
struct TextCheck {
  std::string_view card_name;
  bool (*passes)(std::string_view text);
  const race::AlertLines* alert;
};

// Where each check's text stands in its schema.
template <typename Record, std::size_t N, std::size_t M>
std::array<std::size_t, M> FieldsChecked(const std::array<race::Column<Record>, N>& schema,
                                         const std::array<TextCheck, M>& checks) {
  std::array<std::size_t, M> fields{};
  for (std::size_t i = 0; i < M; ++i) fields[i] = FieldNamed(schema, checks[i].card_name);
  return fields;
}

bool IsKnownTrackCode(std::string_view code) { return tracks::LookupTrackNumber(code) != 0; }
bool RecordInRange(std::string_view record) {
  return race::IsRecordInRange(race::TrackRecordSeconds(record));
}

// The race info screen's checks in its order; the count of dogs, which a card does not type,
// is the sixth.
constexpr std::size_t kDogCountCheck = 5;
constexpr std::array<TextCheck, 7> kRaceChecks = {{
    {"date", race::IsRaceDate, &race::kRaceDateAlert},
    {"track_code", IsKnownTrackCode, &race::kRaceTrackAlert},
    {"distance", race::IsRaceDistance, &race::kRaceDistanceAlert},
    {"track_record", RecordInRange, &race::kRaceRecordAlert},
    {"grade", race::IsValidGrade, &race::kRaceGradeAlert},
    {"time_code", race::IsTimeCode, &race::kTimeCodeAlert},
    {"race_number", race::IsRaceNumber, &race::kRaceNumberAlert},
}};

// The past-performance screen's checks in its order, each made on every dated line.
constexpr std::array<TextCheck, 9> kLineChecks = {{
    {"pp_track_code", IsKnownTrackCode, &race::kPPTrackAlert},
    {"pp_distance", race::IsRaceDistance, &race::kPPDistanceAlert},
    {"pp_post_position", race::IsPosition, &race::kPPPostAlert},
    {"pp_off_call", race::IsPosition, &race::kPPOffCallAlert},
    {"pp_eighth_call", race::IsPosition, &race::kPPEighthCallAlert},
    {"pp_stretch_call", race::IsPosition, &race::kPPStretchCallAlert},
    {"pp_finish_position", race::IsPosition, &race::kPPFinishAlert},
    {"pp_grade", race::IsValidGrade, &race::kPPGradeAlert},
    {"pp_actual_time", race::IsRunningTime, &race::kPPRunningTimeAlert},
}};

// What the file wrote for each text of a record, and which were refused.
template <std::size_t N>
struct Written {
  // The file's own text, kept even when it is refused: later rows are compared with it and
  // refusals quote it.
  std::array<std::string, N> raw;
  // A refused text was reported when it was typed, so the screens' checks skip it and do not
  // report it twice.
  std::array<bool, N> refused{};
};

// When `given` is false, `row` and `written` may still hold an earlier dog's values and must not
// be read.
struct PendingLine {
  bool given = false;
  long row = 0;
  Written<kLineTexts> written;
};

struct PendingDog {
  long row = 0;
  Written<kDogTexts> written;
  std::string odds;  // as written
  race::DogEntry* entry = nullptr;  // its slot of the race
  std::array<PendingLine, race::kPPRows> lines;
  // Counts the lines of a card without a `line` column, where a row's order gives its line number.
  int rows_with_lines = 0;
};

// A race as the clearing leaves it: the blank header and nine blank dogs.
const race::Race& BlankRace() {
  static const race::Race blank = [] {
    race::Race race;
    race.Header = race::BlankRaceInfo();
    for (race::DogEntry& dog : race.Dogs) dog = race::BlankDogEntry();
    return race;
  }();
  return blank;
}

}  // namespace

bool ReadHeader(const CsvRecord& header, RefusalReport& report, CardLayout& layout) {
  const CardColumns& columns = TheCardColumns();
  // The report may already hold refusals, so success means that the count did not rise, not that
  // it is zero.
  const std::size_t before = report.count();
  layout.map = MatchColumns(header, columns.names, report);
  const auto given = [&](std::size_t name) {
    // kNoColumn is tested first because it would index far outside `position`.
    return name != kNoColumn && layout.map.position[name].has_value();
  };
  layout.race_columns = given(columns.race);
  // One header column is enough to make this a card of races, even if `race` itself is not given.
  for (std::size_t name : columns.header) layout.race_columns = layout.race_columns || given(name);
  return report.count() == before;
}

// The column whose value tells one race from the next: `race` on a card of races, otherwise the
// dog schema's first text, the dog's name. It is empty when the card does not give that column.
std::optional<std::size_t> RaceStarts::KeyColumn() const {
  const CardColumns& columns = TheCardColumns();
  return layout_.map.position[layout_.race_columns ? columns.race : columns.dog[0]];
}

long RaceStarts::Next(std::optional<std::string_view> key, long line, Known known) {
  if (!key) {
    if (in_race_) return kNoStart;
    key = "";
  }
  if (in_race_ && !known.other_race && *key == key_) return kNoStart;
  in_race_ = true;
  key_ = *key;
  if (!layout_.race_columns) return 0;
  const long first = FirstRow(*key, known.other_race ? known.key_hash : KeyHash(*key), line);
  return first == line ? 0 : first;
}

long RaceStarts::Next(std::optional<std::string_view> key, long line) {
  return Next(key, line, Known{});
}

RaceStarts::Entry RaceStarts::EntryAt(std::uint64_t slot) const {
  const char* at = entries_.data() + ((slot & kPlaceBits) - 1);
  Entry entry;
  std::uint32_t length = 0;
  std::memcpy(&entry.line, at, sizeof entry.line);
  std::memcpy(&length, at + sizeof entry.line, sizeof length);
  entry.name = std::string_view(at + sizeof entry.line + sizeof length, length);
  return entry;
}

long RaceStarts::FirstRow(std::string_view key, std::size_t hash, long line) {
  static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
  const std::uint64_t tag = hash & ~kPlaceBits;
  const std::size_t mask = seen_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = seen_[at];
    if (slot == 0) {
      if ((seen_count_ + 1) * 2 > seen_.size()) {
        Grow();
        return FirstRow(key, hash, line);
      }
      seen_[at] = tag | (entries_.size() + 1);
      const auto length = static_cast<std::uint32_t>(key.size());
      entries_.append(reinterpret_cast<const char*>(&line), sizeof line);
      entries_.append(reinterpret_cast<const char*>(&length), sizeof length);
      entries_.append(key);
      ++seen_count_;
      return line;
    }
    if ((slot & ~kPlaceBits) == tag) {
      const Entry entry = EntryAt(slot);
      if (entry.name == key) return entry.line;
    }
  }
}

// The slots keep only the top of each hash: the names are hashed again to be placed.
void RaceStarts::Grow() {
  std::vector<std::uint64_t> old(2 * seen_.size());
  old.swap(seen_);
  const std::size_t mask = seen_.size() - 1;
  for (const std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t at = KeyHash(EntryAt(slot).name) & mask;
    while (seen_[at] != 0) at = (at + 1) & mask;
    seen_[at] = slot;
  }
}

long RaceStarts::Next(const CsvRecord& record) {
  const std::optional<std::size_t> column = KeyColumn();
  std::optional<std::string_view> key = "";
  if (column) {
    key = *column < record.values.size() ? std::optional(record.values[*column]) : std::nullopt;
  }
  return Next(key, record.line);
}

struct RaceBuilder::State {
  // Kept by reference and read at each row, so the layout must outlive the builder.
  const CardLayout& layout;
  const ColumnMap& map = layout.map;
  const bool& race_columns = layout.race_columns;  // the layout is read after this is made
  // Null until ReportTo is called, which has to happen before the first row.
  RefusalReport* report = nullptr;
  Cp437Of cp437_of;
  CardRaceSink sink;
  const CardColumns& columns = TheCardColumns();
  std::size_t post_field = PostField();
  CardSummary summary;

  // The race being read.
  bool in_race = false;
  std::size_t refusals_before = 0;
  CardRace current;
  Written<kHeaderTexts> header_written;
  std::array<PendingDog, race::kDogSlots> dogs;  // the first used_dogs are the race's
  std::size_t used_dogs = 0;
  int dog_count = 0;             // every dog given, a tenth and later included
  std::string last_post;         // the post of the last dog given, as written
  int highest_post = 0;          // of the posts given so far that were 1 to 9
  // A row of the race whose values are not as many as the header's columns: which value is
  // which is not known, so the race is refused for that row alone, and of its other rows only
  // their own values are judged. The header's texts come from the race's first row read.
  bool unreadable_row = false;
  bool header_typed = false;
  long header_row = 0;
  std::string typed, refusal;    // the last value typed, kept to keep their memory

  State(const CardLayout& l, Cp437Of c, CardRaceSink s)
      : layout(l), cp437_of(c), sink(std::move(s)) {
    current.race = BlankRace();
  }

  // Each known name's column, kNoColumn where the header left it out: looked up for every
  // value of every row, so made once the header is read.
  std::vector<std::size_t> at;
  void FindColumns() {
    at.assign(map.position.size(), kNoColumn);
    for (std::size_t name = 0; name < at.size(); ++name) {
      if (map.position[name]) at[name] = *map.position[name];
    }
  }
  // As ValueOf gives it.
  std::string_view Value(const CsvRecord& record, std::size_t name) const {
    if (name == kNoColumn) return {};
    const std::size_t column = at[name];
    return column < record.values.size() ? record.values[column] : std::string_view();
  }
  PendingDog& LastDog() { return dogs[used_dogs - 1]; }
  std::span<const PendingDog> RaceDogs() const { return std::span(dogs).first(used_dogs); }

  bool Given(std::size_t name) const { return name != kNoColumn && map.position[name]; }

  void Refuse(long row, std::string_view column, std::string_view value, std::string message) {
    report->Add({row, std::string(column), std::string(value), std::move(message)});
  }

  // The file's value typed into the text's box; a refused value leaves the text as it was.
  template <typename Record, std::size_t N>
  void Type(const CsvRecord& record, const std::array<race::Column<Record>, N>& schema,
            const std::array<std::size_t, N>& names, std::size_t field, Record& into,
            Written<N>& written) {
    const race::Column<Record>& column = schema[field];
    const std::string_view raw = Value(record, names[field]);
    written.raw[field] = raw;
    if (!TypeCardValue(BoxFor(schema, field), raw, cp437_of, typed, refusal)) {
      written.refused[field] = true;
      Refuse(record.line, column.card_name, raw, std::move(refusal));
      return;
    }
    column.set(into, typed);
  }

  void Differs(long row, std::string_view column, std::string_view raw, std::string_view first,
               long first_row, std::string_view what) {
    Refuse(row, column, raw,
           Joined({"differs from '", ShownValue(first), "' on line ", std::to_string(first_row),
                   ", where the ", what, " begins"}));
  }

  // Every row of a race or dog repeats its first row's values.
  template <typename Record, std::size_t N>
  void Agree(const CsvRecord& record, const std::array<race::Column<Record>, N>& schema,
             const std::array<std::size_t, N>& names, const Written<N>& written, long first_row,
             std::string_view what) {
    for (std::size_t field = 0; field < N; ++field) {
      if (names[field] == kNoColumn) continue;
      const std::string_view raw = Value(record, names[field]);
      if (raw == written.raw[field]) continue;
      Differs(record.line, schema[field].card_name, raw, written.raw[field], first_row, what);
    }
  }

  void AgreeDog(const CsvRecord& record, const PendingDog& dog) {
    Agree(record, race::kDogIdentitySchema, columns.dog, dog.written, dog.row, "dog");
    const std::string_view odds = Value(record, columns.odds);
    if (odds != dog.odds) Differs(record.line, kOddsColumn, odds, dog.odds, dog.row, "dog");
  }

  // A race's posts rise from 1 to 9; a post left out is a dog that does not run.
  void CheckPost(long row, std::string_view post) {
    if (post.size() != 1 || post[0] < '1' || post[0] > '9') {
      return Refuse(row, kPostColumn, post, "a post is 1 to 9");
    }
    const int number = post[0] - '0';
    if (number <= highest_post) {
      return Refuse(row, kPostColumn, post,
                    Joined({"the posts of a race rise: this dog's comes after post ",
                            std::to_string(highest_post)}));
    }
    highest_post = number;
  }

  // Today's odds, typed as a past line's odds are; blank is not known.
  void TypeOdds(const CsvRecord& record, PendingDog& dog, int slot) {
    const std::string_view raw = Value(record, columns.odds);
    dog.odds = raw;
    if (raw.empty()) return;
    if (!TypeCardValue(OddsBox(), raw, cp437_of, typed, refusal)) {
      return Refuse(record.line, kOddsColumn, raw, std::move(refusal));
    }
    const std::int32_t odds = OddsHundredths(typed);
    if (odds < kLeastOdds) {
      return Refuse(record.line, kOddsColumn, raw, "today's odds are 0.05 to 999.99");
    }
    current.odds[slot] = odds;
  }

  // `earlier`: the first row of an earlier race of this name, or 0. `readable`: the row has
  // the header's width.
  void StartRace(const CsvRecord& record, std::string_view key, long earlier, bool readable) {
    FinishRace();
    in_race = true;
    refusals_before = report->count();
    current.name = key;
    current.row = record.line;
    current.race_columns = race_columns;
    // Back to the blank race: the header and the slots the last race used.
    const race::Race& blank = BlankRace();
    current.race.Header = blank.Header;
    for (std::size_t slot = 1; slot <= used_dogs; ++slot) {
      current.race.Dogs[static_cast<int>(slot)] = blank.Dogs[static_cast<int>(slot)];
    }
    current.race.TrackRecordValue = 0;
    current.race.DogCount = 0;
    current.race.CurrentDog = 0;
    current.odds = {};
    used_dogs = 0;
    dog_count = 0;
    last_post.clear();
    highest_post = 0;
    header_written = {};
    unreadable_row = !readable;
    header_typed = false;
    if (!race_columns || !readable) return;
    // Not typed into a box, the race's name is still text, refused as every text is.
    if (!IsUtf8(key)) Refuse(record.line, kRaceColumn, key, "not UTF-8 text");
    if (earlier != 0) {
      Refuse(record.line, kRaceColumn, key,
             Joined({"the race's rows are not together: it began on line ",
                     std::to_string(earlier)}));
    }
    TypeHeader(record);
  }

  void TypeHeader(const CsvRecord& record) {
    header_typed = true;
    header_row = record.line;
    for (std::size_t field = 0; field < kHeaderTexts; ++field) {
      if (columns.header[field] == kNoColumn) continue;
      Type(record, race::kRaceHeaderSchema, columns.header, field, current.race.Header,
           header_written);
    }
  }

  void StartDog(const CsvRecord& record) {
    ++dog_count;
    const std::string_view post = Value(record, columns.dog[post_field]);
    last_post = post;
    // A tenth dog refuses the race by the count of its dogs.
    if (dog_count > race::kDogSlots) return;
    // Beside a row that could not be read, only each row's own values are judged.
    if (race_columns && !unreadable_row) CheckPost(record.line, post);
    PendingDog& dog = dogs[used_dogs++];
    dog.row = record.line;
    dog.entry = &current.race.Dogs[dog_count];  // blank
    dog.written.refused.fill(false);
    dog.rows_with_lines = 0;
    for (PendingLine& line : dog.lines) line.given = false;
    for (std::size_t field = 0; field < kDogTexts; ++field) {
      if (field == post_field && race_columns) {
        dog.written.raw[field] = post;
        continue;
      }
      Type(record, race::kDogIdentitySchema, columns.dog, field, *dog.entry, dog.written);
    }
    // The race's post, which the rating, the picks and a save all name the dog by.
    if (race_columns) dog.entry->Post = post;
    TypeOdds(record, dog, dog_count);
  }

  void Line(const CsvRecord& record, PendingDog& dog) {
    const std::string_view number = Value(record, columns.line);
    bool blank = number.empty();
    for (std::size_t name : columns.pp) blank = blank && Value(record, name).empty();
    if (blank) return;
    int line = 0;
    if (Given(columns.line)) {
      if (number.size() == 1 && number[0] >= '1' && number[0] <= '0' + race::kPPRows) {
        line = number[0] - '0';
      } else {
        return Refuse(record.line, kLineColumn, number, "a line is 1 to 6");
      }
      if (dog.lines[static_cast<std::size_t>(line - 1)].given) {
        return Refuse(record.line, kLineColumn, number,
                      Joined({"the dog has this line already, on line ",
                              std::to_string(dog.lines[static_cast<std::size_t>(line - 1)].row)}));
      }
    } else {
      line = ++dog.rows_with_lines;
      if (line > race::kPPRows) {
        return Refuse(record.line, "", "", "a dog has at most 6 past-performance lines");
      }
    }
    PendingLine& pending = dog.lines[static_cast<std::size_t>(line - 1)];
    pending.given = true;
    pending.row = record.line;
    pending.written.refused.fill(false);
    for (std::size_t field = 0; field < kLineTexts; ++field) {
      Type(record, race::kPPLineSchema, columns.pp, field,
           dog.entry->PP[static_cast<std::size_t>(line - 1)], pending.written);
    }
  }

  void Row(const CsvRecord& record, long start) {
    if (at.size() != map.position.size()) FindColumns();
    const std::size_t key = race_columns ? columns.race : columns.dog[0];
    if (record.values.size() != map.width) {
      if (start != RaceStarts::kNoStart) StartRace(record, Value(record, key), start, false);
      unreadable_row = true;
      return Refuse(record.line, "", "", RowWidthMessage(record.values.size(), map.width));
    }
    if (race_columns) {
      if (start != RaceStarts::kNoStart) {
        StartRace(record, Value(record, key), start, true);
      } else if (!header_typed) {
        TypeHeader(record);
      } else {
        Agree(record, race::kRaceHeaderSchema, columns.header, header_written, header_row, "race");
      }
      const std::string_view post = Value(record, columns.dog[post_field]);
      if (dog_count == 0 || post != last_post) {
        StartDog(record);
      } else if (dog_count <= race::kDogSlots) {
        AgreeDog(record, LastDog());
      }
    } else if (start != RaceStarts::kNoStart) {
      StartRace(record, Value(record, key), start, true);
      StartDog(record);
    } else if (dog_count == 0) {
      StartDog(record);
    } else {
      AgreeDog(record, LastDog());
    }
    if (dog_count <= race::kDogSlots) Line(record, LastDog());
  }

  // ---- The screens' checks, once the race is whole --------------------------------------------

  void Check(long row, std::string_view column, std::string_view value,
             const race::AlertLines& alert) {
    Refuse(row, column, value, AlertMessage(alert));
  }

  void CheckRaceInfo() {
    const race::RaceHeader& header = current.race.Header;
    for (std::size_t i = 0; i < kRaceChecks.size(); ++i) {
      if (i == kDogCountCheck && !race::IsDogCountInRange(static_cast<std::int16_t>(dog_count))) {
        Check(current.row, "", "", race::kDogCountAlert);
      }
      static const auto fields = FieldsChecked(race::kRaceHeaderSchema, kRaceChecks);
      const TextCheck& check = kRaceChecks[i];
      const std::size_t field = fields[i];
      if (header_written.refused[field]) continue;
      if (!check.passes(race::kRaceHeaderSchema[field].get(header))) {
        Check(current.row, check.card_name, header_written.raw[field], *check.alert);
      }
    }
  }

  void CheckDogs() {
    static const std::size_t starts = FieldNamed(race::kDogIdentitySchema, "starts");
    for (const PendingDog& dog : RaceDogs()) {
      bool typed = true;
      for (std::size_t i = starts; i < starts + 4; ++i) typed = typed && !dog.written.refused[i];
      if (typed && !race::StartsCoverPlacings(dog.entry->Starts, dog.entry->Wins, dog.entry->Places,
                                              dog.entry->Shows)) {
        Check(dog.row, "", "", race::kPlacingsAlert);
      }
    }
    for (const PendingDog& dog : RaceDogs()) {
      if (!dog.written.refused[0] && !race::HasDogName(dog.entry->Name)) {
        Check(dog.row, race::kDogIdentitySchema[0].card_name, dog.written.raw[0],
              race::kDogNameAlert);
      }
    }
  }

  // The screen checks as many lines as are dated, counted from line 1.
  void CheckLines(const PendingDog& dog) {
    static const std::size_t date = FieldNamed(race::kPPLineSchema, "pp_race_date");
    std::size_t dated = 0;
    for (std::size_t line = 0; line < race::kPPRows; ++line) {
      if ((dog.lines[line].given && dog.lines[line].written.refused[date]) ||
          race::kPPLineSchema[date].get(dog.entry->PP[line]) != race::kPPLineSchema[date].Blank()) {
        ++dated;
      }
    }
    static const auto fields = FieldsChecked(race::kPPLineSchema, kLineChecks);
    for (std::size_t i = 0; i < kLineChecks.size(); ++i) {
      const TextCheck& check = kLineChecks[i];
      const std::size_t field = fields[i];
      for (std::size_t line = 0; line < dated; ++line) {
        const PendingLine& pending = dog.lines[line];
        if (pending.given && pending.written.refused[field]) continue;
        if (check.passes(race::kPPLineSchema[field].get(dog.entry->PP[line]))) continue;
        Check(pending.given ? pending.row : dog.row, check.card_name,
              pending.given ? std::string_view(pending.written.raw[field]) : std::string_view(),
              *check.alert);
      }
    }
  }

  void FinishRace() {
    if (!in_race) return;
    in_race = false;
    if (race_columns) ++summary.races;
    summary.dogs += dog_count;
    // A race with a row that could not be read is refused for that row: its checks would judge
    // it without that row.
    if (unreadable_row) return;
    if (race_columns) CheckRaceInfo();
    CheckDogs();
    for (const PendingDog& dog : RaceDogs()) CheckLines(dog);
    if (report->count() != refusals_before) return;
    race::Race& race = current.race;
    race.DogCount = static_cast<std::int16_t>(dog_count);
    if (race_columns) {
      race.Header.DogCountText = std::to_string(dog_count);
      race.TrackRecordValue = race::TrackRecordSeconds(race.Header.TrackRecord);
    }
    race.CurrentDog = race.DogCount;
    sink(current);
  }
};

// The layout may still be empty here, but it must be filled before the first row.
RaceBuilder::RaceBuilder(const CardLayout& layout, Cp437Of cp437_of, CardRaceSink sink)
    : state_(std::make_unique<State>(layout, cp437_of, std::move(sink))) {}

RaceBuilder::~RaceBuilder() = default;

// Change the report between races only: a race compares the report's count with the one taken at
// its start.
void RaceBuilder::ReportTo(RefusalReport& report) { state_->report = &report; }

void RaceBuilder::Row(const CsvRecord& record, long start) { state_->Row(record, start); }

void RaceBuilder::EndRace() { state_->FinishRace(); }

// Hands over the counts and starts again from zero. A race still open is not in them, so EndRace
// comes first.
CardSummary RaceBuilder::TakeCounts() { return std::exchange(state_->summary, {}); }

// The layout is declared before `starts` and `builder` because both are constructed from it, and
// members are built in order of declaration.
struct CardReader::State {
  RefusalReport& report;
  CardLayout layout;
  bool header_done = false;
  RaceStarts starts{layout};
  RaceBuilder builder;

  State(RefusalReport& r, Cp437Of cp437_of, CardRaceSink sink)
      : report(r), builder(layout, cp437_of, std::move(sink)) {
    builder.ReportTo(report);
  }
};

CardReader::CardReader(RefusalReport& report, Cp437Of cp437_of, CardRaceSink sink)
    : state_(std::make_unique<State>(report, cp437_of, std::move(sink))) {}

CardReader::~CardReader() = default;

// Returns false only when the header is refused; a refused row still returns true, so reading goes
// on and further errors are found.
bool CardReader::Record(const CsvRecord& record) {
  State& s = *state_;
  if (!s.header_done) {
    s.header_done = true;
    return ReadHeader(record, s.report, s.layout);
  }
  s.builder.Row(record, s.starts.Next(record));
  return true;
}

CardSummary CardReader::Finish(const std::optional<CsvProblem>& problem) {
  State& s = *state_;
  // The problem is added before EndRace, so a race cut off by it has a new refusal and is not
  // delivered as if it were whole.
  if (problem) {
    s.report.Add({problem->line, "", "", problem->message});
  } else if (!s.header_done) {
    s.report.Add({0, "", "", std::string(kEmptyCard)});
  }
  s.builder.EndRace();
  CardSummary summary = s.builder.TakeCounts();
  summary.race_columns = s.layout.race_columns;
  return summary;
}

bool RefuseLinesEndingInCrAlone(std::string_view bytes, RefusalReport& report) {
  const std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos || bytes[end] != '\r') return false;
  if (end + 1 < bytes.size() && bytes[end + 1] == '\n') return false;
  report.Add({1, "", "", "the lines end in CR alone: write the card with LF or CRLF line ends"});
  return true;
}

}  // namespace cards
