// The model file: what is written reads back as the same model, a file that is not a model is
// refused by the field at fault, and a write that fails leaves the file that was there.
#include "chances/model_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "files/runtime_error.h"
#include "refusal.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using chances::Feature;
using chances::Model;
using nlohmann::ordered_json;

// Hand-built models go through the JSON text and back, through deliberate damage, and through a
// file on disk. SampleModel supplies the model for the round trips and the good text that the
// refusals spoil; ExpectSameModel judges what was read, whether from text or from a file. The
// refusal cases each edit a parsed copy of the good text and look for the complaint about the
// edited field. The last test runs WriteReplacing over a real directory, first with a working file
// system and then with one whose flush fails.
Model SampleModel(bool second_stage) {
  Model model;
  model.features = {{Feature::AvgPoints, 115.02, 62.01}, {Feature::OddsChance, 0.154, 0.147}};
  model.ridge = 0.5;
  // Coefficients and standard errors have one entry per feature above, and the 3 races match the
  // three names below; a file where these counts differ is refused.
  model.first = {{0.31, -0.125}, {0.02, 0.0173}, 3, -4.25, -5.5};
  model.pseudo_r2_cv = 0.2101;
  model.races = {"SO 1", "SO 2", "RA 7"};
  // The public's log-likelihood is set only along with a second stage, and ExpectSameModel
  // compares it only then.
  if (second_stage) {
    model.second = chances::Stage{{0.61, 0.72}, {0.05, 0.04}, 2, -3.0, -4.1};
    model.public_log_likelihood = -3.3;
  }
  model.discounts = {0.81, 0.65};
  model.discount_errors = {0.012, 0.015};
  return model;
}

// The ASSERT lines leave only this function, so a caller's later checks still run after a mismatch
// here.
void ExpectSameModel(const Model& a, const Model& b) {
  // The sizes must agree before the loop, which indexes both lists by the first one's length.
  ASSERT_EQ(a.features.size(), b.features.size());
  for (std::size_t k = 0; k < a.features.size(); ++k) {
    EXPECT_EQ(a.features[k].feature, b.features[k].feature);
    // Equality is exact, with no tolerance: the text must carry enough digits for 0.154 to come
    // back as the same double.
    EXPECT_EQ(a.features[k].mean, b.features[k].mean);
    EXPECT_EQ(a.features[k].spread, b.features[k].spread);
  }
  EXPECT_EQ(a.ridge, b.ridge);
  EXPECT_EQ(a.first.coefficients, b.first.coefficients);
  EXPECT_EQ(a.first.standard_errors, b.first.standard_errors);
  EXPECT_EQ(a.first.races, b.first.races);
  EXPECT_EQ(a.first.log_likelihood, b.first.log_likelihood);
  EXPECT_EQ(a.first.even_log_likelihood, b.first.even_log_likelihood);
  EXPECT_EQ(a.pseudo_r2_cv, b.pseudo_r2_cv);
  EXPECT_EQ(a.folds, b.folds);
  // Both must have a second stage or both lack one, or the block below would dereference an empty
  // optional.
  ASSERT_EQ(a.second.has_value(), b.second.has_value());
  if (a.second) {
    EXPECT_EQ(a.second->coefficients, b.second->coefficients);
    EXPECT_EQ(a.second->standard_errors, b.second->standard_errors);
    EXPECT_EQ(a.second->races, b.second->races);
    EXPECT_EQ(a.second->log_likelihood, b.second->log_likelihood);
    EXPECT_EQ(a.public_log_likelihood, b.public_log_likelihood);
  }
  EXPECT_EQ(a.discounts.second, b.discounts.second);
  EXPECT_EQ(a.discounts.third, b.discounts.third);
  EXPECT_EQ(a.discount_errors.third, b.discount_errors.third);
  EXPECT_EQ(a.races, b.races);
}

TEST(ModelFile, WhatIsWrittenReadsBackAsTheSameModel) {
  for (bool second_stage : {false, true}) {
    SCOPED_TRACE(second_stage);
    const Model model = SampleModel(second_stage);
    const std::string text = chances::ModelJson(model);
    ExpectSameModel(chances::ModelFromJson(text), model);
    // Writing the model just read must give the same text byte for byte, so the order of the keys
    // and the form of the numbers count too.
    EXPECT_EQ(chances::ModelJson(chances::ModelFromJson(text)), text);
  }
  // The figures a reader looks for, by the names they go by.
  const ordered_json json = ordered_json::parse(chances::ModelJson(SampleModel(true)));
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["features"][1]["name"], "odds_chance");
  // SampleModel sets no such figure: it follows from the first stage's two log-likelihoods, -4.25
  // and -5.5, and comes to about 0.2273.
  EXPECT_DOUBLE_EQ(json["pseudo_r2"].get<double>(), 1 - 4.25 / 5.5);
  EXPECT_EQ(json["races"]["count"], 3);
  EXPECT_EQ(json["second_stage"]["inputs"][1], "log_public_chance");
  EXPECT_EQ(json["discounts"]["second"], 0.81);
}

