// The command lines of the three real programs: what each option prints, on which stream, and
// the exit status; and the programs that need a terminal started without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "support/captured_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunCaptured;

// Turns the short name used in the case tables into the path of the built executable. Whatever is
// not "handicapper" or "recordbook" falls through to mkdata, so a new program needs its own branch
// here; otherwise its cases would start mkdata.
std::string Program(const std::string& name) {
  if (name == "handicapper") return HANDICAPPER_PATH;
  if (name == "recordbook") return RECORDBOOK_PATH;
  return std::string(BUILD_TOP) + "/tools/mkdata";
}

// Picks which captured stream a case compares with its expected text; the same value tells the
// test which stream must be empty.
enum class Stream { kOut, kErr };

// The command line as it would be typed.
std::string LineOf(const std::string& program, const std::vector<std::string>& arguments) {
  // Arguments are joined by single spaces without quoting, which is enough for the failure trace.
  // The program itself is given the vector, so an argument holding a space still arrives whole.
  std::string line = program;
  for (const std::string& argument : arguments) line += " " + argument;
  return line;
}

// Every case runs the real executable in one shared temporary directory. The directory is checked
// once, after the loop, so a stray file left by any of the cases fails the test.
TEST(CommandLine, EachOptionOfEachProgram) {
  // Starts with a space and ends with a newline, so that "handicapper" + version is the complete
  // first line. A version with extra text after it would not match.
  const std::string version = std::string(" ") + ProgramVersion() + "\n";
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    Stream stream;      // where the text goes; the other stream stays empty
    std::string first;  // the first line of what is written
    std::string usage;  // a line the text must also hold; after an error, the second and last
  };
  // Successful cases may leave `usage` empty, since an empty string is found in any text. Cases
  // with status 2 need it filled, because there it is part of an exact comparison. The usage line
  // also shows which parser answered: an error inside predict points to 'handicapper predict
  // --help', one before any subcommand to 'handicapper --help'.
  const Case cases[] = {
      {"handicapper", {"--help"}, 0, Stream::kOut, "Greyhound race handicapper", "Usage: handicapper [OPTIONS]"},
      {"handicapper", {"-h"}, 0, Stream::kOut, "Greyhound race handicapper", "--dir DIR"},
      {"handicapper", {"--version"}, 0, Stream::kOut, "handicapper" + version, ""},
      {"handicapper", {"-V"}, 0, Stream::kOut, "handicapper" + version, ""},
      {"handicapper", {"--bogus"}, 2, Stream::kErr, "handicapper: The following argument was not expected: --bogus", "Try 'handicapper --help'."},
      {"handicapper", {"extra"}, 2, Stream::kErr, "handicapper: The following argument was not expected: extra", "Try 'handicapper --help'."},
      {"handicapper", {"--dir"}, 2, Stream::kErr, "handicapper: --dir: 1 required DIR missing", "Try 'handicapper --help'."},
      {"handicapper", {"--dir", "a", "b"}, 2, Stream::kErr, "handicapper: The following argument was not expected: b", "Try 'handicapper --help'."},
      // The subcommands are on the same parser: listed in the help, each with its own usage.
      {"handicapper", {"--help"}, 0, Stream::kOut, "Greyhound race handicapper", "Subcommands:\n  predict "},
      {"handicapper", {"predict", "--help"}, 0, Stream::kOut, "The picks of every race of the card", "Usage: handicapper predict [OPTIONS] CARD"},
      {"handicapper", {"backtest", "-h"}, 0, Stream::kOut, "How the picks did", "Usage: handicapper backtest [OPTIONS] [CARD] [RESULTS]"},
      {"handicapper", {"export", "--help"}, 0, Stream::kOut, "The dog database as a card", "--dir DIR"},
      {"handicapper", {"predict"}, 2, Stream::kErr, "handicapper: CARD is required", "Try 'handicapper predict --help'."},
      {"handicapper", {"backtest", "card.csv"}, 2, Stream::kErr, "handicapper: backtest: give CARD and RESULTS both, or neither for the data directory's own RACES.CSV and RESULTS.CSV", "Try 'handicapper backtest --help'."},
      {"handicapper", {"import", "a.csv", "--frobnicate"}, 2, Stream::kErr, "handicapper: The following argument was not expected: --frobnicate", "Try 'handicapper import --help'."},
      {"handicapper", {"export", "a", "b"}, 2, Stream::kErr, "handicapper: The following argument was not expected: b", "Try 'handicapper export --help'."},
      {"handicapper", {"predict", "a.csv", "--version"}, 2, Stream::kErr, "handicapper: The following argument was not expected: --version", "Try 'handicapper predict --help'."},
      {"handicapper", {"predict", "--dir"}, 2, Stream::kErr, "handicapper: --dir: 1 required DIR missing", "Try 'handicapper predict --help'."},
      {"handicapper", {"pridict", "a.csv"}, 2, Stream::kErr, "handicapper: The following arguments were not expected: a.csv pridict", "Try 'handicapper --help'."},
      {"recordbook", {"--help"}, 0, Stream::kOut, "Track record editor", "Usage: recordbook [OPTIONS]"},
      {"recordbook", {"-V"}, 0, Stream::kOut, "recordbook" + version, ""},
      {"recordbook", {"-x"}, 2, Stream::kErr, "recordbook: The following argument was not expected: -x", "Try 'recordbook --help'."},
      {"mkdata", {"--help"}, 0, Stream::kOut, "Lays out a data directory", "Usage: mkdata [OPTIONS] DIRECTORY"},
      {"mkdata", {"-h"}, 0, Stream::kOut, "Lays out a data directory", "DIRECTORY"},
      {"mkdata", {"--version"}, 0, Stream::kOut, "mkdata" + version, ""},
      {"mkdata", {}, 2, Stream::kErr, "mkdata: DIRECTORY is required", "Try 'mkdata --help'."},
      {"mkdata", {"--dir", "x"}, 2, Stream::kErr, "mkdata: The following argument was not expected: --dir", "Try 'mkdata --help'."},
      {"mkdata", {"-q"}, 2, Stream::kErr, "mkdata: The following argument was not expected: -q", "Try 'mkdata --help'."},
      {"mkdata", {"one", "two"}, 2, Stream::kErr, "mkdata: The following argument was not expected: two", "Try 'mkdata --help'."},
  };
  // Handed to each run as its working directory, so a relative name wrongly taken for a directory,
  // such as "x" after mkdata's refused --dir, would show up here.
  testing_support::TempDir where;
  for (const Case& c : cases) {
    SCOPED_TRACE(LineOf(c.program, c.arguments));
    const auto run = RunCaptured(Program(c.program), c.arguments, {}, where.path().string());
    EXPECT_EQ(run.exit_status, c.status);
    // A reference into `run`, which lives until the end of the iteration.
    const std::string& text = c.stream == Stream::kOut ? run.out : run.err;
    EXPECT_EQ(c.stream == Stream::kOut ? run.err : run.out, "");
    // Errors are compared whole, help and version only in part. For mkdata with no arguments the
    // full text must be "mkdata: DIRECTORY is required", a newline, "Try 'mkdata --help'." and a
    // newline, with nothing before or after.
    if (c.status == 2) {
      // What is wrong, and where the usage is.
      EXPECT_EQ(text, c.first + "\n" + c.usage + "\n");
    } else {
      // Output shorter than the expected line is no special case: substr clamps the length, so the
      // comparison fails with the short text shown instead of throwing.
      EXPECT_EQ(text.substr(0, c.first.size()), c.first);
      EXPECT_NE(text.find(c.usage), std::string::npos) << text;
    }
    // Captured output has to be plain text: an escape character would mean that colour or cursor
    // sequences were sent to something that is not a terminal.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
  }
  // No option ever became a directory.
  EXPECT_TRUE(std::filesystem::is_empty(where.path()));
}

