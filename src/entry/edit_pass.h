// The editing pass that every entry screen runs: draw, edit box after box over a flat item number
// that wraps at both ends, and on a leaving key run the screen's checks in their fixed order;
// each failure is an alert with its box set back to its blank value, and any failure sends the
// user back to the first box. A screen supplies only its tables and its own key actions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "fields/edit_keys.h"
#include "fields/objects.h"

// The key that ended the last edit on any entry screen. The past-performance screen returns
// with it holding the key the user left by, which tells the enter-data sequence where to go.
extern std::int16_t LastKey;

// Where a key sends the cursor, before the wrap.
enum class Goes : std::uint8_t {
  Stays,
  By,           // current + amount
  ByEntryStep,  // current + the screen's entry step
  To,           // item `amount`
  ToLast,       // the last item visited
  Leaves,       // ends the editing pass; the checks run
};

// One row of a screen's movement table; a key not in the table stays.
struct KeyMove {
  EditKey key;
  Goes goes;
  std::int16_t amount = 0;
};

// One help box, shown on F1.
using HelpPage = std::array<std::string_view, 8>;

// The page on red and green labels that every entry screen ends its help with.
constexpr HelpPage LabelColoursHelp(std::string_view line7, std::string_view line8) {
  return {"RED labels indicate critical", "data, which the program uses",
          "in its calculations. Entry",   "of data under GREEN labels",
          "is optional--FYI only.",       "",
          line7,                          line8};
}

class EntryScreen;

// One check of the leaving key, made on the same box of every row checked, row after row,
// before the next check starts.
struct BoxCheck {
  std::int16_t column;  // the box tested, within its row (from 1)
  bool (*passes)(const EntryScreen& screen, std::int16_t item);
  std::array<std::string_view, 3> alert;
  // Boxes set to their blank value on a failure, from the tested box on (0: none).
  std::int16_t blanked = 1;
  // Blank them before the alert is shown, so the alert stands over the blanked boxes.
  bool blank_first = false;
};

// A check on the caption of the tested box alone.
template <bool (*Rule)(std::string_view caption)>
bool CaptionPasses(const EntryScreen& screen, std::int16_t item);

class EntryScreen {
 public:
  virtual ~EntryScreen() = default;

  // Draws the screen, then edits until a leaving key finds every check passed.
  void Run();

  // Items 1..Items() are shown and visited.
  virtual std::int16_t Items() const = 0;
  virtual Field& Box(std::int16_t item) const = 0;

 protected:
  virtual void Draw() = 0;
  virtual std::span<const KeyMove> Moves() const = 0;
  virtual std::span<const HelpPage> Help() const = 0;
  virtual std::int16_t EntryStep() const { return 1; }
  // The key as this screen reads it (a terminal without some key gets another for it).
  virtual EditKey Translate(EditKey key) const { return key; }
  // What a key does beyond its move. `from` is the box the key ended, `to` where the movement
  // table sends the cursor; the result is where it goes, before the wrap.
  virtual std::int16_t Act(EditKey key, std::int16_t from, std::int16_t to);

  virtual std::span<const BoxCheck> Checks() const = 0;
  // Rows 1..CheckedRows() are checked; a row holds RowLength() items.
  virtual std::int16_t CheckedRows() const = 0;
  virtual std::int16_t RowLength() const = 0;

 private:
  KeyMove MoveFor(EditKey key) const;
  std::int16_t Target(const KeyMove& move, std::int16_t current) const;
  void ShowHelp() const;
  bool ChecksPass() const;
  void Blank(std::int16_t item, std::int16_t count) const;
};

template <bool (*Rule)(std::string_view caption)>
bool CaptionPasses(const EntryScreen& screen, std::int16_t item) {
  return Rule(screen.Box(item).GetCaption().view());
}

// What Backspace and the clearing put into a box of this kind and width: the template of a
// number or date kind, else `width` blanks.
CaptionText BlankCaption(std::uint8_t kind, std::int16_t width);
// Sets the box to its blank value and draws it.
void ResetToBlank(Field& box);
