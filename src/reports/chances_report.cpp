/*
 * Writes one set of figures twice, as text for people and as JSON for programs. ChancesText joins
 * four sections, each built from the same ChancesFigures, while ChancesJson reads the scores
 * itself and shares only BinName and the formatting helpers with them. The text turns fractions
 * into percentages, but the JSON keeps them as fractions. A figure that can't be given is a dash
 * in a text column and an absent key in the JSON, so a change to one form usually needs its match
 * in the other.
 */
#include "reports/chances_report.h"

#include <cmath>

#include "cards/joined.h"

namespace reports {
namespace {

using cards::Joined;
using chances::CalibrationBin;
using chances::CalibrationBins;

// With no races the rate is empty and prints as "-" rather than dividing by zero. The cast comes
// before the division, so 1 hit in 8 gives 12.5 % and not 0.
std::string Rate(long hits, long races) {
  return Percent(races > 0 ? std::optional<double>(static_cast<double>(hits) / races)
                           : std::nullopt);
}

std::string SummarySection(const ChancesFigures& figures) {
  const chances::ChanceScores& s = figures.scores;
  // A count of parts above 0 marks a walk-forward; otherwise the model met races it was not fitted
  // on. ChancesJson makes the same test for "scored".
  std::string text =
      figures.parts > 0
          ? Joined({"chances out of sample: ", Counted(s.races, "race"),
                    ", each rated by a model fitted on the races\nbefore it (a walk-forward in ",
                    std::to_string(figures.parts), " parts, the first part not rated)\n"})
          : Joined({"chances out of sample: ", Counted(s.races, "race"),
                    " the model was not fitted on\n"});
  text += Joined({"log-loss ", Printed("%.4f", s.log_loss), "; pseudo-R2 ",
                  Printed("%.4f", s.pseudo_r2), " (0 for chances of 1 / n, 1 for certainty)\n"});
  text += Joined({"the likeliest dog won ", Counted(s.top_pick_hits, "race"), ", ",
                  Rate(s.top_pick_hits, s.races), "\n"});
  // Without a race that has odds there is nothing to compare, so the whole sentence is left out.
  // The difference is the model's figure less the public's, so a plus sign favours the model.
  if (s.public_races > 0) {
    text += Joined({"today's odds on ", std::to_string(s.public_races),
                    " of them: the public's pseudo-R2 ", Printed("%.4f", s.pseudo_r2_public),
                    ", the model's ", Printed("%.4f", s.pseudo_r2_model), ",\ndifference ",
                    Printed("%+.4f", s.pseudo_r2_model - s.pseudo_r2_public)});
    // The interval may be missing even when the difference is there; the sentence then runs
    // straight on to "against the public".
    if (s.difference_interval) {
      text += Joined({", 95 % interval [", Printed("%+.4f", s.difference_interval->low), ", ",
                      Printed("%+.4f", s.difference_interval->high), "]"});
    }
    text += Joined({"; against the public ", Printed("%+.4f", s.against_public), "\n"});
  }
  return text;
}

// The longest name, "90-100 %", has 8 characters, which leaves one space before the columns.
constexpr std::size_t kBinWidth = 9;
// The header's columns are 7, 10, 9 and 7 wide, 33 in all, and BinColumns must pad to the same
// widths.
constexpr const char* kBinHeader = "   dogs predicted observed      Z";

// A bin's columns: the dogs in it, their mean chance, the share that did it, and Z.
std::string BinColumns(const CalibrationBin& bin) {
  // An empty bin has no mean, share or Z, so dashes hold their places and keep the row aligned.
  if (bin.races == 0)
    return Joined({Padded("0", 7), Padded("-", 10), Padded("-", 9), Padded("-", 7)});
  return Joined(
      {Padded(std::to_string(bin.races), 7), Padded(Printed("%.1f %%", bin.predicted * 100), 10),
       Padded(Printed("%.1f %%", bin.observed * 100), 9), Padded(Printed("%+.1f", bin.z), 7)});
}

std::string WorstText(const CalibrationBins& bins) {
  const CalibrationBin& worst = chances::WorstBin(bins);
  // The bin's number is its distance from the start of the array, so WorstBin has to return a
  // reference into `bins` itself. The fourth element gives 3, named "30-40 %".
  const auto at = static_cast<int>(&worst - bins.data());
  return Joined({BinName(at), ", Z ", Printed("%+.1f", worst.z)});
}

std::string CalibrationSection(const ChancesFigures& figures) {
  const CalibrationBins& bins = figures.scores.calibration;
  std::string text =
      "calibration of the chances to win: the dogs whose chance fell in each bin, their\n"
      "mean chance, the share that won, and Z, how many spreads the wins lie from that\n";
  text += Joined({Padded("chance", kBinWidth, true), kBinHeader, "\n"});
  for (int bin = 0; bin < chances::Calibration::kBins; ++bin) {
    text += Joined({Padded(BinName(bin), kBinWidth, true), BinColumns(bins[bin]), "\n"});
  }
  return text + Joined({"worst bin: ", WorstText(bins), "\n"});
}

std::string SecondSection(const ChancesFigures& figures) {
  const chances::ChanceScores& s = figures.scores;
  std::string text = Joined(
      {"chances of second place, on ", Counted(s.second_races, "race"), " with a known second\n"});
  // The 33 is the width of kBinHeader, which puts the second title over the second table. A row
  // takes 9 + 33 + 2 + 33 = 77 columns, so there is little room to widen one.
  text += Joined({Padded("", kBinWidth, true), Padded("by the model's discounts", 33, true),
                  "  by plain Harville's formula\n"});
  text += Joined({Padded("chance", kBinWidth, true), kBinHeader, "  ", kBinHeader, "\n"});
  for (int bin = 0; bin < chances::Calibration::kBins; ++bin) {
    text += Joined({Padded(BinName(bin), kBinWidth, true), BinColumns(s.second[bin]), "  ",
                    BinColumns(s.second_harville[bin]), "\n"});
  }
  return text + Joined({"worst bin: ", WorstText(s.second), " by the discounts; ",
                        WorstText(s.second_harville), " by plain Harville's\n"});
}

// A bank as money, to the cent; one a compounding bank has grown past its column in powers of
// ten.
std::string Money(double bank) {
  if (!std::isfinite(bank)) return "-";
  // 250000000 prints as 2.500e+08, while 1234.5 prints as 1234.50. The size is tested without its
  // sign, so a negative bank follows the same rule.
  return Printed(std::abs(bank) < 1e8 ? "%.2f" : "%.3e", bank);
}

std::string StakingRow(const char* name, const chances::Staking& staking) {
  const auto roi = staking.Roi();
  // These widths, 79 in all, match the header line in ValueSection; change both together.
  return Joined({Padded(name, 7, true), Padded(std::to_string(staking.bets), 7),
                 Padded(std::to_string(staking.hits), 6),
                 Padded(roi ? Printed("%+.1f %%", *roi * 100) : "-", 9),
                 Padded(IntervalText(staking.roi_interval, "%+.1f"), 18),
                 Padded(Money(staking.final_bank), 11),
                 Padded(Printed("%+.4f %%", staking.growth * 100), 12),
                 Padded(Printed("%.1f %%", staking.max_drawdown * 100), 9), "\n"});
}

std::string ValueSection(const ChancesFigures& figures) {
  // The value figures are optional: the text says why there are none, and the JSON leaves out its
  // "value" key.
  if (!figures.scores.value) {
    return "value bets: none, as no race has both today's odds and the win pay-off\n";
  }
  const chances::ValueFigures& value = *figures.scores.value;
  std::string text =
      Joined({"value bets: each dog whose edge at today's odds is above ",
              Printed("%.1f %%", value.options.edge * 100), ", on ", Counted(value.races, "race"),
              "\nstaked flat (1 a bet) and by ", Printed("%g", value.options.stakes.kelly),
              " of Kelly's stakes, each from a bank of ",
              Printed("%.2f", value.options.stakes.bank), "\n"});
  text += "staking   bets  hits      ROI     95 % interval final bank growth/race drawdown\n";
  text += StakingRow("flat", value.flat);
  text += StakingRow("kelly", value.kelly);
  return text;
}

ReportJson BinsJson(const CalibrationBins& bins) {
  ReportJson list = ReportJson::array();
  for (int k = 0; k < chances::Calibration::kBins; ++k) {
    const CalibrationBin& bin = bins[k];
    ReportJson object = {{"bin", BinName(k)}, {"races", bin.races}};
    // The count is written for an empty bin too, so the list keeps one object per bin and only the
    // figures drop out.
    if (bin.races > 0) {
      Put(object, "predicted", bin.predicted);
      Put(object, "observed", bin.observed);
      Put(object, "z", bin.z);
    }
    list.push_back(object);
  }
  return list;
}

ReportJson StakingJson(const chances::Staking& staking) {
  ReportJson object = {{"bets", staking.bets}, {"hits", staking.hits}};
  // The sums are held in a unit whose natural logarithm is unit_log, and exp turns them back into
  // money; a unit_log of 0 changes nothing. Should the product overflow, Put leaves the key out.
  // The return on investment is a ratio, so it needs no such step.
  Put(object, "staked", staking.staked * std::exp(staking.unit_log));
  Put(object, "return", staking.returned * std::exp(staking.unit_log));
  Put(object, "roi", staking.Roi());
  Put(object, "roi_interval", staking.roi_interval);
  Put(object, "final_bank", staking.final_bank);
  Put(object, "growth", staking.growth);
  Put(object, "max_drawdown", staking.max_drawdown);
  return object;
}

}  // namespace

std::string BinName(int bin) {
  return Joined({std::to_string(bin * 10), "-", std::to_string(bin * 10 + 10), " %"});
}

std::string ChancesText(const ChancesFigures& figures) {
  std::string text;
  using Section = std::string (*)(const ChancesFigures&);
  // The list's order is the report's order. Each section ends its own last line, so the extra
  // newline makes one blank line between two sections.
  for (const Section section : {SummarySection, CalibrationSection, SecondSection, ValueSection}) {
    if (!text.empty()) text += '\n';
    text += section(figures);
  }
  return text;
}

ReportJson ChancesJson(const ChancesFigures& figures) {
  const chances::ChanceScores& s = figures.scores;
  ReportJson object = {{"scored", figures.parts > 0 ? "walk_forward" : "unseen"}};
  if (figures.parts > 0) object["parts"] = figures.parts;
  object["races"] = s.races;
  Put(object, "log_loss", s.log_loss);
  Put(object, "pseudo_r2", s.pseudo_r2);
  ReportJson top = {{"hits", s.top_pick_hits}};
  // The hits are written even for no races, but the rate is not, as it would be 0 / 0.
  if (s.races > 0) Put(top, "hit_rate", static_cast<double>(s.top_pick_hits) / s.races);
  object["top_pick"] = top;
  object["public_races"] = s.public_races;
  if (s.public_races > 0) {
    Put(object, "pseudo_r2_public", s.pseudo_r2_public);
    // The key differs from the field's name to keep this figure, set beside the public's, apart
    // from "pseudo_r2" above.
    Put(object, "pseudo_r2_model_public", s.pseudo_r2_model);
    Put(object, "pseudo_r2_difference", s.pseudo_r2_model - s.pseudo_r2_public);
    Put(object, "pseudo_r2_difference_interval", s.difference_interval);
    Put(object, "pseudo_r2_against_public", s.against_public);
  }
  object["calibration"] = BinsJson(s.calibration);
  object["second_races"] = s.second_races;
  object["calibration_second"] = BinsJson(s.second);
  object["calibration_second_harville"] = BinsJson(s.second_harville);
  if (s.value) {
    const chances::ValueFigures& value = *s.value;
    // The options go out with the results, as fractions: an edge of 0.2 here is "20.0 %" in the
    // text.
    object["value"] = {{"races", value.races},
                       {"edge", value.options.edge},
                       {"kelly_fraction", value.options.stakes.kelly},
                       {"bank", value.options.stakes.bank},
                       {"flat", StakingJson(value.flat)},
                       {"kelly", StakingJson(value.kelly)}};
  }
  return object;
}

}  // namespace reports
