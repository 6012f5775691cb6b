// How each screen object draws, erases and moves, the keys a button answers, the pick list's
// navigation and the screen it puts back, and the status line's layouts.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "fields/objects.h"
#include "fields_fixture.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "screen/console_calls.h"
#include "screen/placement.h"

namespace {

using fields_testing::Attr;
using fields_testing::FieldsTest;
namespace scan = platform::scan;

// Attr adds the foreground to 16 times the background, so Attr(7, 1) is 7 + 16 = 23, the highlight
// Attr(0, 7) is 112 and the normal Attr(7, 0) is 7. Assertions below compare whole attribute
// bytes, so a wrong foreground and a wrong background both show.
constexpr std::uint8_t kPanelColours = Attr(7, 1);
constexpr std::uint8_t kHighlight = Attr(0, 7);
constexpr std::uint8_t kNormal = Attr(7, 0);

using ObjectsTest = FieldsTest;

// Half of the spare cells, rounded down, go before the caption and the rest after it. "POST: 3" is
// 7 characters in a width of 10, so of 3 spare columns 1 goes left and the caption starts at
// column 2. A height of 4 has 3 spare rows, so 1 goes above and the caption sits on row 2.
TEST_F(ObjectsTest, PanelCentresItsCaptionRoundingLeftAndUp) {
  struct Case {
    std::int16_t width, height;
    const char* caption;
    int column, row;  // where the caption starts, within the panel
  };
  const Case cases[] = {
      {10, 1, "POST: 3", 2, 1},
      {10, 3, "AB", 5, 2},
      {9, 4, "AB", 4, 2},
      {5, 1, "ABCDE", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    NormalScreen();
    std::unique_ptr<Panel> panel(new Panel(11, 6, c.width, c.height, c.caption));
    panel->Draw();
    const std::string caption = c.caption;
    // Columns and rows in the table count from 1 within the panel, hence the minus 1: column 2 of
    // a panel at 11 is screen column 12.
    const int x = 11 + c.column - 1, y = 6 + c.row - 1;
    EXPECT_EQ(session.Row(y, x, x + static_cast<int>(caption.size()) - 1), caption);
    // For "ABCDE" the caption starts at the left edge, so x - 1 lies before 11. BlankRectangle
    // then has no cell to look at and succeeds.
    EXPECT_TRUE(BlankRectangle(11, y, x - 1, y, kPanelColours));
    for (int column = 11; column < 11 + c.width; ++column) {
      EXPECT_EQ(session.AttrAt(column, 6), kPanelColours);
      EXPECT_EQ(session.AttrAt(column, 6 + c.height - 1), kPanelColours);
    }
    EXPECT_EQ(session.AttrAt(11 + c.width, 6), kNormal);  // nothing beyond the rectangle
    EXPECT_FALSE(session.console.CursorVisible());
  }
}

// Draw shortens the stored caption itself to the panel's width, so the lost characters do not come
// back when the panel is widened later.
TEST_F(ObjectsTest, APanelCaptionWiderThanThePanelIsCutAndStaysCut) {
  std::unique_ptr<Panel> panel(new Panel(1, 1, 4, 1, "ABCDEFG"));
  EXPECT_EQ(panel->GetCaption(), "ABCDEFG");  // cut only when drawn
  panel->Draw();
  EXPECT_EQ(session.Row(1, 1, 5), "ABCD ");
  EXPECT_EQ(panel->GetCaption(), "ABCD");
  // Seven columns leave 3 spare around the four remaining letters: one blank before them and two
  // after.
  panel->Width = 7;
  panel->Draw();
  EXPECT_EQ(session.Row(1, 1, 7), " ABCD  ");  // the cut text, centred again
}

// The limit applies both in the constructor and in SetCaption. The field is never drawn here, so a
// SetCaption that painted anything would change the screen compared at the end.
TEST_F(ObjectsTest, CaptionsKeepTheirFirstSeventeenCharactersAndSettingOneDrawsNothing) {
  std::unique_ptr<Field> field(new Field(1, 1, 17, 1, "ABCDEFGHIJKLMNOPQRSTU", KindText));
  EXPECT_EQ(field->GetCaption(), "ABCDEFGHIJKLMNOPQ");
  const auto before = Screen();
  field->SetCaption("12345678901234567890");
  EXPECT_EQ(field->GetCaption(), "12345678901234567");
  EXPECT_EQ(Screen(), before);
}

TEST_F(ObjectsTest, DrawFramedPutsABlackOnGreyFrameWithTheCaptionInTheTopBorder) {
  std::unique_ptr<Panel> panel(new Panel(10, 5, 6, 4, "AB"));
  panel->DrawFramed();
  // The literal is split around AB because A and B are hexadecimal digits: written in one piece,
  // the escape before them would swallow both letters and no longer fit in a char.
  EXPECT_EQ(session.Row(5, 10, 15), "\xDA\xC4" "AB" "\xC4\xBF");
  EXPECT_EQ(session.Row(6, 10, 15), "\xB3    \xB3");
  EXPECT_EQ(session.Row(7, 10, 15), "\xB3    \xB3");
  EXPECT_EQ(session.Row(8, 10, 15), "\xC0\xC4\xC4\xC4\xC4\xD9");
  for (int column = 10; column <= 15; ++column) {
    EXPECT_EQ(session.AttrAt(column, 5), Attr(0, 7));
    EXPECT_EQ(session.AttrAt(column, 8), Attr(0, 7));
  }
  EXPECT_EQ(session.AttrAt(10, 6), Attr(0, 7));
  EXPECT_EQ(session.AttrAt(15, 7), Attr(0, 7));
  // The frame takes the outer cells of the 6 by 4 rectangle. The 4 by 2 interior keeps the panel's
  // own colours and does not repeat the caption.
  EXPECT_TRUE(BlankRectangle(11, 6, 14, 7, kPanelColours));
}

// Select and Deselect repaint the field themselves, without a further Draw call. Both the blanks
// before the caption and the caption change colour, while the text stays where it was.
TEST_F(ObjectsTest, FieldRightAlignsItsCaptionAndHighlightsWhileSelected) {
  std::unique_ptr<Field> field(new Field(20, 3, 4, 1, "12", KindDigits));
  field->Draw();
  EXPECT_EQ(session.Row(3, 20, 23), "  12");
  EXPECT_TRUE(BlankRectangle(20, 3, 21, 3, kPanelColours));
  EXPECT_EQ(session.AttrAt(22, 3), kPanelColours);
  EXPECT_EQ(session.AttrAt(23, 3), kPanelColours);
  EXPECT_FALSE(session.console.CursorVisible());

  field->Select();
  EXPECT_TRUE(field->Selected);
  EXPECT_EQ(session.Row(3, 20, 23), "  12");
  EXPECT_TRUE(BlankRectangle(20, 3, 21, 3, kHighlight));
  EXPECT_EQ(session.AttrAt(23, 3), kHighlight);
  // The text cursor is visible only between Select and Deselect; a plain Draw leaves it hidden.
  EXPECT_TRUE(session.console.CursorVisible());

  field->Deselect();
  EXPECT_FALSE(field->Selected);
  EXPECT_EQ(session.AttrAt(23, 3), kPanelColours);
  EXPECT_FALSE(session.console.CursorVisible());
}

// The button is given a numeric kind on purpose of contrast with the field above: its caption
// still starts at the left edge, and the 2 spare columns follow it.
TEST_F(ObjectsTest, ButtonLeftAlignsItsCaptionAndKeepsTheCursorHiddenWhenSelected) {
  std::unique_ptr<Button> button(new Button(30, 10, 8, 1, " Exit ", KindDecimal2));
  button->Draw();
  EXPECT_EQ(session.Row(10, 30, 37), " Exit   ");
  EXPECT_EQ(session.AttrAt(31, 10), kPanelColours);
  button->Select();
  EXPECT_EQ(session.Row(10, 30, 37), " Exit   ");
  // Column 37 is the last of the eight and lies beyond the caption, so the highlight covers the
  // button's full width.
  EXPECT_EQ(session.AttrAt(37, 10), kHighlight);
  EXPECT_FALSE(session.console.CursorVisible());
}

// Key codes in the script are positive for plain characters and negative scan codes for extended
// keys. Edit reads on past plain characters other than Enter and returns at the first Enter or
// extended key, with KeyOther for extended keys that have no result of their own.
TEST_F(ObjectsTest, ButtonEditAnswersEnterAndExtendedKeysOnly) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    EditKey result;
  };
  const Case cases[] = {
      {"Enter", {13}, KeyEnter},
      {"Up", {-scan::kUp}, KeyUp},
      {"Down", {-scan::kDown}, KeyDown},
      {"Left", {-scan::kLeft}, KeyLeft},
      {"Right", {-scan::kRight}, KeyRight},
      {"Home", {-scan::kHome}, KeyHome},
      {"End", {-scan::kEnd}, KeyEnd},
      {"PgDn", {-scan::kPgDn}, KeyOther},
      {"F10", {-scan::kF10}, KeyOther},
      {"letters, digits, Esc, Backspace, then Enter", {'a', '7', 27, 8, ' ', 13}, KeyEnter},
  };
  std::unique_ptr<Button> button(new Button(1, 1, 12, 1, "ITEM", KindText));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    EXPECT_EQ(button->Edit(), c.result);
    // No key may be left over. In the last case this shows that the five ignored characters were
    // really read before Enter ended the edit.
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
    // Edit removes its own highlight before it returns, so the caller need not call Deselect.
    EXPECT_FALSE(button->Selected);
    EXPECT_EQ(session.AttrAt(1, 1), kPanelColours);
  }
  session.backend.Press(scan::kUnknown);  // a sequence the terminal decoder did not know
  EXPECT_EQ(button->Edit(), KeyOther);
}

