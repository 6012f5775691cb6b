// One table per record of the race: every text of the race header, of a dog's identity and of a
// past-performance line, with its capacity, its kind (and so its blank value), its place in the
// 565-byte image, its box and label on the entry form, and its column name in a card file. The
// blank values, the image codec, the transfers between the forms and the race, the form builders
// and the sample data are all loops over these tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/field_kinds.h"
#include "base/text.h"
#include "race/records.h"

namespace race {

// The colour of a label: critical data, which the rating uses, or optional data.
enum class Mark : std::uint8_t { Optional = 0, Critical = 1 };

// A label and the box under it: the box's column, and the label's caption, column, width and
// mark. A width of 0 is a text with no box on the form.
struct FormPlace {
  std::int16_t x = 0;
  std::string_view label;
  std::int16_t label_x = 0;
  std::int16_t label_width = 0;
  Mark mark = Mark::Critical;
};

// One text of a record, reached through the record by type-erased accessors.
template <typename Record>
struct Column {
  std::string_view card_name;  // empty: the card file has no column for it
  std::size_t capacity;
  FieldKind kind;
  std::size_t offset;  // in the image; for a line's text, where its column of six starts
  FormPlace form;
  std::string_view (*get)(const Record&);
  void (*set)(Record&, std::string_view);
  void (*encode)(const Record&, std::span<std::uint8_t> at);
  void (*decode)(Record&, std::span<const std::uint8_t> at);

