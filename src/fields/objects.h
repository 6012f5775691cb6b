// The screen objects every form is built from: a coloured rectangle with a caption (Panel), the
// box the user types into (Field), a menu or list entry (Button), a field's name (Label), the
// pop-up list of choices (PickList) and the key help on the bottom row (StatusLine).
//
// The objects live on the heap. `delete` runs the object's Done first, while the object is still
// whole, so the derived type's teardown and its virtual Erase take effect (a destroyed PickList
// puts back the screen it covered); only then does the destructor release it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "base/text.h"
#include "fields/edit_keys.h"

inline constexpr std::size_t kCaptionLength = 17;
using CaptionText = Text<kCaptionLength>;

// The virtual operations are declared in their slot order.
class Panel {
 public:
  Panel(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
        std::string_view caption);
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  virtual void Draw();                                  // 0: caption centred
  virtual void DrawFramed();                            // 1: single-line frame, caption on top
  virtual void Erase();                                 // 2: blank rectangle
  virtual void MoveTo(std::int16_t new_x, std::int16_t new_y);  // 3
  virtual void SetCaption(std::string_view caption);    // 4: keeps the first 17 characters
  virtual CaptionText GetCaption() const;               // 5

 protected:
  virtual void Done();  // 6: run by delete, before the destructor

 public:
  // Destructors are out of line: g++ does not pair a destroying delete with operator new when
  // it inlines the deleting destructor where the object was made, and warns.
  virtual ~Panel();
  static void operator delete(Panel* panel, std::destroying_delete_t);
  // The plain pair, for a constructor that throws before there is an object to be Done with.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* memory) { ::operator delete(memory); }

  std::int16_t X;
  std::int16_t Y;
  std::int16_t Width;
  std::int16_t Height;
  std::uint8_t Fg = 7;  // light grey
  std::uint8_t Bg = 1;  // blue
  CaptionText Caption;

 protected:
  // Makes the rectangle the active window and clears it in the given colours.
  void OpenRectangle(int foreground, int background) const;
  // A caption wider than the panel is cut to the width for good.
  void CutCaptionToWidth();
};

class Field : public Panel {
 public:
  Field(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
        std::string_view caption, std::uint8_t kind);

  void Draw() override;       // 0: caption right-aligned, highlighted while selected
  virtual void Select();      // 7
  virtual void Deselect();    // 8
  virtual EditKey Edit();     // 9: the kind's editor
  ~Field() override;

  std::uint8_t HiFg = 0;  // black
  std::uint8_t HiBg = 7;  // light grey
  bool Selected = false;
  std::uint8_t Kind;
};

class Button : public Field {
 public:
  using Field::Field;

  void Draw() override;     // caption left-aligned
  EditKey Edit() override;  // waits for Enter or an extended key
  ~Button() override;
};

class Label : public Panel {
 public:
  using Panel::Panel;

  // 7: mark 0 turns the label green on black, 1 red on black, any other value keeps its
  // colours; the colours stay for later draws.
  virtual void DrawMarked(std::uint8_t mark);
  ~Label() override;
};

inline constexpr int kPickListItems = 6;
inline constexpr std::size_t kItemTextLength = 12;

class PickList : public Panel {
 public:
  PickList(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
           std::int16_t count, std::array<Text<kItemTextLength>, kPickListItems> item_texts,
           std::string_view caption);

  void Draw() override;   // saves the screen, then draws framed
  void Erase() override;  // blanks, then restores the screen
  virtual std::int16_t Run();  // 7: the chosen item 1..Count; 0 when there are no items
  ~PickList() override;

  std::int16_t Count;
  // Items[0 .. Count - 1] are items 1..Count.
  std::array<std::unique_ptr<Button>, kPickListItems> Items;

 protected:
  void Done() override;  // destroys the items first
};

class StatusLine;
// The key help line on row 25 that every screen shares while the program runs.
extern std::unique_ptr<StatusLine> TheStatusLine;

class StatusLine {
 public:
  StatusLine() = default;
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // 0: the key help on row 25. Mode 3: "Hit ENTER to continue...", 4: the pick list's keys,
  // any other value: F1 and F10.
  virtual void Show(std::uint8_t mode);
  virtual ~StatusLine() = default;  // 1: Done, draws nothing
};
