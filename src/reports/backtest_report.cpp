#include "reports/backtest_report.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "cards/joined.h"

namespace reports {
namespace {

using json = nlohmann::ordered_json;

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Percent(const std::optional<double>& rate) {
  return rate ? Printed("%.1f %%", *rate * 100) : "-";
}

std::string IntervalText(const std::optional<Interval>& interval) {
  if (!interval) return "-";
  return cards::Joined({"[", Printed("%.1f", interval->low * 100), ", ",
                 Printed("%.1f", interval->high * 100), "] %"});
}

// A right-aligned figure too wide for its column still stands apart from the one before.
std::string Padded(std::string text, std::size_t width, bool left = false) {
  if (text.size() >= width) return left ? text : ' ' + text;
  const std::string pad(width - text.size(), ' ');
  return left ? text + pad : pad + text;
}

std::string ShownBet(Bet bet) {
  std::string name(BetName(bet));
  for (char& c : name) c = c == '_' ? ' ' : c;
  return name;
}

// One row of the rates: races, hits, rate, interval and baseline.
std::string RateColumns(const Tally& tally) {
  return cards::Joined({Padded(std::to_string(tally.races), 6), Padded(std::to_string(tally.hits), 6),
                 Padded(Percent(tally.HitRate()), 9), Padded(IntervalText(tally.HitInterval()), 18),
                 Padded(Percent(tally.Baseline()), 10)});
}

json RateJson(const Tally& tally) {
  json object = {{"races", tally.races}, {"hits", tally.hits}};
  const auto rate = tally.HitRate();
  const auto interval = tally.HitInterval();
  const auto baseline = tally.Baseline();
  object["hit_rate"] = rate ? json(*rate) : json(nullptr);
  object["interval"] = interval ? json::array({interval->low, interval->high}) : json(nullptr);
  object["baseline"] = baseline ? json(*baseline) : json(nullptr);
  return object;
}

}  // namespace

std::string BacktestText(const BacktestFigures& figures) {
  std::string text = cards::Joined({std::to_string(figures.races), " races with a result, ",
                             std::to_string(figures.skipped), " skipped (no result)\n\n"});
  text += "bet            races  hits     rate     95 % interval  baseline"
          "     cost   return       ROI  paid races\n";
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    text += Padded(ShownBet(kBets[i]), 13, true);
    text += RateColumns(tally);
    if (tally.money_races > 0) {
      const auto roi = tally.Roi();
      text += cards::Joined({Padded(Printed("%.2f", tally.cost), 9),
                      Padded(Printed("%.2f", tally.returned), 9),
                      Padded(roi ? Printed("%+.1f %%", *roi * 100) : "-", 10),
                      Padded(std::to_string(tally.money_races), 12)});
    } else {
      text += cards::Joined({Padded("-", 9), Padded("-", 9), Padded("-", 10), Padded("0", 12)});
    }
    text += '\n';
  }
  text += "\ntop pick by margin over the second\n";
  text += "margin       races  hits     rate     95 % interval  baseline\n";
  for (std::size_t band = 0; band < figures.margins.size(); ++band) {
    text += cards::Joined({Padded(kMarginBandNames[band], 13, true), RateColumns(figures.margins[band]),
                    "\n"});
  }
  return text;
}

std::string BacktestJson(const BacktestFigures& figures) {
  json bets = json::array();
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    json object = {{"bet", BetName(kBets[i])}};
    object.update(RateJson(tally));
    if (tally.money_races > 0) {
      object["cost"] = tally.cost;
      object["return"] = tally.returned;
      const auto roi = tally.Roi();
      object["roi"] = roi ? json(*roi) : json(nullptr);
      object["money_races"] = tally.money_races;
    }
    bets.push_back(object);
  }
  json margins = json::array();
  for (std::size_t band = 0; band < figures.margins.size(); ++band) {
    json object = {{"band", kMarginBandNames[band]}};
    object.update(RateJson(figures.margins[band]));
    margins.push_back(object);
  }
  const json report = {{"races", figures.races},
                       {"skipped", figures.skipped},
                       {"bets", bets},
                       {"margins", margins}};
  return report.dump() + '\n';
}

}  // namespace reports