// DrawMarked left-aligns the caption and stores the colours it picks in the label: mark 1 gives
// red on black, mark 0 green on black. A later Draw uses the stored colours but centres the
// caption again.
TEST_F(ObjectsTest, DrawMarkedColoursStayInTheLabel) {
  std::unique_ptr<Label> label(new Label(5, 8, 8, 1, "DIST"));
  label->DrawMarked(1);
  EXPECT_EQ(session.Row(8, 5, 12), "DIST    ");
  EXPECT_EQ(session.AttrAt(5, 8), Attr(4, 0));
  EXPECT_EQ(session.AttrAt(12, 8), Attr(4, 0));
  EXPECT_FALSE(session.console.CursorVisible());

  label->Draw();  // centred now, but still red on black
  EXPECT_EQ(session.Row(8, 5, 12), "  DIST  ");
  EXPECT_EQ(session.AttrAt(7, 8), Attr(4, 0));

  label->DrawMarked(0);
  EXPECT_EQ(session.AttrAt(5, 8), Attr(2, 0));

  // Setting the fields paints nothing by itself; the next draw picks them up. Attr(14, 3) is 14 +
  // 48 = 62.
  label->Fg = 14;
  label->Bg = 3;
  label->DrawMarked(5);  // any other mark keeps the label's colours
  EXPECT_EQ(session.Row(8, 5, 12), "DIST    ");
  EXPECT_EQ(session.AttrAt(5, 8), Attr(14, 3));
  EXPECT_EQ(label->Fg, 14);
  EXPECT_EQ(label->Bg, 3);
}

