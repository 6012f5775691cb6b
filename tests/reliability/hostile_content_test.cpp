// Data files holding terminal control bytes, shown by the real handicapper under a
// pseudo-terminal: a dog whose stored texts are recalled, and a menu background holding every
// byte value. Every byte reaches the screen as its code page 437 picture (NUL as a blank) and
// none reaches the terminal as a control byte, so a data file cannot command the terminal:
// clear it, leave the alternate screen, set a title or ask it for a reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "data_layout/data_layout.h"
#include "base/cp437.h"
#include "platform/key_decoder.h"
#include "shell/run_handicapper.h"
#include "support/handicapper_session.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using namespace std::string_literals;
using testing_support::KeyScript;
using testing_support::PtyRun;
using testing_support::Terminal;

// A stored text and what its cells must show.
struct HostileText {
  const char* what;
  std::size_t at;  // its length byte in the dog's 565-byte record
  std::string bytes;
  std::u32string glyphs;
};

// ALPHA ARROW's record, as DOGINFO.DAT stores it: the name at 0, the sire at 41, the dam at 59,
// the comment of its most recent line at 475. Hex escapes are split where a hex digit follows.
const HostileText kName{"name", 0, "\x1b[2J\x07\x7f\x00\x9b\x1b[?1049l\r"s,
                        U"\u2190[2J\u2022\u2302 \u00a2\u2190[?1049l\u266a"};
const HostileText kSire{"sire", 41, "\x9b" "31m\b\b\x1b]0;x\x07\x0e\x0f\x1b" "c\n"s,
                        U"\u00a231m\u25d8\u25d8\u2190]0;x\u2022\u266b\u263c\u2190c\u25d9"};
const HostileText kDam{"dam", 59, "\x1bPq\x1b\\\x05\x06\x11\x13\x1a\x1c\x7f\x00\xff" "END"s,
                       U"\u2190Pq\u2190\\\u2663\u2660\u25c4\u203c\u2192\u221f\u2302  END"};
const HostileText kComment{"comment", 475, "\x1b[6n\x1b[c\x07\x00\x9b\x7fZ"s,
                           U"\u2190[6n\u2190[c\u2022 \u00a2\u2302Z"};

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample race typed and saved by the program itself, then ALPHA ARROW's texts (record 0,
// still found under its name in the index) replaced with control bytes.
void SaveHostileDog(testing_support::DataDirectorySession& run) {
  KeyScript keys = testing_support::EnterNewRaceKeys(testing_support::SampleRace());
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Save Data
  keys.Press(scan::kLeft).Enter().Type("y").Enter();               // Exit
  keys.To(run.keys());
  ASSERT_EQ(RunHandicapper(run.session.machine), 0);
  std::string info = FileBytes(run.File("DOGINFO.DAT"));
  ASSERT_EQ(info.size(), 3u * 565u);
  for (const HostileText* text : {&kName, &kSire, &kDam, &kComment}) {
    ASSERT_EQ(text->bytes.size(), text->glyphs.size()) << text->what;
    info[text->at] = static_cast<char>(text->bytes.size());
    info.replace(text->at + 1, text->bytes.size(), text->bytes);
  }
  std::ofstream(run.File("DOGINFO.DAT"), std::ios::binary | std::ios::trunc) << info;
}

// The text's first and last glyph where they belong: it has been drawn there.
bool InPlace(const Terminal& t, const HostileText& text, int column, int row) {
  return t.Glyph(column, row) == text.glyphs.front() &&
         t.Glyph(column + static_cast<int>(text.glyphs.size()) - 1, row) == text.glyphs.back();
}

void ExpectGlyphs(const Terminal& t, const HostileText& text, int column, int row) {
  SCOPED_TRACE(text.what);
  for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
    const int at = column + static_cast<int>(i);
    EXPECT_EQ(static_cast<std::uint32_t>(t.Glyph(at, row)),
              static_cast<std::uint32_t>(text.glyphs[i]))
        << "byte " << i << " at column " << at << ", row " << row;
  }
}

void ExpectNothingUnknown(const Terminal& t) {
  EXPECT_TRUE(t.unknown().empty()) << "first not understood: " << t.unknown().front();
  EXPECT_TRUE(t.alternate_screen());
  EXPECT_EQ(t.bells(), 0);
}