// The names are relative, so the test also relies on mkdata resolving them against the working
// directory it is started in.
TEST(CommandLine, MkdataLaysOutTheDirectoryItIsGivenAndADashedOneAfterTwoDashes) {
  testing_support::TempDir where;
  for (const char* name : {"data", "-odd"}) {
    SCOPED_TRACE(name);
    // A bare "-odd" would be read as an option and refused, as -q is in the table above. After
    // "--" the parser takes what follows as positional, so the arguments become {"--", "-odd"},
    // while "data" goes alone.
    const std::vector<std::string> arguments =
        name[0] == '-' ? std::vector<std::string>{"--", name} : std::vector<std::string>{name};
    const auto run = RunCaptured(Program("mkdata"), arguments, {}, where.path().string());
    EXPECT_EQ(run.exit_status, 0);
    // One file of the layout stands for the whole; its place under `name` shows that "--" was not
    // itself taken as the directory.
    EXPECT_TRUE(std::filesystem::exists(where.path() / name / "TKREC.DAT"));
  }
}

// Started without a terminal, the interactive programs say so in one line and end with 1,
// having written nothing else anywhere.
TEST(CommandLine, WithoutATerminalOneLineAndStatus1) {
  // An environment entry is either NAME=value, which sets the variable, or a bare NAME, which
  // removes it for the run.
  struct Case {
    const char* why;
    std::vector<std::string> environment;
  };
  // The first case supplies a usable TERM, so there the captured streams alone have to bring about
  // the refusal.
  const Case cases[] = {
      {"standard input and output not a terminal", {"TERM=xterm-256color"}},
      {"TERM unset", {"TERM"}},
      {"TERM=dumb", {"TERM=dumb"}},
  };
  testing_support::TempDir where;
  for (const char* program : {"handicapper", "recordbook"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.why);
      const auto run = RunCaptured(Program(program), {}, c.environment, where.path().string());
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.out, "");
      // Compared whole, including the one final newline, so a second line or a leftover screen
      // sequence on this stream fails too.
      EXPECT_EQ(run.err, std::string(program) +
                             ": needs a terminal (standard input and output must be one, and "
                             "TERM set and not \"dumb\")\n");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(where.path()));
}