// The old rectangle has to be blanked while X and Y still hold the old position. With width 5 and
// height 2 it spans columns 3 to 7 and rows 3 to 4.
TEST_F(ObjectsTest, MoveToLeavesABlackRectangleAndDrawsAtTheNewPlace) {
  std::unique_ptr<Panel> panel(new Panel(3, 3, 5, 2, "AB"));
  panel->Draw();
  panel->MoveTo(20, 10);
  EXPECT_TRUE(BlankRectangle(3, 3, 7, 4, kNormal));
  EXPECT_EQ(panel->X, 20);
  EXPECT_EQ(panel->Y, 10);
  EXPECT_EQ(session.Row(10, 20, 24), " AB  ");
  // The bottom right corner of the moved panel: 20 + 5 - 1 = 24 and 10 + 2 - 1 = 11.
  EXPECT_EQ(session.AttrAt(24, 11), kPanelColours);
}

TEST_F(ObjectsTest, DestroyingAnObjectBlanksItsRectangle) {
  PaintPattern();
  // A raw pointer, so that the delete can come before the assertions and its effect on the screen
  // can be seen.
  Field* field = new Field(40, 20, 6, 2, "99", KindDigits);
  field->Draw();
  delete field;
  EXPECT_TRUE(BlankRectangle(40, 20, 45, 21, kNormal));
  // The pattern runs through the alphabet cell by cell. Column 39 of row 20 is cell 19 * 80 + 38 =
  // 1558 counted from 0, and 1558 % 26 = 24 gives 'Y'.
  EXPECT_EQ(session.CharAt(39, 20), 'A' + (19 * 80 + 38) % 26);  // only the rectangle
}

