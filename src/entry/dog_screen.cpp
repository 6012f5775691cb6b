/*
 * Runs the form for entering a race's dogs, with the boxes numbered row by row from 1.
 * BuildDogForm has to make the title, labels and boxes before DogScreen can draw them.
 * EntryScreen's loop then edits one box at a time, taking its moves, help and checks from the
 * tables here, and DogPass steps in to fill a row from the dog database. The race's dog count sets
 * how many rows are drawn, visited and checked.
 */
#include "entry/dog_screen.h"

#include "entry/edit_pass.h"
#include "entry/form_builder.h"
#include "entry/form_tables.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "race/entry_checks.h"
#include "screen/placement.h"

std::unique_ptr<Panel> DogsTitle;
std::array<std::unique_ptr<Label>, race::kDogFormColumns> DogLabels;

namespace {

constexpr std::uint8_t kStatusKeys = 99;

constexpr std::int16_t kNameColumn = 1;
constexpr std::int16_t kStartsColumn = 3;  // then wins, places and shows

// Items count from 1, so one is taken off before dividing: with ten columns, item 10 gives dog 1
// and item 11 gives dog 2.
int DogOfItem(std::int16_t item) { return (item - 1) / race::kDogFormColumns + 1; }
bool IsNameBox(std::int16_t item) { return item % race::kDogFormColumns == kNameColumn; }

// Tested on the ST box of a row; wins, places and shows stand in the three boxes after it.
// (The captions are copies: a box hands out its caption by value.)
bool PlacingsPass(const EntryScreen& screen, std::int16_t starts) {
  std::array<CaptionText, 4> captions;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    captions[i] = screen.Box(static_cast<std::int16_t>(starts + i)).GetCaption();
  }
  return race::StartsCoverPlacings(captions[0], captions[1], captions[2], captions[3]);
}

// Placings are tested on every row before any name is. A row failing there has its starts, wins,
// places and shows blanked before the alert; a failed name blanks nothing, hence the 0.
constexpr std::array<BoxCheck, 2> kChecks = {{
    {kStartsColumn, PlacingsPass, race::kPlacingsAlert, 4, true},
    {kNameColumn, CaptionPasses<race::HasDogName>, race::kDogNameAlert, 0},
}};

// F3 has no move here, so the target stays the current box and Act can still load the dog.
constexpr KeyMove kMoves[] = {
    {KeyFilled, Goes::By, 1},
    {KeyRight, Goes::By, 1},
    {KeyEnter, Goes::By, 1},
    {KeyLeft, Goes::By, -1},
    {KeyUp, Goes::By, -race::kDogFormColumns},
    {KeyDown, Goes::By, race::kDogFormColumns},
    {KeyHome, Goes::To, 1},
    {KeyEnd, Goes::ToLast},
    {KeyF10, Goes::Leaves},
};

constexpr HelpPage kHelp[] = {
    {"Hit F3 key or ENTER while in", "DOGNAME box to load dog's", "past performance data.", "",
     "K# = kennel #   ST = starts", "#1 #2 #3 = wins, places, shows", "",
     "S = sex  WHELP = whelp date"},
    LabelColoursHelp("Hit the F10 key when done", "with this screen."),
};

class DogPass : public EntryScreen {
 public:
  std::int16_t Items() const override {
    return static_cast<std::int16_t>(race::kDogFormColumns * TheRace.DogCount);
  }
  Field& Box(std::int16_t item) const override { return *DogFields[item]; }

 protected:
  void Draw() override {
    NormalScreen();
    DogsTitle->Draw();
    TheStatusLine->Show(kStatusKeys);
    for (std::size_t j = 0; j < DogLabels.size(); ++j) {
      DogLabels[j]->DrawMarked(static_cast<std::uint8_t>(race::kDogIdentitySchema[j].form.mark));
    }
    for (std::int16_t item = 1; item <= Items(); ++item) DogFields[item]->Draw();
  }
  std::span<const KeyMove> Moves() const override { return kMoves; }
  std::span<const HelpPage> Help() const override { return kHelp; }

  // Enter or F3 in a name box asks the database; a dog found fills its row, and Enter then
  // passes over K# to ST.
  std::int16_t Act(EditKey key, std::int16_t from, std::int16_t to) override {
    if ((key != KeyEnter && key != KeyF3) || !IsNameBox(from)) return to;
    const int dog = DogOfItem(from);
    if (!LoadDogByName(Box(from).GetCaption().view(), static_cast<std::int16_t>(dog))) return to;
    for (int column = 1; column <= race::kDogFormColumns; ++column) {
      DogFields[DogFieldItem(dog, column)]->Draw();
    }
    // Enter's move already went from the name to K#, so one more lands on ST: from item 11, `to`
    // is 12 and the result 13. After F3 the name box stays current.
    return key == KeyEnter ? static_cast<std::int16_t>(to + 1) : to;
  }

  std::span<const BoxCheck> Checks() const override { return kChecks; }
  std::int16_t CheckedRows() const override { return TheRace.DogCount; }
  std::int16_t RowLength() const override { return race::kDogFormColumns; }
};

}  // namespace

void BuildDogForm() {
  DogsTitle = std::make_unique<Panel>(35, 1, 6, 1, " DOGS ");
  BuildLabels(race::kDogIdentitySchema, race::kDogLabelRow, DogLabels);
  // The rows are built without looking at DogCount, which Items() reads afresh while the screen
  // runs.
  for (int dog = 1; dog <= kDogFormRows; ++dog) {
    BuildBoxes(race::kDogIdentitySchema, race::DogFormRow(dog), DogFields, DogFieldItem(dog, 0));
  }
}

void DogScreen() {
  DogPass pass;
  pass.Run();
}