std::string ExampleCard() { return std::string(SOURCE_TOP) + "/tests/cards/fixtures/example_card.csv"; }

// A command line that fails with one line on standard error, "PROGRAM: " and `error`.
struct ErrorCase {
  // Used twice: to find the executable through Program, and as the prefix of the expected message.
  const char* program;
  std::vector<std::string> arguments;
  // Holds its own final newline, because the test adds only the prefix and then compares the whole
  // stream.
  std::string error;
};

// A data directory laid out by mkdata.
std::string LaidOut(const std::filesystem::path& path) {
  // A failed expectation in this helper does not stop the calling test. If mkdata made no
  // directory at all, the canonical call below throws and ends the test there.
  EXPECT_EQ(RunCaptured(Program("mkdata"), {path.string()}).exit_status, 0);
  // The result is absolute and free of symbolic links, so the same spelling can be passed to --dir
  // and expected back in messages. It needs the directory to exist, hence the order after mkdata.
  return std::filesystem::canonical(path).string();
}

// Output that is lost (a full disk) is a failure of every command, said in one line.
TEST(CommandLine, AnOutputThatCannotBeWrittenIsOneLineAndStatus1) {
  testing_support::TempDir where;
  // A complete data directory, so that the commands below get as far as writing and fail for that
  // reason, not for want of a file.
  const std::string data = LaidOut(where.path() / "data");
  const std::string results = (where.path() / "results.csv").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before any program reads it.
  std::ofstream(results) << "race,first,second,third\nSO 5,1,2,3\n";
  const std::string simulated = (where.path() / "simulated").string();
  const std::string standard_output = "standard output: cannot be written\n";
  // Most rows lose standard output. The export to /dev/full names its output file instead, so its
  // message must carry that path and not "standard output".
  const ErrorCase cases[] = {
      {"handicapper", {"--help"}, standard_output},
      {"handicapper", {"-V"}, standard_output},
      {"handicapper", {"predict", "--help"}, standard_output},
      {"handicapper", {"predict", ExampleCard(), "--dir", data}, standard_output},
      {"handicapper", {"predict", ExampleCard(), "--json", "--dir", data}, standard_output},
      {"handicapper", {"backtest", ExampleCard(), results, "--dir", data}, standard_output},
      {"handicapper", {"import", ExampleCard(), "--dir", data}, standard_output},
      {"handicapper", {"export", "--dir", data}, standard_output},
      {"handicapper", {"export", "/dev/full", "--dir", data}, "/dev/full: cannot be written\n"},
      {"handicapper", {"simulate", "--races", "2", "--out", simulated}, standard_output},
      {"recordbook", {"--help"}, standard_output},
      {"mkdata", {"--version"}, standard_output},
      {"mkdata", {(where.path() / "more").string()}, standard_output},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(LineOf(c.program, c.arguments));
    // /dev/full is a Linux device on which every write fails as if the disk were full. Short
    // output may sit in a buffer until it is flushed, so a program passes only if it also notices
    // a failure at that late point.
    const auto run = testing_support::RunCapturedOn(std::nullopt, Program(c.program), c.arguments,
                                                    {}, "", "/dev/full");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, std::string(c.program) + ": " + c.error);
  }
}

