/*
 * Fits a model of the dogs' chances from a card and its results, saves it as JSON when a path is
 * given, and prints either that JSON or a readable summary. RunFit wraps Fit, which settles the
 * record files, parses the features, reads the table, fits, saves and prints, in that order. A
 * step that fails before the printing ends the run with nothing on the output stream. The small
 * text helpers serve Summary, which only reads the finished model.
 */
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "chances/card_table.h"
#include "chances/conditional_logit.h"
#include "chances/model_file.h"
#include "chances/model_fit.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/record_files.h"
#include "files/runtime_error.h"

namespace commands {
namespace {

constexpr int kRefused = 1;
constexpr int kWrongCommandLine = 2;

// With `sign`, a positive value gets its plus: 0.5 to 4 decimals is "+0.5000". Text past 63
// characters is cut, not overrun.
std::string Fixed(double value, int decimals, bool sign = false) {
  char text[64];
  std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
  return text;
}

// A number as short as it is exact: 0, 0.5, 1e-05.
std::string Real(double value) {
  char text[64];
  // %g rounds to six significant digits, so 0.1234567 shows as 0.123457.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Spaces go in front, so numbers line up on the right. Text already as wide as `width` comes back
// whole and may push its row out.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// What the fit found, for a handicapper to read.
std::string Summary(const chances::Model& model, const chances::CardTable& table,
                    const std::string& model_out) {
  std::ostringstream out;
  out << model.races.size() << " races fitted (" << table.without_result
      << " without a result left out), " << model.features.size()
      << (model.features.size() == 1 ? " feature" : " features") << ", ridge " << Real(model.ridge)
      << "\n\n";
  // The headings end where the rows' columns do: 13 characters for the name, 13 for the
  // coefficient, then 12 for each of the rest. Change both together.
  out << "feature        coefficient  std. error        mean      spread\n";
  for (std::size_t k = 0; k < model.features.size(); ++k) {
    const chances::FeatureScale& scale = model.features[k];
    std::string name(chances::RowOf(scale.feature).name);
    // This cuts a longer name as well as filling a shorter one, so the numbers start in the same
    // column.
    name.resize(13, ' ');
    out << name << Padded(Fixed(model.first.coefficients[k], 4, true), 13)
        << Padded(Fixed(model.first.standard_errors[k], 4), 12) << Padded(Fixed(scale.mean, 3), 12)
        << Padded(Fixed(scale.spread, 3), 12) << '\n';
  }
  out << "\nlog-likelihood   " << Fixed(model.first.log_likelihood, 2)
      << " (every dog alike: " << Fixed(model.first.even_log_likelihood, 2) << ")\n";
  out << "pseudo-R2        " << Fixed(model.first.pseudo_r2(), 4) << " in sample, "
      << Fixed(model.pseudo_r2_cv, 4) << " by " << model.folds << "-fold cross-validation\n";
  // A figure with its standard error: "0.935 (0.014)".
  const auto with_error = [](double value, double error) {
    return Fixed(value, 3) + " (" + Fixed(error, 3) + ")";
  };
  // The name is only a label; `k` picks the number. The stages differ in order: "bend" is 1 in the
  // shape but 2 in the second stage, where "public" comes before it.
  const auto coefficient = [&](const chances::Stage& stage, std::size_t k, const char* name) {
    return std::string(name) + " " + with_error(stage.coefficients[k], stage.standard_errors[k]);
  };
  out << "shape            " << coefficient(model.shape, 0, "strength") << ", "
      << coefficient(model.shape, 1, "bend") << ",\n                 "
      << coefficient(model.shape, 2, "lead") << "; pseudo-R2 "
      << Fixed(model.shape.pseudo_r2(), 4) << '\n';
  if (model.second) {
    const chances::Stage& second = *model.second;
    out << "second stage     on " << second.races << " races: "
        << coefficient(second, 0, "strength") << ", " << coefficient(second, 1, "public")
        << ",\n                 " << coefficient(second, 2, "bend") << ", "
        << coefficient(second, 3, "lead") << "; pseudo-R2 " << Fixed(second.pseudo_r2(), 4)
        << ",\n                 the public's " << Fixed(chances::PublicPseudoR2(model), 4)
        << '\n';
  } else {
    out << "second stage     none: the card gives no odds of today\n";
  }
  // Both have one type, so a discount's error has the same member name in `e`.
  const chances::Discounts& d = model.discounts;
  const chances::Discounts& e = model.discount_errors;
  out << "discounts        second " << with_error(d.second, e.second) << ", bend "
      << with_error(d.second_bend, e.second_bend) << "\n                 third "
      << with_error(d.third, e.third) << ", bend " << with_error(d.third_bend, e.third_bend)
      << '\n';
  if (!model_out.empty()) out << "model            " << model_out << '\n';
  return out.str();
}

int Fit(const CommandOptions& given, files::FileSystem& file_system,
        const CommandStreams& streams) {
  // Without CARD and RESULTS, the data directory's own archive and results.
  CommandOptions options = given;
  if (int status = 0; !TakeRecordFiles(options, "fit", file_system, streams.err, status)) {
    return status;
  }
  chances::FitOptions fit;
  fit.ridge = options.ridge;
  // Without a list, the features stay as FitOptions sets them.
  if (!options.features.empty()) {
    try {
      fit.features = chances::ParseFeatureList(options.features);
    } catch (const std::invalid_argument& error) {
      streams.err << kProgram << ": --features: " << error.what() << "\nTry '" << kProgram
                  << " fit --help'.\n";
      return kWrongCommandLine;
    }
  }
  cards::RefusalReport card_report(options.card);
  cards::RefusalReport results_report(options.results);
  const chances::CardTable table = chances::ReadCardTable(
      {options.card, options.results, options.dir, options.cp437_of}, file_system, card_report,
      results_report);
  // One refusal in either file stops the fit, so no model rests on part of the records.
  if (!card_report.empty() || !results_report.empty()) {
    card_report.Write(streams.err);
    results_report.Write(streams.err);
    return kRefused;
  }
  chances::FittedModel fitted;
  try {
    fitted = chances::FitModel(table.races, fit);
  } catch (const chances::FitError& error) {
    streams.err << kProgram << ": fit: no model: " << error.what() << '\n';
    return kRefused;
  }
  // The file and --json get this same text. Saving comes before printing, so the summary names a
  // model file only once it is written.
  const std::string json = chances::ModelJson(fitted.model);
  if (!options.model_out.empty()) {
    try {
      chances::WriteReplacing(file_system, options.model_out, json);
    } catch (const files::RuntimeError& error) {
      streams.err << kProgram << ": " << error.what() << '\n';
      return kRefused;
    }
  }
  streams.out << (options.json ? json : Summary(fitted.model, table, options.model_out));
  // The flush brings out a failed write while the status can still tell of it. A model file
  // already saved stays.
  streams.out.flush();
  return streams.out ? 0 : kRefused;
}

}  // namespace

int RunFit(const CommandOptions& options, files::FileSystem& file_system,
           const CommandStreams& streams) {
  return RunSayingRuntimeErrors(Fit, options, file_system, streams);
}

}  // namespace commands