// The array has a fixed size, so the count handed to PickList, not the empty texts, decides how
// many items exist.
std::array<Text<kItemTextLength>, kPickListItems> ItemTexts() {
  return {"  550", "  660", "  770", "", "", ""};
}

TEST_F(ObjectsTest, PickListDrawsAFramedBoxWithItsItemsInOneColumn) {
  PaintPattern();
  std::unique_ptr<PickList> list(new PickList(30, 8, 16, 7, 3, ItemTexts(), "DIST"));
  ASSERT_EQ(list->Count, 3);
  // Items start two columns and two rows inside the box, one per row. The third is at 30 + 2 = 32
  // and 8 + 2 + 2 = 12, and its width is 16 - 4 = 12.
  EXPECT_EQ(list->Items[2]->X, 32);
  EXPECT_EQ(list->Items[2]->Y, 12);
  EXPECT_EQ(list->Items[2]->Width, 12);
  EXPECT_EQ(list->Items[2]->Kind, KindText);
  EXPECT_EQ(list->Items[3], nullptr);

  list->Draw();
  EXPECT_EQ(session.Row(8, 30, 45), "\xDA\xC4\xC4\xC4\xC4\xC4" "DIST" "\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(session.Row(14, 30, 30), "\xC0");
  EXPECT_EQ(session.AttrAt(31, 9), kPanelColours);

  Keys({'x', -scan::kF1});  // read once the items are up, then the script runs out
  // Run erases its items when it returns, so the test makes it stop halfway: both keys are
  // ignored, the next read finds the script empty and throws, and the items are still on screen to
  // be checked.
  EXPECT_THROW(list->Run(), platform::KeyScriptExhausted);
  EXPECT_EQ(session.Row(10, 32, 43), "  550       ");
  EXPECT_EQ(session.Row(12, 32, 43), "  770       ");
  EXPECT_EQ(session.AttrAt(32, 10), kHighlight);  // item 1 is the one being chosen
  EXPECT_EQ(session.AttrAt(32, 11), kPanelColours);
}

// Items are numbered from 1. With three items, Up from 1 goes to 3 and Down from 3 goes to 1.
// Other keys, extended or plain, leave the selection alone and do not end the run.
TEST_F(ObjectsTest, PickListRunWrapsAtBothEndsAndReturnsTheItemChosenWithEnter) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int item;
  };
  const Case cases[] = {
      {"Enter on the first item", {13}, 1},
      {"Down", {-scan::kDown, 13}, 2},
      {"Up on item 1 selects the last", {-scan::kUp, 13}, 3},
      {"Down on the last selects item 1", {-scan::kDown, -scan::kDown, -scan::kDown, 13}, 1},
      {"Up twice", {-scan::kUp, -scan::kUp, 13}, 2},
      {"Left, Right, Home, End and function keys keep the selection",
       {-scan::kDown, -scan::kLeft, -scan::kRight, -scan::kHome, -scan::kEnd, -scan::kF10,
        -scan::kPgUp, 13},
       2},
      {"letters and digits are ignored", {'a', '7', -scan::kDown, 'z', 13}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    // Taken before the list exists, so it holds what was under the box and is what Erase must
    // bring back.
    const auto before = Screen();
    std::unique_ptr<PickList> list(new PickList(30, 8, 16, 7, 3, ItemTexts(), "DIST"));
    list->Draw();
    Keys(c.keys);
    EXPECT_EQ(list->Run(), c.item);
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
    // After Run the items are blank in the normal colours inside the frame; the pattern under the
    // box returns only with Erase.
    EXPECT_TRUE(BlankRectangle(32, 10, 43, 12, kNormal));  // the items are erased
    list->Erase();
    EXPECT_EQ(Screen(), before);
  }
}

// Erase puts the saved screen back but keeps the copy, because the destructor writes it once more.
// Anything drawn between Erase and the delete is therefore overwritten.
TEST_F(ObjectsTest, ADestroyedPickListRestoresTheSavedScreenASecondTime) {
  PaintPattern();
  const auto before = Screen();
  PickList* list = new PickList(30, 8, 16, 7, 2, ItemTexts(), "DIST");
  list->Draw();
  Keys({-scan::kDown, 13});
  EXPECT_EQ(list->Run(), 2);
  list->Erase();
  EXPECT_EQ(Screen(), before);

  NormalScreen();  // whatever is on screen now, destroying the list brings the saved one back
  delete list;
  EXPECT_EQ(Screen(), before);
}

