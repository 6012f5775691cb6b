/*
 * Turns a model into JSON text and back, and puts text on disk in one step. ModelJson writes the
 * figures along with some that follow from them; ModelFromJson checks the field names first, then
 * the values through Reader, and recomputes the derived figures to compare. Reader's refusals are
 * ModelFileErrors naming the field, and ReadModelFile puts the path before them. WriteReplacing
 * works on any text: it fills a temporary file, flushes it, renames it over the path and then
 * syncs the directory, in that order.
 */
#include "chances/model_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "files/runtime_error.h"

namespace chances {
namespace {

using Json = nlohmann::ordered_json;

// How far a figure the file derives may lie from what its parts give (the text's rounding).
constexpr double kDerivedTolerance = 1e-9;

Json Numbers(const std::vector<double>& values) {
  Json array = Json::array();
  for (double value : values) array.push_back(value);
  return array;
}

// Leaves out the stage's race count, which the caller writes: as races.count for the first stage
// and as races inside second_stage for the second.
void AddStage(Json& json, const Stage& stage) {
  json["coefficients"] = Numbers(stage.coefficients);
  json["standard_errors"] = Numbers(stage.standard_errors);
  json["log_likelihood"] = stage.log_likelihood;
  json["even_log_likelihood"] = stage.even_log_likelihood;
  json["pseudo_r2"] = stage.pseudo_r2();
}

// Reads the file's fields, each checked, naming the field at fault: "features[2].spread".
class Reader {
 public:
  // An object with exactly these fields (those in `optional` may be left out).
  static void CheckFields(const Json& object, const std::string& where,
                          std::initializer_list<const char*> required,
                          std::initializer_list<const char*> optional = {}) {
    if (!object.is_object()) Fail(where, "must be an object");
    std::set<std::string> known;
    for (const char* name : required) {
      known.insert(name);
      // Missing fields are refused here so that the readers below may call at() on a name without
      // a check of their own.
      if (!object.contains(name)) Fail(Join(where, name), "is missing");
    }
    for (const char* name : optional) known.insert(name);
    for (const auto& [name, value] : object.items()) {
      if (!known.count(name)) Fail(Join(where, name), "is not a field of a model");
    }
  }

