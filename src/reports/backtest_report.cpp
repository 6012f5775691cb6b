/*
 * Turns the backtest's figures into text tables or a line of JSON without changing them.
 * BacktestText joins sections that each build their whole text, or an empty string when they have
 * nothing to show; BacktestJson builds one object per bet and per margin band. Rates are held as
 * fractions: the text multiplies them by 100, the JSON gives them as they are. A missing rate or
 * interval shows as "-" in the text and has no key in the JSON. The intervals on the return exist
 * only once Backtest::Finish has run.
 */
#include "reports/backtest_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cards/joined.h"

namespace reports {
namespace {

using cards::Joined;
using json = nlohmann::ordered_json;

// A figure as printf writes it; a figure that is not a number shows as "-".
std::string Printed(const char* format, double value) {
  // `format` must take exactly one double. A result longer than 63 characters is cut by snprintf
  // rather than overrunning the buffer.
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Percent(const std::optional<double>& rate) {
  // A rate of 0.25 shows as "25.0 %".
  return rate ? Printed("%.1f %%", *rate * 100) : "-";
}

std::string IntervalText(const std::optional<Interval>& interval, const char* format = "%.1f") {
  if (!interval) return "-";
  // Ends of 0.182 and 0.314 show as "[18.2, 31.4] %". `format` applies to each end, so the
  // return's table can ask for signs.
  return Joined({"[", Printed(format, interval->low * 100), ", ",
                 Printed(format, interval->high * 100), "] %"});
}

// "1 race", "2 races".
std::string Counted(long count, std::string_view thing) {
  return Joined({std::to_string(count), " ", thing, count == 1 ? "" : "s"});
}

// A right-aligned figure too wide for its column still stands apart from the one before.
std::string Padded(std::string text, std::size_t width, bool left = false) {
  // A right-aligned text as wide as its column also gets the extra blank: six digits in a width of
  // 6 take 7 characters, which shifts the rest of that row by one.
  if (text.size() >= width) return left ? text : ' ' + text;
  const std::string pad(width - text.size(), ' ');
  return left ? text + pad : pad + text;
}

constexpr std::size_t kNameWidth = 13;

std::string ShownBet(Bet bet) {
  // Works on a copy of the name, so the underscores become blanks only here; the JSON keeps the
  // name as BetName gives it.
  std::string name(BetName(bet));
  for (char& c : name) c = c == '_' ? ' ' : c;
  return Padded(name, kNameWidth, true);
}

// One row of the rates: races, hits, rate, interval and baseline.
std::string RateColumns(const Tally& tally) {
  // Serves both the bets' and the margins' tables. With no races the rate and the baseline are
  // "-", while the two counts show 0.
  return Joined({Padded(std::to_string(tally.races), 6), Padded(std::to_string(tally.hits), 6),
                 Padded(Percent(tally.HitRate()), 9), Padded(IntervalText(tally.HitInterval()), 18),
                 Padded(Percent(tally.Baseline()), 10)});
}

constexpr const char* kRatesHeader = "races  hits     rate     95 % interval  baseline\n";

std::string RatesSection(const BacktestFigures& figures) {
  std::string text = Joined({Padded("bet", kNameWidth + 2, true), kRatesHeader});
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    text += Joined({ShownBet(kBets[i]), RateColumns(figures.bets[i]), "\n"});
  }
  if (figures.without_odds > 0) {
    text += Joined({"favourite: ", Counted(figures.without_odds, "race"),
                    " left out, without today's odds for every runner\n"});
  }
  return text;
}

// Decides for both the money and the return tables, so the two appear or vanish together.
bool AnyMoney(const BacktestFigures& figures) {
  return std::any_of(figures.bets.begin(), figures.bets.end(),
                     [](const Tally& tally) { return tally.money_races > 0; });
}

// The money and the return on investment: tables of their own, each within 80 columns whatever
// the figures.
std::string MoneySection(const BacktestFigures& figures) {
  if (!AnyMoney(figures)) return "";
  std::string text = figures.stake_impact
                         ? Joined({"money, 2 a ticket, each bet's tickets added to its pools "
                                   "(take-out ",
                                   Printed("%.0f", kTakeOut * 100), " %)\n"})
                         : std::string("money, 2 a ticket\n");
  // The header is a fixed text, so it has to be changed along with the column widths in the loop
  // below.
  text += "bet           paid races        cost      return\n";
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    // A bet without a paid race keeps its row, with a count of 0 and "-" for the sums, which tells
    // it apart from a bet that was paid for and returned 0.00.
    const bool paid = tally.money_races > 0;
    text += Joined({ShownBet(kBets[i]), Padded(std::to_string(tally.money_races), 11),
                    Padded(paid ? Printed("%.2f", tally.cost) : "-", 12),
                    Padded(paid ? Printed("%.2f", tally.returned) : "-", 12), "\n"});
  }
  return text;
}

std::string RoiSection(const BacktestFigures& figures) {
  if (!AnyMoney(figures)) return "";
  std::string text = "return on investment, its 95 % interval by a race bootstrap\n";
  text += "bet                ROI        95 % interval\n";
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    const auto roi = tally.Roi();
    // The plus flag shows the sign of a gain too: 0.25 becomes "+25.0 %".
    text += Joined({ShownBet(kBets[i]), Padded(roi ? Printed("%+.1f %%", *roi * 100) : "-", 10),
                    Padded(IntervalText(tally.roi_interval, "%+.1f"), 21), "\n"});
  }
  return text;
}

