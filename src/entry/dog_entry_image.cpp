/*
 * Converts a DogEntry to its fixed-size record image and back. ForEachText walks the entry and
 * pairs each text with its offset; the encoder and the decoder differ only in the visitor they
 * pass, so both follow one layout. In memory each row keeps its own fields together, while the
 * image keeps each field together as a column of all the rows. A change of layout has to be made
 * in the offsets, the assertions and the walk alike.
 */
#include "entry/dog_entry_image.h"

#include <type_traits>

namespace {

// The reference and const are stripped because decltype of the walk's `auto&` parameter is a
// reference type, which has no kBytes to name.
template <typename T>
constexpr std::size_t kBytesOf = std::remove_cvref_t<T>::kBytes;

// Declared without a body: it is named only inside decltype, where the compiler deduces T from the
// member pointer and nothing is called.
template <typename Owner, typename T>
T MemberType(T Owner::*);
// The image size of a text member.
template <auto member>
constexpr std::size_t kSize = kBytesOf<decltype(MemberType(member))>;

// Identity fields.
constexpr std::size_t kNameAt = 0;
// The name is a Text<17> and takes 18 bytes, 0 to 17, one more than its characters.
constexpr std::size_t kKennelAt = 18;
constexpr std::size_t kStartsAt = 21;
constexpr std::size_t kWinsAt = 24;
constexpr std::size_t kPlacesAt = 27;
constexpr std::size_t kShowsAt = 30;
constexpr std::size_t kSexAt = 33;
constexpr std::size_t kWhelpAt = 35;
constexpr std::size_t kSireAt = 41;
constexpr std::size_t kDamAt = 59;
// The last text that occurs once; its two bytes, 77 and 78, bring the columns to 79.
constexpr std::size_t kPostAt = 77;
// Columns: row k (0-based) of a column lies at its offset + k * the text's size.
constexpr std::size_t kRaceDateAt = 79;
// The dates of all the rows fill 133 - 79 = 54 bytes before the first time code.
constexpr std::size_t kTimeCodeAt = 133;
constexpr std::size_t kTrackCodeAt = 145;
constexpr std::size_t kDistanceAt = 163;
constexpr std::size_t kWinnerTimeAt = 193;
constexpr std::size_t kWeightAt = 229;
constexpr std::size_t kPostPositionAt = 259;
constexpr std::size_t kOffCallAt = 271;
constexpr std::size_t kEighthCallAt = 283;
constexpr std::size_t kEighthLengthsAt = 295;
constexpr std::size_t kStretchCallAt = 313;
constexpr std::size_t kStretchLengthsAt = 325;
constexpr std::size_t kFinishPositionAt = 343;
constexpr std::size_t kFinishLengthsAt = 355;
constexpr std::size_t kActualTimeAt = 385;
constexpr std::size_t kOddsAt = 421;
constexpr std::size_t kGradeAt = 457;
constexpr std::size_t kCommentAt = 475;
constexpr std::size_t kTrackPositionAt = 553;

// Each field starts where the one before it ends, and the last ends with the block.
static_assert(kKennelAt == kNameAt + kSize<&DogEntry::Name>);
// The assertions form a chain, so a text whose size changes in DogEntry stops the build at the
// offset that follows it. All the later offsets then have to be moved by hand.
static_assert(kStartsAt == kKennelAt + kSize<&DogEntry::Kennel>);
static_assert(kWinsAt == kStartsAt + kSize<&DogEntry::Starts>);
static_assert(kPlacesAt == kWinsAt + kSize<&DogEntry::Wins>);
static_assert(kShowsAt == kPlacesAt + kSize<&DogEntry::Places>);
static_assert(kSexAt == kShowsAt + kSize<&DogEntry::Shows>);
static_assert(kWhelpAt == kSexAt + kSize<&DogEntry::Sex>);
static_assert(kSireAt == kWhelpAt + kSize<&DogEntry::Whelp>);
static_assert(kDamAt == kSireAt + kSize<&DogEntry::Sire>);
static_assert(kPostAt == kDamAt + kSize<&DogEntry::Dam>);
static_assert(kRaceDateAt == kPostAt + kSize<&DogEntry::Post>);
// From here a step is kPPRows texts long, since a whole column lies between two offsets.
static_assert(kTimeCodeAt == kRaceDateAt + kPPRows * kSize<&PPLine::RaceDate>);
static_assert(kTrackCodeAt == kTimeCodeAt + kPPRows * kSize<&PPLine::TimeCode>);
static_assert(kDistanceAt == kTrackCodeAt + kPPRows * kSize<&PPLine::TrackCode>);
static_assert(kWinnerTimeAt == kDistanceAt + kPPRows * kSize<&PPLine::Distance>);
static_assert(kWeightAt == kWinnerTimeAt + kPPRows * kSize<&PPLine::WinnerTime>);
static_assert(kPostPositionAt == kWeightAt + kPPRows * kSize<&PPLine::Weight>);
static_assert(kOffCallAt == kPostPositionAt + kPPRows * kSize<&PPLine::PostPosition>);
static_assert(kEighthCallAt == kOffCallAt + kPPRows * kSize<&PPLine::OffCall>);
static_assert(kEighthLengthsAt == kEighthCallAt + kPPRows * kSize<&PPLine::EighthCall>);
static_assert(kStretchCallAt == kEighthLengthsAt + kPPRows * kSize<&PPLine::EighthLengths>);
static_assert(kStretchLengthsAt == kStretchCallAt + kPPRows * kSize<&PPLine::StretchCall>);
static_assert(kFinishPositionAt == kStretchLengthsAt + kPPRows * kSize<&PPLine::StretchLengths>);
static_assert(kFinishLengthsAt == kFinishPositionAt + kPPRows * kSize<&PPLine::FinishPosition>);
static_assert(kActualTimeAt == kFinishLengthsAt + kPPRows * kSize<&PPLine::FinishLengths>);
static_assert(kOddsAt == kActualTimeAt + kPPRows * kSize<&PPLine::ActualTime>);
static_assert(kGradeAt == kOddsAt + kPPRows * kSize<&PPLine::Odds>);
static_assert(kCommentAt == kGradeAt + kPPRows * kSize<&PPLine::Grade>);
static_assert(kTrackPositionAt == kCommentAt + kPPRows * kSize<&PPLine::Comment>);
// Closes the chain: the texts cover the image from 0 to kDogEntryBytes with no gap and no overlap.
// The spans cut in PutText and GetText rely on this to stay inside the image.
static_assert(kDogEntryBytes == kTrackPositionAt + kPPRows * kSize<&PPLine::TrackPosition>);

// Hands every text of the entry to `visit` with its offset in the image: the one place the
// layout is spelled out, for both directions.
template <typename Dog, typename Visit>
void ForEachText(Dog& dog, Visit visit) {
  // The order of the visits does not matter, as each text carries its own offset. A member left
  // out here would still pass the assertions, yet be neither written nor read.
  visit(kNameAt, dog.Name);
  visit(kKennelAt, dog.Kennel);
  visit(kStartsAt, dog.Starts);
  visit(kWinsAt, dog.Wins);
  visit(kPlacesAt, dog.Places);
  visit(kShowsAt, dog.Shows);
  visit(kSexAt, dog.Sex);
  visit(kWhelpAt, dog.Whelp);
  visit(kSireAt, dog.Sire);
  visit(kDamAt, dog.Dam);
  visit(kPostAt, dog.Post);
  for (std::size_t k = 0; k < kPPRows; ++k) {
    // Dog is deduced as const when encoding and non-const when decoding, and `auto&` carries that
    // through to the row and its texts.
    auto& row = dog.PP[k];
    const auto column = [&](std::size_t at, auto& text) {
      // The step is the size of this one text, not of a row: in row 0 a date lies at 79, in row 1
      // at 79 plus the size of a date.
      visit(at + k * kBytesOf<decltype(text)>, text);
    };
    column(kRaceDateAt, row.RaceDate);
    column(kTimeCodeAt, row.TimeCode);
    column(kTrackCodeAt, row.TrackCode);
    column(kDistanceAt, row.Distance);
    column(kWinnerTimeAt, row.WinnerTime);
    column(kWeightAt, row.Weight);
    column(kPostPositionAt, row.PostPosition);
    column(kOffCallAt, row.OffCall);
    column(kEighthCallAt, row.EighthCall);
    column(kEighthLengthsAt, row.EighthLengths);
    column(kStretchCallAt, row.StretchCall);
    column(kStretchLengthsAt, row.StretchLengths);
    column(kFinishPositionAt, row.FinishPosition);
    column(kFinishLengthsAt, row.FinishLengths);
    column(kActualTimeAt, row.ActualTime);
    column(kOddsAt, row.Odds);
    column(kGradeAt, row.Grade);
    column(kCommentAt, row.Comment);
    column(kTrackPositionAt, row.TrackPosition);
  }
}

template <std::size_t N>
void PutText(std::span<std::uint8_t> image, std::size_t at, const Text<N>& text) {
  // N comes from the text, so the span has exactly the fixed length that Encode takes; `template`
  // is needed because the type of the span depends on N.
  text.Encode(image.subspan(at).template first<N + 1>());
}

template <std::size_t N>
void GetText(std::span<const std::uint8_t> image, std::size_t at, Text<N>& text) {
  text.Decode(image.subspan(at).template first<N + 1>());
}

}  // namespace

void EncodeDogEntry(const DogEntry& dog, std::span<std::uint8_t, kDogEntryBytes> image) {
  ForEachText(dog, [&](std::size_t at, const auto& text) { PutText(image, at, text); });
}

DogEntry DecodeDogEntry(std::span<const std::uint8_t, kDogEntryBytes> image) {
  DogEntry dog;
  // The text is taken by non-const reference so that decoding fills `dog` itself rather than a
  // copy.
  ForEachText(dog, [&](std::size_t at, auto& text) { GetText(image, at, text); });
  return dog;
}
