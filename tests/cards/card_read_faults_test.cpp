// A card that cannot be opened or read to its end, through the file system the command is
// given: one line naming the card and why, status 1, nothing printed and no dog file changed,
// wherever in the card the reading fails (its first part, one in the middle, its last).
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;

// Fails the nth open or read of the card (any thread reads it) with `error`.
class FailingCard : public files::PosixFileSystem {
 public:
  enum class Call { kOpen, kRead };
  FailingCard(std::string card, Call call, int nth, int error)
      : card_(std::move(card)), call_(call), nth_(nth), error_(error) {}

  int Open(const std::string& path, int flags, int mode) override {
    if (path != card_) return PosixFileSystem::Open(path, flags, mode);
    if (call_ == Call::kOpen && ++seen_ == nth_) return Fail();
    card_fd_ = PosixFileSystem::Open(path, flags, mode);
    return card_fd_;
  }
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override {
    if (fd == card_fd_ && call_ == Call::kRead && ++seen_ == nth_) return Fail();
    return PosixFileSystem::PRead(fd, buffer, size, offset);
  }
  int reads() const { return seen_; }

 private:
  int Fail() {
    errno = error_;
    return -1;
  }

  std::string card_;
  Call call_;
  int nth_;
  int error_;
  std::atomic<int> card_fd_ = -1;
  std::atomic<int> seen_ = 0;
};

// Races enough for a few of the parts the card is read in.
std::string LongCard() {
  std::vector<testing_support::TypedRace> races(1500, testing_support::SampleRace());
  return testing_support::CardOf(races);
}

commands::CommandOptions OptionsFor(const CardDirectory& dir) {
  commands::CommandOptions options;
  options.dir = dir.File("").string();
  options.card = dir.File("card.csv").string();
  options.cp437_of = UnicodeToCp437;
  options.unicode_of = Cp437ToUnicode;
  return options;
}

TEST(CardReadFaults, AFailedOpenOrReadIsOneLineAndChangesNothing) {
  const CardDirectory dir;
  const std::string card = LongCard();
  ASSERT_GT(card.size(), std::size_t{700} * 1024);
  dir.Write("card.csv", card);
  const commands::CommandOptions options = OptionsFor(dir);
  // How many reads the whole card takes.
  FailingCard counting(options.card, FailingCard::Call::kRead, 0, 0);
  {
    std::ostringstream out, err;
    ASSERT_EQ(commands::RunPredict(options, counting, {out, err}), 0) << err.str();
  }
  const int reads = counting.reads();
  ASSERT_GE(reads, 3);
  struct Case {
    FailingCard::Call call;
    int nth;
    int error;
    std::string said;
  };
  const std::vector<Case> cases = {
      {FailingCard::Call::kOpen, 1, EACCES, "cannot open: Permission denied"},
      {FailingCard::Call::kRead, 1, EIO, "cannot read: Input/output error"},
      {FailingCard::Call::kRead, reads / 2, EIO, "cannot read: Input/output error"},
      {FailingCard::Call::kRead, reads, EIO, "cannot read: Input/output error"},
  };
  const auto before = dir.Files();
  for (const Case& c : cases) {
    for (const auto command : {commands::RunPredict, commands::RunImport}) {
      SCOPED_TRACE(c.said + " at call " + std::to_string(c.nth) +
                   (command == commands::RunPredict ? ", predict" : ", import"));
      FailingCard file_system(options.card, c.call, c.nth, c.error);
      std::ostringstream out, err;
      EXPECT_EQ(command(options, file_system, {out, err}), 1);
      EXPECT_EQ(err.str(), "handicapper: " + options.card + ": " + c.said + "\n");
      EXPECT_EQ(out.str(), "");
      EXPECT_EQ(dir.Files(), before);
    }
  }
}

}  // namespace
