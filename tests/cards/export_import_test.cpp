// export writes the dog database as a card of dogs; importing it into an empty data directory
// gives a database where every exported dog loads with the same record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"
#include "race/race.h"

using namespace dogdb;

namespace {

using cards_testing::CardDirectory;

// Cuts to the last `width` digits but never pads: Digits(105, 2) is "05", while Digits(5, 2) is
// "5". A caller that wants a leading zero has to add a power of ten first, as ActualTime below
// does with its + 100.
std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  return text.size() >= static_cast<std::size_t>(width) ? text.substr(text.size() - width)
                                                        : text;
}

// Dog `n`: its values vary with n, as typing could have given them; 0 to 6 lines, the dated
// ones from line 1, and now and then a line with a comment alone below them.
race::DogEntry MakeDog(int n) {
  race::DogEntry dog = race::BlankDogEntry();
  dog.Name = "DOG " + std::to_string(n);
  if (n % 97 == 0) dog.Name = "O'NEIL, \"" + std::to_string(n) + "\"";
  if (n % 5 != 0) dog.Kennel = Digits(n % 100, 2);
  dog.Starts = std::to_string(10 + n % 80);
  dog.Wins = std::to_string(n % 4);
  dog.Places = std::to_string(n % 3);
  dog.Shows = std::to_string(n % 2);
  dog.Sex = n % 2 ? "M" : "F";
  if (n % 3 == 0) dog.Whelp = "0" + std::to_string(1 + n % 9) + "/2" + std::to_string(n % 5);
  if (n % 4 == 0) dog.Sire = "SIRE OF " + std::to_string(n);
  dog.Post = std::to_string(1 + n % 9);
  const int lines = n % 7;
  for (int k = 0; k < lines; ++k) {
    race::PPLine& line = dog.PP[static_cast<std::size_t>(k)];
    line.RaceDate = "1" + std::to_string(k % 3) + "/" + Digits(10 + n % 18, 2) + "/26";
    line.TimeCode = std::string(1, "AESM"[(n + k) % 4]);
    line.TrackCode = "SO";
    line.Distance = std::to_string(1650 + 10 * (k % 3));
    line.WinnerTime = "30." + Digits(10 + (n + k) % 90, 2);
    line.Weight = "7" + std::to_string(k) + ".5";
    line.PostPosition = std::to_string(1 + (n + k) % 8);
    line.OffCall = std::to_string(1 + (n + 2 * k) % 8);
    line.EighthCall = std::to_string(1 + (n + 3 * k) % 8);
    line.StretchCall = std::to_string(1 + (n + 5 * k) % 8);
    line.FinishPosition = std::to_string(1 + (n * k) % 8);
    line.ActualTime = "3" + std::to_string(k % 2) + "." + Digits(n % 100 + 100, 2);
    line.Grade = k % 2 ? "A" : "TB";
    if ((n + k) % 3 == 0) line.Comment = "SLOW, \"WIDE\"";
  }
  if (lines < race::kPPRows && n % 11 == 0)
    dog.PP[static_cast<std::size_t>(lines)].Comment = "NOTE";
  return dog;
}

using IndexEntries = std::vector<std::pair<std::string, int>>;

// A database laid out byte by byte: the dogs' records in order and the index as given.
void LayOutDatabase(const CardDirectory& dir, const std::vector<race::DogEntry>& dogs,
                    const IndexEntries& entries) {
  std::string info;
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  for (const race::DogEntry& dog : dogs) {
    race::EncodeDogEntry(dog, image);
    info.append(image.begin(), image.end());
  }
  std::string index;
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  for (const auto& [name, record] : entries) {
    EncodeDogIndexEntry(DogIndexEntry{name, record}, entry);
    index.append(entry.begin(), entry.end());
  }
  dir.Write("DOGINFO.DAT", info);
  dir.Write("DOGINDEX.DAT", index);
}

// The dogs' index sorted by name, and a "dupe" entry naming record 0, which no recall reaches.
void LayOutDatabase(const CardDirectory& dir, const std::vector<race::DogEntry>& dogs) {
  IndexEntries names;
  for (std::size_t i = 0; i < dogs.size(); ++i) {
    names.emplace_back(dogs[i].Name.str(), static_cast<int>(i));
  }
  std::sort(names.begin(), names.end());
  names.emplace_back(std::string(kDupeName), 0);
  LayOutDatabase(dir, dogs, names);
}