TEST(ModelFile, AFileThatIsNotAModelIsRefusedByTheFieldAtFault) {
  // The second stage is included because two of the cases below edit its fields.
  const std::string good = chances::ModelJson(SampleModel(true));
  // Each case makes one change, so the refusal can be pinned to one field. For instance, a
  // pseudo_r2 of 0.9 contradicts the 0.2273 that the log-likelihoods give, and a count of 4
  // contradicts three names.
  const struct {
    const char* what;
    std::function<void(ordered_json&)> change;
    // Looked for anywhere in the error's text, so part of the message is enough.
    const char* message;
  } cases[] = {
      {"another version", [](ordered_json& j) { j["version"] = 2; }, "field 'version' must be 1"},
      {"a field left out", [](ordered_json& j) { j.erase("discounts"); },
       "field 'discounts' is missing"},
      {"a field of no model", [](ordered_json& j) { j["colour"] = "red"; },
       "field 'colour' is not a field of a model"},
      {"an unknown feature", [](ordered_json& j) { j["features"][0]["name"] = "speed"; },
       "field 'features[0].name' must name a feature"},
      {"a feature twice", [](ordered_json& j) { j["features"][1]["name"] = "avg_points"; },
       "field 'features[1].name' is named twice"},
      {"a spread of 0", [](ordered_json& j) { j["features"][1]["spread"] = 0; },
       "field 'features[1].spread' must be above 0"},
      {"a mean as text", [](ordered_json& j) { j["features"][0]["mean"] = "115"; },
       "field 'features[0].mean' must be a number"},
      {"a coefficient too few", [](ordered_json& j) { j["coefficients"].erase(1); },
       "field 'coefficients' must be an array of 2 numbers"},
      {"a coefficient that is no number", [](ordered_json& j) { j["coefficients"][1] = nullptr; },
       "field 'coefficients[1]' must be a finite number"},
      {"a negative standard error", [](ordered_json& j) { j["standard_errors"][0] = -0.1; },
       "field 'standard_errors[0]' must be at least 0"},
      {"a pseudo-R2 that disagrees", [](ordered_json& j) { j["pseudo_r2"] = 0.9; },
       "field 'pseudo_r2' does not agree"},
      {"a log-likelihood above 0", [](ordered_json& j) { j["log_likelihood"] = 1.5; },
       "field 'log_likelihood' must be at most 0"},
      {"races that do not count", [](ordered_json& j) { j["races"]["count"] = 4; },
       "field 'races.names' must be an array of races.count names"},
      {"a second stage of other inputs",
       [](ordered_json& j) { j["second_stage"]["inputs"][0] = "odds"; },
       "field 'second_stage.inputs' must be"},
      {"a second stage's public that disagrees",
       [](ordered_json& j) { j["second_stage"]["pseudo_r2_public"] = 0.5; },
       "field 'second_stage.pseudo_r2_public' does not agree"},
      {"a discount of 0", [](ordered_json& j) { j["discounts"]["third"] = 0; },
       "field 'discounts.third' must be above 0"},
      {"a negative ridge", [](ordered_json& j) { j["ridge"] = -1; },
       "field 'ridge' must be at least 0"},
      {"not an object", [](ordered_json& j) { j = ordered_json::array(); },
       "field '' must be an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed afresh for each case, so one case's damage does not carry into the next.
    ordered_json json = ordered_json::parse(good);
    c.change(json);
    chances_testing::ExpectRefusal<chances::ModelFileError>(
        [&] { chances::ModelFromJson(json.dump()); }, c.message);
  }
  // Half the text is not valid JSON, and that too must surface as a ModelFileError, not as the
  // JSON library's own exception.
  EXPECT_THROW(chances::ModelFromJson(good.substr(0, good.size() / 2)), chances::ModelFileError);
}

// Flushing fails: the error names the model's file, which is as it was, and nothing else is
// left beside it.
class FailingFlush : public files::PosixFileSystem {
 public:
  // Only the flush is replaced; the other operations are inherited and act on the real disk. It
  // fails as fsync does, with -1 and errno set.
  int FSync(int) override {
    errno = EIO;
    return -1;
  }
};

TEST(ModelFile, TheFileIsReplacedWholeOrNotAtAll) {
  const testing_support::TempDir dir;
  const std::string path = (dir.path() / "model.json").string();
  files::PosixFileSystem file_system;
  // No file exists yet, so this covers creating one; the later writes replace it.
  chances::WriteReplacing(file_system, path, "first\n");
  ::chmod(path.c_str(), 0640);
  // The mode 0640 set just above must survive the replacement, although the contents change.
  chances::WriteReplacing(file_system, path, "second\n");
  EXPECT_EQ(testing_support::FileBytes(path), "second\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);

  FailingFlush failing;
  try {
    chances::WriteReplacing(failing, path, "third\n");
    // Reached only if the write did not throw.
    ADD_FAILURE() << "written";
  } catch (const files::RuntimeError& error) {
    EXPECT_EQ(error.number(), files::kErrorDiskWrite);
    // The error must carry the path the caller gave, not the name of some working file.
    EXPECT_EQ(error.file_name(), path);
  }
  EXPECT_EQ(testing_support::FileBytes(path), "second\n");
  // Counts the directory's entries: a leftover from the failed write would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);

  // Read back from the file, and a file that is not there named.
  chances::WriteReplacing(file_system, path, chances::ModelJson(SampleModel(false)));
  ExpectSameModel(chances::ReadModelFile(path), SampleModel(false));
  // Only the end of the path is matched, as the temporary directory's name is not fixed.
  chances_testing::ExpectRefusal<chances::ModelFileError>(
      [&] { chances::ReadModelFile((dir.path() / "none.json").string()); },
      "none.json: cannot be read");
}

}  // namespace