TEST(HostileContent, ControlBytesInADogsTextsAreDrawnAsTheirPictures) {
  testing_support::DataDirectorySession data;
  SaveHostileDog(data);
  if (HasFatalFailure()) return;

  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.dir.path().string()});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows(" Exit "); }));

  // The dog screen: the first row recalled by name fills its ten boxes from the record.
  const testing_support::TypedRace race = testing_support::SampleRace();
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race)).Type("ALPHA ARROW").Enter();
  run.Send(keys.Xterm());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return InPlace(t, kName, 1, 7); }))
      << "the recalled name never showed";
  run.ReadUntil([](const Terminal& t) { return InPlace(t, kDam, 60, 7); });
  EXPECT_TRUE(run.terminal().Shows(" DOGS "));
  ExpectGlyphs(run.terminal(), kName, 1, 7);
  ExpectGlyphs(run.terminal(), kSire, 42, 7);
  ExpectGlyphs(run.terminal(), kDam, 60, 7);
  ExpectNothingUnknown(run.terminal());

  // The first past-performance page: the name in its title, the comment in line 1.
  KeyScript rest;
  rest.Press(scan::kDown).Press(scan::kLeft).Press(scan::kLeft).Type("BRAVO BELLE").Enter();
  rest.Press(scan::kDown).Press(scan::kLeft).Press(scan::kLeft).Type("CHARLIE CHASE").Enter();
  rest.Press(scan::kF10);
  run.Send(rest.Xterm());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return InPlace(t, kName, 31, 5) && InPlace(t, kComment, 67, 12);
  })) << "the past-performance page never showed the dog";
  ExpectGlyphs(run.terminal(), kName, 31, 5);
  ExpectGlyphs(run.terminal(), kComment, 67, 12);
  ExpectNothingUnknown(run.terminal());

  // The summary: the name at column 5 of the first dog's row.
  run.Send(KeyScript().Press(scan::kCtrlF10).Xterm());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return InPlace(t, kName, 5, 3); }))
      << "the summary never showed the dog";
  ExpectGlyphs(run.terminal(), kName, 5, 3);
  ExpectNothingUnknown(run.terminal());

  // Through the menu's Exit, not saving.
  run.Send(KeyScript().Enter().Press(scan::kLeft).Enter().Type("y").Type("n").Enter().Xterm());
  int status = -1;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(run.ErrorOutput(), "");
  EXPECT_TRUE(run.terminal().unknown().empty()) << run.terminal().unknown().front();
  EXPECT_FALSE(run.terminal().alternate_screen());
  EXPECT_TRUE(testing_support::SameSettings(run.settings(), run.initial_settings()));
}

// Rows 5..8 of the menu's background hold the bytes 0..255 in order, 64 to a row from column 9,
// light grey on black.
TEST(HostileContent, EveryByteOfAScreenImageIsDrawnAsItsPicture) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  std::string image = FileBytes(data.path() / "MENUSCRN.DAT");
  ASSERT_EQ(image.size(), 4000u);
  const auto cell_of = [](int byte) { return std::pair{9 + byte % 64, 5 + byte / 64}; };
  for (int byte = 0; byte < 256; ++byte) {
    const auto [column, row] = cell_of(byte);
    const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    image[at] = static_cast<char>(byte);
    image[at + 1] = 0x07;
  }
  std::ofstream(data.path() / "MENUSCRN.DAT", std::ios::binary | std::ios::trunc) << image;

  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  ASSERT_TRUE(run.started());
  const auto last = cell_of(0xFE);  // the last byte drawn as a picture
  ASSERT_TRUE(run.ReadUntil([&](const Terminal& t) {
    return t.Shows(" Exit ") && t.Glyph(last.first, last.second) == U'\u25a0';
  })) << "the menu never showed";
  const Terminal& screen = run.terminal();
  const struct {
    int byte;
    char32_t glyph;
  } pictures[] = {{0x00, U' '},      {0x07, U'\u2022'}, {0x08, U'\u25d8'}, {0x0A, U'\u25d9'},
                  {0x0D, U'\u266a'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'}, {0x9B, U'\u00a2'},
                  {0xFF, U' '}};
  for (const auto& picture : pictures) {
    const auto [column, row] = cell_of(picture.byte);
    EXPECT_EQ(static_cast<std::uint32_t>(screen.Glyph(column, row)),
              static_cast<std::uint32_t>(picture.glyph))
        << "byte " << picture.byte;
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto [column, row] = cell_of(byte);
    EXPECT_EQ(static_cast<std::uint32_t>(screen.Glyph(column, row)),
              static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte))))
        << "byte " << byte;
  }
  EXPECT_TRUE(screen.unknown().empty()) << "first not understood: " << screen.unknown().front();
  EXPECT_TRUE(screen.alternate_screen());
  EXPECT_EQ(screen.bells(), 0);

  run.Send(KeyScript().Press(scan::kLeft).Enter().Type("y").Enter().Xterm());  // Exit
  int status = -1;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(screen.unknown().empty()) << screen.unknown().front();
}

}  // namespace