  static double Number(const Json& object, const std::string& where, const char* name) {
    const Json& value = object.at(name);
    if (!value.is_number()) Fail(Join(where, name), "must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(Join(where, name), "must be a finite number");
    return number;
  }

  static double Above(const Json& object, const std::string& where, const char* name, double least,
                      bool or_equal) {
    const double number = Number(object, where, name);
    // The bound itself passes only with or_equal: a ridge of 0 is allowed, while a spread of 0 is
    // not, since FirstStageStrengths divides by it.
    if (or_equal ? number < least : number <= least) {
      Fail(Join(where, name),
           std::string("must be ") + (or_equal ? "at least " : "above ") + Text(least));
    }
    return number;
  }

  static double AtMost(const Json& object, const std::string& where, const char* name,
                       double most) {
    const double number = Number(object, where, name);
    if (number > most) Fail(Join(where, name), "must be at most " + Text(most));
    return number;
  }

  static long Count(const Json& object, const std::string& where, const char* name, long least) {
    const Json& value = object.at(name);
    // A figure written 5.0 is parsed as floating point and so refused, even though its value is
    // whole. The type test comes first, as get<long> would throw the library's own error on a
    // text.
    if (!value.is_number_integer() || value.get<long>() < least) {
      Fail(Join(where, name), "must be a whole number of at least " + std::to_string(least));
    }
    return value.get<long>();
  }

  static std::vector<double> Numbers(const Json& object, const std::string& where, const char* name,
                                     std::size_t size, bool non_negative) {
    const Json& array = object.at(name);
    const std::string field = Join(where, name);
    // The size is the number of features or of second-stage inputs, so that a coefficient can
    // later be looked up by its input's place without a bounds check.
    if (!array.is_array() || array.size() != size) {
      Fail(field, "must be an array of " + std::to_string(size) + " numbers");
    }
    std::vector<double> numbers;
    for (std::size_t k = 0; k < size; ++k) {
      const Json& value = array[k];
      const std::string item = field + "[" + std::to_string(k) + "]";
      if (!value.is_number() || !std::isfinite(value.get<double>())) {
        Fail(item, "must be a finite number");
      }
      if (non_negative && value.get<double>() < 0) Fail(item, "must be at least 0");
      numbers.push_back(value.get<double>());
    }
    return numbers;
  }

  static Stage ReadStage(const Json& object, const std::string& where, std::size_t size,
                         long races) {
    Stage stage;
    stage.coefficients = Numbers(object, where, "coefficients", size, false);
    stage.standard_errors = Numbers(object, where, "standard_errors", size, true);
    stage.races = races;
    stage.log_likelihood = AtMost(object, where, "log_likelihood", 0);
    stage.even_log_likelihood = Number(object, where, "even_log_likelihood");
    // pseudo_r2() divides by this figure, so 0 has to be refused before Derived is called.
    if (stage.even_log_likelihood >= 0) Fail(Join(where, "even_log_likelihood"), "must be below 0");
    Derived(object, where, "pseudo_r2", stage.pseudo_r2());
    return stage;
  }

  // A figure written for the reader, which must agree with the figures it comes from.
  static void Derived(const Json& object, const std::string& where, const char* name,
                      double value) {
    // The allowance is absolute near 0 and grows with the figure: a value of 0.25 may be off by
    // 1.25e-9, a value of -3 by 4e-9.
    if (std::abs(Number(object, where, name) - value) > kDerivedTolerance * (1 + std::abs(value))) {
      Fail(Join(where, name), "does not agree with the log-likelihoods it comes from");
    }
  }

  [[noreturn]] static void Fail(const std::string& field, const std::string& why) {
    throw ModelFileError("field '" + field + "' " + why);
  }

 private:
  static std::string Join(const std::string& where, const std::string& name) {
    return where.empty() ? name : where + "." + name;
  }
  static std::string Text(double value) {
    std::string text = std::to_string(value);
    // to_string writes six decimals, so 1 comes as 1.000000: the zeros go, then the bare point,
    // leaving 1. The point stops the erasing, so 10 keeps its own zero.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
};

}  // namespace

std::string ModelJson(const Model& model) {
  Json json;
  json["version"] = Model::kVersion;
  Json features = Json::array();
  for (const FeatureScale& scale : model.features) {
    features.push_back(
        {{"name", RowOf(scale.feature).name}, {"mean", scale.mean}, {"spread", scale.spread}});
  }
  json["features"] = features;
  json["ridge"] = model.ridge;
  AddStage(json, model.first);
  json["pseudo_r2_cv"] = model.pseudo_r2_cv;
  json["folds"] = model.folds;
  json["races"] = {{"count", model.races.size()}, {"names", model.races}};
  // Without a second stage the field is left out altogether, which is how ModelFromJson tells that
  // the model has none.
  if (model.second) {
    Json second = {{"inputs", kSecondStageInputs}, {"races", model.second->races}};
    AddStage(second, *model.second);
    second["public_log_likelihood"] = model.public_log_likelihood;
    second["pseudo_r2_public"] = PublicPseudoR2(model);
    json["second_stage"] = second;
  }
  json["discounts"] = {
      {"second", model.discounts.second},
      {"third", model.discounts.third},
      {"standard_errors", {model.discount_errors.second, model.discount_errors.third}}};
  return json.dump(2) + "\n";
}

Model ModelFromJson(const std::string& text) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw ModelFileError(std::string("not JSON: ") + error.what());
  }
  using R = Reader;
  // Has to come before the lookups below: operator[] on an object that is not const would add a
  // missing field as null rather than fail.
  R::CheckFields(
      json, "",
      {"version", "features", "ridge", "coefficients", "standard_errors", "log_likelihood",
       "even_log_likelihood", "pseudo_r2", "pseudo_r2_cv", "folds", "races", "discounts"},
      {"second_stage"});
  if (!json["version"].is_number_integer() || json["version"].get<long>() != Model::kVersion) {
    R::Fail("version", "must be " + std::to_string(Model::kVersion) +
                           " (a model of another version of the program)");
  }
  Model model;
  const Json& features = json["features"];
  if (!features.is_array() || features.empty()) R::Fail("features", "must be an array of features");
  std::set<std::string> seen;
  for (std::size_t k = 0; k < features.size(); ++k) {
    const std::string where = "features[" + std::to_string(k) + "]";
    R::CheckFields(features[k], where, {"name", "mean", "spread"});
    const Json& name = features[k]["name"];
    Feature feature;
    if (!name.is_string() || !FeatureNamed(name.get<std::string>(), feature)) {
      R::Fail(where + ".name", "must name a feature");
    }
    // A repeated feature would be counted twice in the log-strength, once with each coefficient.
    if (!seen.insert(name.get<std::string>()).second) R::Fail(where + ".name", "is named twice");
    // The order is kept, since coefficients[k] belongs to features[k].
    model.features.push_back({feature, R::Number(features[k], where, "mean"),
                              R::Above(features[k], where, "spread", 0, false)});
  }
  model.ridge = R::Above(json, "", "ridge", 0, true);

  const Json& races = json["races"];
  R::CheckFields(races, "races", {"count", "names"});
  const long count = R::Count(races, "races", "count", 1);
  const Json& names = races["names"];
  if (!names.is_array() || static_cast<long>(names.size()) != count) {
    R::Fail("races.names", "must be an array of races.count names");
  }
  for (const Json& name : names) {
    if (!name.is_string()) R::Fail("races.names", "must hold texts");
    model.races.push_back(name.get<std::string>());
  }
  // Comes after the features and the races, whose numbers it needs: one coefficient a feature, and
  // the race count the stage records.
  model.first = R::ReadStage(json, "", model.features.size(), count);
  model.pseudo_r2_cv = R::AtMost(json, "", "pseudo_r2_cv", 1);
  model.folds = static_cast<int>(R::Count(json, "", "folds", 2));