// A data directory that is not there, or not a directory, a data file missing from it and a
// card that cannot be opened: each named in one line, and status 1.
TEST(CommandLine, WhatIsMissingIsNamedWithWhereItWasLookedFor) {
  testing_support::TempDir where;
  // Only the name is made, never the directory; the last check of the test confirms that no
  // program created it while reporting it missing.
  const std::string missing = (where.path() / "nonexistent").string();
  const std::string file = (where.path() / "afile").string();
  std::ofstream(file) << "not a directory\n";
  const std::string data = LaidOut(where.path() / "data");
  // Leaves an otherwise complete directory, so the message has to be about this one file and not
  // about the directory.
  std::filesystem::remove(std::filesystem::path(data) / "TKREC.DAT");
  const std::string no_card = (where.path() / "nofile.csv").string();
  // The path appears twice, once as what was looked for and once inside the mkdata command that
  // would create it.
  const std::string not_there =
      "the data directory " + missing + " does not exist; lay one out with: mkdata " + missing + "\n";
  const std::string not_a_directory = "the data directory " + file + " is not a directory\n";
  // --dir is given both before and after the subcommand, and must work in either place. The last
  // row uses the directory that lacks TKREC.DAT yet expects the complaint about the card, which
  // fixes the order: the card is opened before the missing file is reported.
  const ErrorCase cases[] = {
      {"handicapper", {"--dir", missing}, not_there},
      {"handicapper", {"--dir", file}, not_a_directory},
      {"recordbook", {"--dir", missing}, not_there},
      {"recordbook", {"--dir", file}, not_a_directory},
      {"handicapper", {"predict", ExampleCard(), "--dir", missing}, not_there},
      {"handicapper", {"--dir", file, "import", ExampleCard()}, not_a_directory},
      {"handicapper", {"predict", ExampleCard(), "--dir", data},
       "TKREC.DAT is missing in " + data + "; lay out a data directory with: mkdata " + data + "\n"},
      {"handicapper", {"predict", no_card, "--dir", data},
       no_card + ": cannot open: No such file or directory\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(LineOf(c.program, c.arguments));
    const auto run = RunCaptured(Program(c.program), c.arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.program) + ": " + c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace

namespace {

// A program's subcommands come as a table: the parser fills the variables of the one given
// and says which it was; a number takes digits only, and those within its range where it has one.
TEST(CommandLine, ASubcommandTableFillsItsVariables) {
  // The table below stores the addresses of these variables, so they must outlive it, and every
  // parse in the loop writes to the same ones.
  std::string out_dir;
  std::uint64_t races = 0;
  bool quiet = false;
  // The position in this table is the number the parser reports: first is 0, count is 1, few is 2.
  // "count" turns takes_dir off, which is why --dir is refused there but accepted after "first".
  // The last two values of "few" bound its number, and 100 itself is still accepted.
  const Subcommand table[] = {
      {"first", "The first", {{"--quiet", "Say less", &quiet}}},
      {"count",
       "Counts",
       {{"--races", "How many", &races, /*required=*/true, "N"},
        {"--out", "Where", &out_dir, /*required=*/true, "DIR"}},
       /*takes_dir=*/false},
      {"few", "Counts a few", {{"--races", "How many", &races, /*required=*/true, "N", 1, 100}}},
  };
  struct Case {
    std::vector<const char*> arguments;
    // Empty means the command line was accepted and the program should carry on; a value is the
    // status to exit with.
    std::optional<int> status;
    std::optional<std::size_t> subcommand;
    // What the variable holds after the parse, also after an error. A refused number leaves 0, but
    // with "--races 1 ... --dir d" the number is already stored when the leftover arguments are
    // refused, so 1 is expected.
    std::uint64_t races;
    std::string error;  // the first line on the error stream
  };
  // 18446744073709551615 is the largest 64-bit unsigned value and must pass; the twenty nines are
  // beyond it and must be refused, not wrapped. "-3" follows an option that takes a value, so it
  // is reported as a bad number and not as an unknown option.
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, 0, ""},
      {{"first", "--quiet", "--dir", "d"}, std::nullopt, 0, 0, ""},
      {{"count", "--races", "12", "--out", "o"}, std::nullopt, 1, 12, ""},
      {{"count", "--out", "o"}, 2, 1, 0, "handicapper: --races is required"},
      {{"count", "--races", "x", "--out", "o"}, 2, 1, 0, "handicapper: --races: takes digits only, not x"},
      {{"count", "--races", "-3", "--out", "o"}, 2, 1, 0, "handicapper: --races: takes digits only, not -3"},
      {{"count", "--races", "18446744073709551615", "--out", "o"}, std::nullopt, 1, 18446744073709551615u, ""},
      {{"count", "--races", "99999999999999999999", "--out", "o"}, 2, 1, 0, "handicapper: --races: 99999999999999999999 is too large"},
      {{"count", "--races", "1", "--out", "o", "--dir", "d"}, 2, 1, 1, "handicapper: The following arguments were not expected: d --dir"},
      {{"few", "--races", "100"}, std::nullopt, 2, 100, ""},
      {{"few", "--races", "0"}, 2, 2, 0, "handicapper: --races: Value 0 not in range 1 to 100"},
      {{"few", "--races", "101"}, 2, 2, 0, "handicapper: --races: Value 101 not in range 1 to 100"},
  };
  for (const Case& c : cases) {
    // As in main, the first element is the program's name, and the count passed to the parser
    // includes it. The vector has no null pointer at its end, so the count alone marks where the
    // arguments stop.
    std::vector<const char*> argv = {"handicapper"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string trace;
    for (const char* a : argv) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    // The variable is shared by all cases: without the reset, the 12 stored by the third case
    // would still be there in the fourth, which expects 0.
    races = 0;
    std::ostringstream out, err;
    const CommandLine line = ParseCommandLine(ProgramName::kHandicapper,
                                              static_cast<int>(argv.size()), argv.data(), out,
                                              err, table);
    EXPECT_EQ(line.exit_status, c.status);
    // The subcommand is compared only for accepted command lines; in rows with a status its value
    // serves as a note of which subcommand was meant.
    if (!c.status) {
      EXPECT_EQ(line.subcommand, c.subcommand);
    }
    EXPECT_EQ(races, c.races);
    // Cuts the error text to its first line, then to the expected length, so this is a prefix
    // check. Without a newline, find gives npos and the whole text is kept.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')).substr(0, c.error.size()), c.error);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