std::string MarginsSection(const BacktestFigures& figures) {
  std::string text = "top pick by margin over the second\n";
  text += Joined({Padded("margin", kNameWidth, true), kRatesHeader});
  // The names are looked up by band number, so kMarginBandNames needs an entry for each band.
  // Unlike the money tables, this one is shown even when all its bands are empty.
  for (std::size_t band = 0; band < figures.margins.size(); ++band) {
    text += Joined({Padded(kMarginBandNames[band], kNameWidth, true),
                    RateColumns(figures.margins[band]), "\n"});
  }
  return text;
}

// A figure goes into the JSON only as a number: one that is not is left out, never null.
void Put(json& object, const char* key, double value) {
  if (std::isfinite(value)) object[key] = value;
}

void Put(json& object, const char* key, const std::optional<double>& value) {
  // Dereferencing selects the overload for a plain double, so a figure that is present but not
  // finite is dropped as well.
  if (value) Put(object, key, *value);
}

void Put(json& object, const char* key, const std::optional<Interval>& interval) {
  // Both ends must be finite: readers get a complete pair or no key at all.
  if (interval && std::isfinite(interval->low) && std::isfinite(interval->high)) {
    object[key] = json::array({interval->low, interval->high});
  }
}

json RateJson(const Tally& tally) {
  // The two counts are present in each object; the rates added below may be missing, so programs
  // that read the JSON must allow for that.
  json object = {{"races", tally.races}, {"hits", tally.hits}};
  Put(object, "hit_rate", tally.HitRate());
  Put(object, "interval", tally.HitInterval());
  Put(object, "baseline", tally.Baseline());
  return object;
}

}  // namespace

std::string BacktestText(const BacktestFigures& figures) {
  std::string text = Joined({Counted(figures.races, "race"), " with a result, ",
                             std::to_string(figures.skipped), " skipped (no result)\n\n"});
  // The sections in turn, a blank line between; one with nothing to show is left out.
  using Section = std::string (*)(const BacktestFigures&);
  // The order here is the order on the page. A new section needs the same signature and should end
  // its text with a newline.
  constexpr Section kSections[] = {RatesSection, MoneySection, RoiSection, MarginsSection};
  bool first = true;
  for (const Section section : kSections) {
    const std::string part = section(figures);
    if (part.empty()) continue;
    // Each part ends its own last line, so this adds one empty line. Writing it before a part, not
    // after, avoids a stray blank line when a section is left out or at the end.
    if (!first) text += '\n';
    text += part;
    first = false;
  }
  return text;
}

std::string BacktestJson(const BacktestFigures& figures) {
  json bets = json::array();
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    json object = {{"bet", BetName(kBets[i])}};
    // Adds the rate keys to the object; ordered_json keeps the order of insertion, so "bet" stays
    // first.
    object.update(RateJson(tally));
    // Without a paid race the money keys are absent altogether, money_races too.
    if (tally.money_races > 0) {
      Put(object, "cost", tally.cost);
      Put(object, "return", tally.returned);
      Put(object, "roi", tally.Roi());
      Put(object, "roi_interval", tally.roi_interval);
      object["money_races"] = tally.money_races;
    }
    // The count of races without full odds concerns this bet alone, so the other objects do not
    // carry it.
    if (kBets[i] == Bet::Favourite) object["without_odds"] = figures.without_odds;
    bets.push_back(object);
  }
  json margins = json::array();
  for (std::size_t band = 0; band < figures.margins.size(); ++band) {
    json object = {{"band", kMarginBandNames[band]}};
    object.update(RateJson(figures.margins[band]));
    margins.push_back(object);
  }
  json report = {{"races", figures.races}, {"skipped", figures.skipped}};
  // These keys appear only when the user's tickets were counted in the pools, so their absence
  // means the pay-offs were taken as given.
  if (figures.stake_impact) {
    report["stake_impact"] = true;
    report["take_out"] = kTakeOut;
  }
  report["bets"] = bets;
  report["margins"] = margins;
  // dump() without an indent puts the whole report on one line, which the newline then ends.
  return report.dump() + '\n';
}

}  // namespace reports