race::DogEntry Named(race::DogEntry dog, const std::string& name) {
  dog.Name = name;
  return dog;
}

TEST(ExportImport, TenThousandDogsComeBackWithTheSameRecords) {
  constexpr int kDogs = 10000;
  std::vector<race::DogEntry> dogs;
  for (int n = 1; n <= kDogs; ++n) dogs.push_back(MakeDog(n));
  const CardDirectory from;
  LayOutDatabase(from, dogs);
  commands::CommandOptions options;
  options.output = from.File("dogs.csv").string();
  const auto exported = from.Do(commands::RunExport, options);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");

  const CardDirectory to;
  commands::CommandOptions import_options;
  import_options.card = options.output;
  const auto imported = to.Do(commands::RunImport, import_options);
  ASSERT_EQ(imported.status, 0) << imported.err.substr(0, 2000);
  EXPECT_EQ(imported.out, "Read 0 races and 10000 dogs: 10000 new to the index, 0 already in it\n");
  EXPECT_EQ(to.Read("DOGINDEX.DAT").size(), kDogs * kDogIndexEntryBytes) << "no dupe entry";

  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, to.File("").string());
  int same = 0;
  for (const race::DogEntry& dog : dogs) {
    const std::optional<race::DogEntry> loaded = LoadDog(files, dog.Name.view());
    ASSERT_TRUE(loaded.has_value()) << dog.Name.view();
    if (*loaded == dog) {
      ++same;
    } else {
      ADD_FAILURE() << dog.Name.view() << " loads with another record";
    }
  }
  EXPECT_EQ(same, kDogs);
}

// As saves leave it: two dogs named REX and two named ACE, the older of each pair renamed
// "dupe", which no recall reaches, and a dog that really is called DUPE. Only the dogs a recall
// finds are exported, so the import gives each name back its own record.
TEST(ExportImport, OnlyTheDupeEntriesAreLeftOutWhateverTheirRecords) {
  const std::vector<race::DogEntry> dogs = {Named(MakeDog(3), "REX"), Named(MakeDog(4), "REX"),
                                            Named(MakeDog(5), "DUPE"), Named(MakeDog(6), "ACE"),
                                            Named(MakeDog(7), "ACE")};
  const CardDirectory from;
  LayOutDatabase(from, dogs, {{"ACE", 4}, {"DUPE", 2}, {"REX", 1}, {"dupe", 0}, {"dupe", 3}});
  const auto exported = from.Do(commands::RunExport, {});
  ASSERT_EQ(exported.status, 0) << exported.err;

  const CardDirectory to;
  const auto imported = to.WithCard(commands::RunImport, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "Read 0 races and 3 dogs: 3 new to the index, 0 already in it\n");
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, to.File("").string());
  for (const std::size_t record : {4, 2, 1}) {
    SCOPED_TRACE(dogs[record].Name.view());
    EXPECT_EQ(LoadDog(files, dogs[record].Name.view()), dogs[record]);
  }
}

TEST(ExportImport, ADogNoBoxCouldHaveTypedIsReportedAndItsImportRefused) {
  std::vector<race::DogEntry> dogs = {MakeDog(1), MakeDog(2)};
  dogs[1].Name = "CAF\x82";  // an e with an acute accent: no box takes it
  const CardDirectory from;
  LayOutDatabase(from, dogs);
  const auto exported = from.Do(commands::RunExport, {});
  EXPECT_EQ(exported.status, 0);
  EXPECT_NE(exported.err.find("dog 'CAF\xC3\xA9' (record 1): column name holds a text no box "
                              "could have typed; its import would be refused or changed"),
            std::string::npos)
      << exported.err;
  EXPECT_NE(exported.out.find("\r\nCAF\xC3\xA9,"), std::string::npos);

  const CardDirectory to;
  const auto before = to.Files();
  const auto imported = to.WithCard(commands::RunImport, exported.out);
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("column name: 'CAF\xC3\xA9': the box takes only the characters "
                              "from blank to z"),
            std::string::npos)
      << imported.err;
  auto after = to.Files();
  after.erase("card.csv");
  EXPECT_TRUE(after == before) << "a refused card changes nothing";
}

}  // namespace
