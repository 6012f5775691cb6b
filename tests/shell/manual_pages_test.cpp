// The manual pages render without a warning and say what the command lines take; the card
// files' page and docs/cards.md describe every column a card may have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cards/card_columns.h"
#include "support/captured_run.h"
#include "support/file_bytes.h"

namespace {

// Tries two fixed paths in order and never searches PATH, so a groff installed elsewhere counts as
// absent, which the caller sees as an empty string.
std::string Groff() {
  for (const char* path : {"/usr/bin/groff", "/bin/groff"}) {
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

TEST(ManualPages, RenderWithoutWarningsAndNameEveryOption) {
  const std::string groff = Groff();
  if (groff.empty()) {
    const char* ci = std::getenv("CI");
    // FAIL returns from the test, so the skip below is reached only when CI is unset or is
    // anything but exactly "true"; CI=1 still skips.
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "groff is not installed";
    GTEST_SKIP() << "groff is not installed (Debian package groff-base)";
  }
  struct Page {
    const char* name;
    // Searched for literally in the rendered text, so a phrase that groff breaks across two lines
    // is not found.
    std::vector<std::string> says;
  };
  std::vector<std::string> columns;
  for (const std::string_view column : cards::TheCardColumns().names) columns.emplace_back(column);
  const Page pages[] = {
      {"handicapper-cards.5", columns},
      {"handicapper.1",
       {"--dir DIR", "--help", "--version", "ESCDELAY", "NO_COLOR", "TERM", "LANG", "TERM=linux",
        "EXIT STATUS", "LPT1.PRN", "Ctrl+F10", "Shift+F7", "Ctrl+N, Ctrl+Y, Ctrl+D",
        "simulate --races N", "--stake-impact", "score_exact",
        "fit [CARD RESULTS]", "result RACE FIRST SECOND [THIRD]", "--replace", "--races",
        "--archive", "RACES.CSV", "RESULTS.CSV"}},
      {"recordbook.1", {"--dir DIR", "--help", "--version", "ESCDELAY", "NO_COLOR", "EXIT STATUS"}},
      {"mkdata.1", {"DIRECTORY", "--help", "--version", "EXIT STATUS"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    const std::string file = std::string(SOURCE_TOP) + "/man/" + page.name;
    // The -P argument hands -cbou to the terminal driver, turning off colour, overstruck bold and
    // underlining; otherwise backspaces or escapes inside a bold word would defeat the search.
    const auto run = testing_support::RunCaptured(
        groff, {"-man", "-Tascii", "-ww", "-P", "-cbou", file}, {"LANG=C.UTF-8"});
    EXPECT_EQ(run.exit_status, 0);
    // A warning alone need not change groff's exit status, so stderr is checked as well.
    EXPECT_EQ(run.err, "") << "warnings";
    for (const std::string& text : page.says) {
      EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
  }
}

TEST(ManualPages, TheCardsPageOfTheDocsNamesEveryColumn) {
  const std::string page = testing_support::FileBytes(std::string(SOURCE_TOP) + "/docs/cards.md");
  ASSERT_FALSE(page.empty());
  for (const std::string_view column : cards::TheCardColumns().names) {
    // The backticks force a whole-name match: `DOG` is not found inside `DOGNAME`.
    std::string quoted = "`";
    quoted.append(column).append("`");
    EXPECT_NE(page.find(quoted), std::string::npos) << column;
  }
}

}  // namespace