  constexpr std::size_t Bytes() const { return capacity + 1; }
  constexpr std::string_view Blank() const { return BlankValue(kind, capacity); }
  constexpr bool OnForm() const { return form.label_width > 0; }
};

namespace schema_detail {

template <typename Record, std::size_t N>
constexpr std::size_t CapacityOf(Text<N> Record::*) {
  return N;
}
template <typename Record, std::size_t N>
Record RecordOf(Text<N> Record::*);

template <auto member>
using RecordOfMember = decltype(RecordOf(member));

}  // namespace schema_detail

// The row of the text `member`, its box as wide as the text.
template <auto member>
consteval Column<schema_detail::RecordOfMember<member>> MakeColumn(std::string_view card_name,
                                                                   FieldKind kind,
                                                                   std::size_t offset,
                                                                   FormPlace form = {}) {
  using Record = schema_detail::RecordOfMember<member>;
  constexpr std::size_t kBytes = schema_detail::CapacityOf(member) + 1;
  return Column<Record>{
      card_name,
      schema_detail::CapacityOf(member),
      kind,
      offset,
      form,
      [](const Record& record) { return (record.*member).view(); },
      [](Record& record, std::string_view text) { record.*member = text; },
      [](const Record& record, std::span<std::uint8_t> at) {
        (record.*member).Encode(at.template first<kBytes>());
      },
      [](Record& record, std::span<const std::uint8_t> at) {
        (record.*member).Decode(at.template first<kBytes>());
      },
  };
}

// A box whose label has its column and width.
constexpr FormPlace Boxed(std::int16_t x, std::string_view label, Mark mark = Mark::Critical) {
  return {x, label, x, static_cast<std::int16_t>(label.size()), mark};
}

// ---- The race header: one row of eight boxes, labels on row 9, boxes on row 11 -------------

inline constexpr std::int16_t kRaceLabelRow = 9;
inline constexpr std::int16_t kRaceFieldRow = 11;

inline constexpr std::array<Column<RaceHeader>, 8> kRaceHeaderSchema = {{
    MakeColumn<&RaceHeader::Date>("date", KindDate, 0, Boxed(8, "  DATE  ")),
    MakeColumn<&RaceHeader::TimeCode>("time_code", KindLetters, 0, {19, "TM", 18, 2}),
    MakeColumn<&RaceHeader::RaceNumber>("race_number", KindDigits, 0, {25, "RACE #", 23, 6}),
    MakeColumn<&RaceHeader::TrackCode>("track_code", KindLetters, 0, {35, "TRACK", 33, 5}),
    MakeColumn<&RaceHeader::Distance>("distance", KindDigits, 0, Boxed(42, "DIST")),
    MakeColumn<&RaceHeader::TrackRecord>("track_record", KindDecimal2, 0, {51, "RECORD", 50, 6}),
    MakeColumn<&RaceHeader::Grade>("grade", KindText, 0, {62, "GRADE", 60, 5}),
    // A card gives the dogs themselves; the count is theirs.
    MakeColumn<&RaceHeader::DogCountText>("", KindDigits, 0, {72, "# DOGS", 69, 6}),
}};

// ---- A dog's identity: rows of ten boxes, labels on row 5, dog k's boxes on row 2k + 5 -----

inline constexpr std::int16_t kDogLabelRow = 5;
constexpr std::int16_t DogFormRow(int dog) { return static_cast<std::int16_t>(2 * dog + 5); }

inline constexpr std::array<Column<DogEntry>, 11> kDogIdentitySchema = {{
    MakeColumn<&DogEntry::Name>("name", KindText, 0, Boxed(1, "     DOGNAME     ")),
    MakeColumn<&DogEntry::Kennel>("kennel", KindDigits, 18, Boxed(19, "K#", Mark::Optional)),
    MakeColumn<&DogEntry::Starts>("starts", KindDigits, 21, Boxed(22, "ST")),
    MakeColumn<&DogEntry::Wins>("wins", KindDigits, 24, Boxed(25, "#1")),
    MakeColumn<&DogEntry::Places>("places", KindDigits, 27, Boxed(28, "#2")),
    MakeColumn<&DogEntry::Shows>("shows", KindDigits, 30, Boxed(31, "#3")),
    MakeColumn<&DogEntry::Sex>("sex", KindLetters, 33, Boxed(34, "S", Mark::Optional)),
    MakeColumn<&DogEntry::Whelp>("whelp", KindMonthYear, 35, Boxed(36, "WHELP", Mark::Optional)),
    MakeColumn<&DogEntry::Sire>("sire", KindText, 41,
                                Boxed(42, "      SIRE       ", Mark::Optional)),
    MakeColumn<&DogEntry::Dam>("dam", KindText, 59, Boxed(60, "        DAM      ", Mark::Optional)),
    // The slot number: set by the transfer from the dog form, never typed.
    MakeColumn<&DogEntry::Post>("post", KindDigits, 77),
}};

// The ten identity texts the dog form shows, Name .. Dam.
inline constexpr int kDogFormColumns = 10;

// ---- A past-performance line: headings on row 10, line k's boxes on row 2k + 10 ------------

inline constexpr std::int16_t kPPHeadingRow = 10;
constexpr std::int16_t PPFormRow(int line) { return static_cast<std::int16_t>(2 * line + 10); }

inline constexpr std::array<Column<PPLine>, 19> kPPLineSchema = {{
    MakeColumn<&PPLine::RaceDate>("pp_race_date", KindDate, 79, Boxed(1, "  DATE  ")),
    MakeColumn<&PPLine::TimeCode>("pp_time_code", KindLetters, 133, Boxed(10, "T")),
    MakeColumn<&PPLine::TrackCode>("pp_track_code", KindLetters, 145, Boxed(12, "TK")),
    MakeColumn<&PPLine::Distance>("pp_distance", KindDigits, 163, Boxed(15, "DIST")),
    MakeColumn<&PPLine::WinnerTime>("pp_winner_time", KindDecimal2, 193, Boxed(20, "WTIME")),
    MakeColumn<&PPLine::Weight>("pp_weight", KindDecimal1, 229, Boxed(26, " WGT")),
    MakeColumn<&PPLine::PostPosition>("pp_post_position", KindDigits, 259, Boxed(31, "P")),
    MakeColumn<&PPLine::OffCall>("pp_off_call", KindDigits, 271, Boxed(33, "O")),
    MakeColumn<&PPLine::EighthCall>("pp_eighth_call", KindDigits, 283, Boxed(35, "8")),
    MakeColumn<&PPLine::EighthLengths>("pp_eighth_lengths", KindDigits, 295, Boxed(37, "ab")),
    MakeColumn<&PPLine::StretchCall>("pp_stretch_call", KindDigits, 313, Boxed(40, "S")),
    MakeColumn<&PPLine::StretchLengths>("pp_stretch_lengths", KindDigits, 325, Boxed(42, "ab")),
    MakeColumn<&PPLine::FinishPosition>("pp_finish_position", KindDigits, 343, Boxed(45, "F")),
    MakeColumn<&PPLine::FinishLengths>("pp_finish_lengths", KindDecimal1, 355, Boxed(47, "LA/B")),
    MakeColumn<&PPLine::ActualTime>("pp_actual_time", KindDecimal2, 385, Boxed(52, " ART ")),
    MakeColumn<&PPLine::Odds>("pp_odds", KindDecimal2, 421, Boxed(58, " ODDS")),
    MakeColumn<&PPLine::Grade>("pp_grade", KindText, 457, Boxed(64, "GD")),
    MakeColumn<&PPLine::Comment>("pp_comment", KindText, 475, Boxed(67, "    COMM    ")),
    MakeColumn<&PPLine::TrackPosition>("pp_track_position", KindLetters, 553, Boxed(80, "P")),
}};

inline constexpr int kPPFormColumns = static_cast<int>(kPPLineSchema.size());

// The record with every text at its blank value: templates for the number and date kinds,
// blanks of the full capacity for every other text.
template <typename Record, std::size_t N>
Record BlankRecord(const std::array<Column<Record>, N>& schema) {
  Record record;
  for (const Column<Record>& column : schema) column.set(record, column.Blank());
  return record;
}

}  // namespace race
