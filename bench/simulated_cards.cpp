/*
 * Multiplies a simulated card into a larger one for the bench, counting its races, dogs and rows
 * on the way. The source text is scanned once per copy, and each record is rewritten into one
 * output buffer. Counts and the set of used dog names carry over from copy to copy, so a name
 * taken in the first copy is not given out again in a later one. Closing comes last: it writes the
 * rest of the buffer and measures the file.
 */
#include "simulated_cards.h"

#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "card_floors.h"
#include "cards/card_writer.h"
#include "cards/csv_scanner.h"
#include "command_runs.h"

namespace bench {
namespace {

constexpr std::size_t kNameBytes = 17;
constexpr long kSuffixes = 26L * 26 * 26 * 26 * 26;

// The start of `name`, then five letters that number the dog: unique for up to 11 million dogs
// with a name that is still the box's.
std::string NumberedName(std::string_view name, long number) {
  // Eleven bytes of name, a space and five letters make at most the box's 17.
  std::string numbered(name.substr(0, kNameBytes - 6));
  while (!numbered.empty() && numbered.back() == ' ') numbered.pop_back();
  numbered += ' ';
  // The lowest digit comes first: 28 is 2 + 1 * 26, so "FAST RUNNER DOG" becomes "FAST RUNNER
  // CBAAA".
  for (int letter = 0; letter < 5; ++letter, number /= 26) {
    numbered += static_cast<char>('A' + number % 26);
  }
  return numbered;
}

class CardWriter {
 public:
  CardWriter(const std::filesystem::path& path, std::vector<std::string>* names)
      : out_(path, std::ios::binary), names_(names) {}

  // One copy of the simulated card's rows (and the header, in the first).
  void Copy(std::string_view simulated, int copy) {
    copy_ = copy;
    // Each copy meets the header again; it must be taken as such, not as a dog's row.
    header_ = true;
    cards::CsvScanner scanner([this](const cards::CsvRecord& record) { return Row(record); });
    scanner.Feed(simulated);
    Check(!scanner.Finish(), "reading simulate's card");
  }

  BenchCard Close(const std::filesystem::path& path) {
    Flush();
    out_.close();
    // A failed open or write leaves the stream failed, so this one check after closing covers them
    // all.
    Check(static_cast<bool>(out_), "writing " + path.string());
    card_.path = path;
    card_.bytes = std::filesystem::file_size(path);
    return card_;
  }

 private:
  bool Row(const cards::CsvRecord& record) {
    const auto& values = record.values;
    if (header_) {
      header_ = false;
      for (std::size_t column = 0; column < values.size(); ++column) {
        if (values[column] == "race") race_ = column;
        if (values[column] == "name") name_ = column;
        if (values[column] == "post") post_ = column;
      }
      // The data rows dereference all three positions.
      Check(race_ && name_ && post_, "finding the race, name and post columns");
      if (copy_ == 0) Put(values, false);
      return true;
    }
    // Neighbouring rows with the same race and post are one dog. Both are compared, as post 1 of
    // one race may be followed by post 1 of the next.
    if (values[*race_] != last_race_ || values[*post_] != last_post_) {
      if (values[*race_] != last_race_) ++card_.races;
      last_race_ = values[*race_];
      last_post_ = values[*post_];
      NameTheDog(values[*name_]);
    }
    ++card_.rows;
    race_name_ = values[*race_];
    // The second copy of race "5" is "5/2".
    if (copy_ > 0) race_name_.append("/").append(std::to_string(copy_ + 1));
    Put(values, true);
    return true;
  }

  void NameTheDog(std::string_view simulated) {
    ++card_.dogs;
    name_of_dog_ = simulated;
    // The dog keeps its own name if that is free. 7919 shares no factor with 26, so the retries
    // pass through every suffix before one repeats.
    for (long number = card_.dogs; !seen_.insert(name_of_dog_).second; number += 7919) {
      name_of_dog_ = NumberedName(simulated, number % kSuffixes);
    }
    if (names_ != nullptr) names_->push_back(name_of_dog_);
  }

  // The row, with the race's and the dog's names as given to them when `renamed`.
  void Put(std::span<const std::string_view> values, bool renamed) {
    for (std::size_t column = 0; column < values.size(); ++column) {
      if (column > 0) buffer_ += ',';
      std::string_view value = values[column];
      if (renamed && column == race_) value = race_name_;
      if (renamed && column == name_) value = name_of_dog_;
      cards::PutField(buffer_, value);
    }
    buffer_ += "\r\n";
    // Keeps memory bounded however many copies are asked for.
    if (buffer_.size() > (16u << 20)) Flush();
  }

  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  std::ofstream out_;
  std::vector<std::string>* names_;
  BenchCard card_;
  int copy_ = 0;
  bool header_ = true;
  std::optional<std::size_t> race_, name_, post_;
  std::string last_race_, last_post_, race_name_, name_of_dog_;
  std::unordered_set<std::string> seen_;
  std::string buffer_;
};

}  // namespace

BenchCard WriteBenchCard(const std::filesystem::path& simulated, const std::filesystem::path& path,
                         int copies, std::vector<std::string>* names) {
  const std::string bytes = ReadFile(simulated);
  CardWriter writer(path, names);
  for (int copy = 0; copy < copies; ++copy) writer.Copy(bytes, copy);
  return writer.Close(path);
}

}  // namespace bench