// No keys are scripted, so a read would throw as it does above. The result 0 cannot be mistaken
// for an item, since those are numbered from 1.
TEST_F(ObjectsTest, APickListWithoutItemsRunsWithoutReadingAKey) {
  PaintPattern();
  const auto before = Screen();
  PickList* list = new PickList(30, 8, 16, 7, 0, ItemTexts(), "DIST");
  list->Draw();
  EXPECT_EQ(list->Run(), 0);
  delete list;
  EXPECT_EQ(Screen(), before);

  // More than six items cannot be held: the count stops at six.
  std::unique_ptr<PickList> full(new PickList(30, 8, 16, 10, 9, ItemTexts(), "DIST"));
  // Nine items are asked for, but the array handed in has room for six texts.
  EXPECT_EQ(full->Count, kPickListItems);
  EXPECT_NE(full->Items[5], nullptr);
}

TEST_F(ObjectsTest, StatusLineLayouts) {
  struct Piece {
    int column;
    std::string text;
    bool key_name;
  };
  struct Case {
    int mode;
    std::vector<Piece> pieces;
  };
  // Columns count from 1. Modes 99 and 0 expect the same pieces, which is the layout for a mode
  // without one of its own.
  const Case cases[] = {
      {3, {{30, "Hit", false}, {34, "ENTER", true}, {40, "to continue...", false}}},
      {4,
       {{2, "Use ", false},
        {6, " \x18 \x19 ", true},
        {11, " keys to choose", false},
        {50, "ENTER", true},
        {56, " to select ", false}}},
      {99, {{5, "F1", true}, {8, ": Help", false}, {64, "F10", true}, {68, ": Accept ", false}}},
      {0, {{5, "F1", true}, {8, ": Help", false}, {64, "F10", true}, {68, ": Accept ", false}}},
  };
  StatusLine* status = new StatusLine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A small window, other colours and a hidden cursor are set before each Show. The bottom row
    // must come out right in spite of them, and the checks below expect the full window, the
    // normal colours and a visible cursor afterwards.
    Window(10, 5, 20, 8);
    SetColors(15, 4);
    HideCursor();
    status->Show(static_cast<std::uint8_t>(c.mode));

    std::string row(80, ' ');
    std::vector<std::uint8_t> attributes(80, Attr(15, 2));  // blanks take the clearing colours
    for (const Piece& piece : c.pieces) {
      for (std::size_t i = 0; i < piece.text.size(); ++i) {
        row[piece.column - 1 + i] = piece.text[i];
        // Key names are white on green, 15 + 32 = 47, the same attribute as the cleared blanks.
        // Other text is black on green, 32.
        attributes[piece.column - 1 + i] = piece.key_name ? Attr(15, 2) : Attr(0, 2);
      }
    }
    EXPECT_EQ(session.Row(25), row);
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(session.AttrAt(column, 25), attributes[column - 1]) << "column " << column;
    }
    EXPECT_EQ(session.AttrAt(1, 24), kNormal);  // only the bottom row
    EXPECT_TRUE(session.console.CursorVisible());
    const platform::Window& window = session.console.ActiveWindow();
    EXPECT_EQ(window.x1, 1);
    EXPECT_EQ(window.y1, 1);
    EXPECT_EQ(window.x2, 80);
    EXPECT_EQ(window.y2, 25);
    EXPECT_EQ(session.console.TextAttr(), kNormal);
  }
  const auto before = Screen();
  delete status;
  // Unlike the objects above, a status line leaves its row on screen when it is destroyed.
  EXPECT_EQ(Screen(), before);
}

// A table that still owns its objects when the process ends destroys them after every run:
// with no console to blank, they only go.
TEST(ObjectsOutsideARun, AnObjectDestroyedWithNoPlatformInstalledDrawsNothing) {
  // A plain TEST has no fixture and so no session of its own. The assertion stops the test if an
  // earlier one left a platform installed, since the destructors would then have a console to draw
  // on.
  ASSERT_FALSE(platform::Installed());
  auto list = std::make_unique<PickList>(1, 1, 17, 10, 1,
                                         std::array<Text<kItemTextLength>, kPickListItems>{"A"},
                                         " X ");
  auto field = std::make_unique<Field>(1, 1, 5, 1, "abc", KindText);
  // Destroyed here explicitly, so both destructors have run before the last check. Getting past
  // them without a crash or an exception is the point of the test.
  list.reset();
  field.reset();
  EXPECT_FALSE(platform::Installed());
}

}  // namespace