  if (json.contains("second_stage")) {
    const Json& second = json["second_stage"];
    R::CheckFields(
        second, "second_stage",
        {"inputs", "races", "coefficients", "standard_errors", "log_likelihood",
         "even_log_likelihood", "pseudo_r2", "public_log_likelihood", "pseudo_r2_public"});
    if (second["inputs"] != Json(kSecondStageInputs)) {
      R::Fail("second_stage.inputs", "must be [\"log_strength\", \"log_public_chance\"]");
    }
    model.second =
        R::ReadStage(second, "second_stage", 2, R::Count(second, "second_stage", "races", 1));
    model.public_log_likelihood = R::AtMost(second, "second_stage", "public_log_likelihood", 0);
    if (model.public_log_likelihood >= 0) {
      R::Fail("second_stage.public_log_likelihood", "must be below 0");
    }
    // PublicPseudoR2 reads both model.second and public_log_likelihood, so they must be set before
    // this.
    R::Derived(second, "second_stage", "pseudo_r2_public", PublicPseudoR2(model));
  }

  const Json& discounts = json["discounts"];
  R::CheckFields(discounts, "discounts", {"second", "third", "standard_errors"});
  model.discounts.second = R::Above(discounts, "discounts", "second", 0, false);
  model.discounts.third = R::Above(discounts, "discounts", "third", 0, false);
  const std::vector<double> errors = R::Numbers(discounts, "discounts", "standard_errors", 2, true);
  model.discount_errors = {errors[0], errors[1]};
  return model;
}

void WriteReplacing(files::FileSystem& file_system, const std::string& path,
                    const std::string& text) {
  using files::Operation;
  using files::RuntimeError;
  // A bare name such as model.json has an empty parent; its directory is then the current one,
  // which SyncDirectory needs at the end.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string directory = parent.empty() ? "." : parent.string();
  // A name of our own beside it, made new: never a file of someone else's, never through a link.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // For process 4242 the first try at model.json is model.json.4242.0.tmp. Being in the same
    // directory keeps the rename within one file system, where it can replace the file in one
    // step.
    temporary = path + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = file_system.Open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try, and after 100 of them, numbered 0 to 99,
    // that error is reported too.
    if (fd < 0 && (errno != EEXIST || attempt == 99)) {
      throw RuntimeError::FromErrno(errno, Operation::kOpen, path);
    }
  }
  try {
    // Failing to open the old file is no error: there may be none, and the new one then keeps the
    // mode it was created with.
    const int old = file_system.Open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (old >= 0) {
      struct stat status {};
      if (file_system.FStat(old, status) == 0 && S_ISREG(status.st_mode)) {
        file_system.FChmod(fd, status.st_mode & 07777);
        // Not allowed unless the user may give it away: the mode is what matters then.
        (void)file_system.FChown(fd, status.st_uid, status.st_gid);
      }
      file_system.Close(old);
    }
    std::size_t done = 0;
    // A write may take less than it was given: of 1000 bytes with 600 written, the next call
    // starts at byte 600 of both text and file.
    while (done < text.size()) {
      const ssize_t written =
          file_system.PWrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      // A write of 0 bytes sets no errno and would loop for ever, so it is reported as a full
      // disk.
      if (written <= 0)
        throw RuntimeError::FromErrno(written < 0 ? errno : ENOSPC, Operation::kWrite, path);
      done += static_cast<std::size_t>(written);
    }
    // Flushed before the rename, or a crash could leave the name on a file whose contents never
    // reached the disk.
    if (file_system.FSync(fd) != 0) throw RuntimeError::FromErrno(errno, Operation::kFlush, path);
    const int closing = file_system.Close(fd);
    // Cleared before the result is looked at, so that the handler below does not close the
    // descriptor a second time.
    fd = -1;
    if (closing != 0) throw RuntimeError::FromErrno(errno, Operation::kWrite, path);
    if (file_system.Rename(temporary, path) != 0) {
      throw RuntimeError::FromErrno(errno, Operation::kRename, path);
    }
  } catch (...) {
    if (fd >= 0) file_system.Close(fd);
    file_system.Unlink(temporary);
    throw;
  }
  // Outside the try because the temporary name is gone by now. The sync is what makes the rename
  // itself last through a crash.
  if (file_system.SyncDirectory(directory) != 0) {
    throw RuntimeError::FromErrno(errno, Operation::kFlush, path);
  }
}

Model ReadModelFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ModelFileError(path + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw ModelFileError(path + ": cannot be read");
  // Caught only to put the path in front, as ModelFromJson knows just the text.
  try {
    return ModelFromJson(text);
  } catch (const ModelFileError& error) {
    throw ModelFileError(path + ": " + error.what() + "; not a model file");
  }
}

}  // namespace chances
