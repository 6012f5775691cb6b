#include <algorithm>
#include <cstdio>
#include <string>

#include "reports/backtest_report.h"
#include "cards/joined.h"

namespace reports {
namespace {

constexpr double kWidth = 640;
constexpr double kChartHeight = 260;
constexpr double kLeft = 70;
constexpr double kRight = 620;
constexpr double kTop = 40;
constexpr double kBottom = 220;  // of each chart, from its own top
constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c",
                                    "#d62728", "#9467bd", "#8c564b"};

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& extra = "") {
  return cards::Joined({"<line x1=\"", Num(x1), "\" y1=\"", Num(y1), "\" x2=\"", Num(x2), "\" y2=\"",
                 Num(y2), "\" stroke=\"black\"", extra, "/>\n"});
}

std::string Label(double x, double y, const std::string& text, const std::string& extra = "") {
  return cards::Joined({"<text x=\"", Num(x), "\" y=\"", Num(y), "\" font-size=\"12\"", extra, ">", text,
                 "</text>\n"});
}

std::string Axes(double top, const std::string& x_label, const std::string& y_label) {
  std::string svg = Line(kLeft, top, kLeft, top + kBottom - kTop);
  svg += Line(kLeft, top + kBottom - kTop, kRight, top + kBottom - kTop);
  svg += Label((kLeft + kRight) / 2, top + kBottom - kTop + 32, x_label,
               " text-anchor=\"middle\"");
  const std::string y = Num(top + (kBottom - kTop) / 2);
  svg += cards::Joined({"<text x=\"16\" y=\"", y, "\" font-size=\"12\" text-anchor=\"middle\" ",
                 "transform=\"rotate(-90 16 ", y, ")\">", y_label, "</text>\n"});
  return svg;
}

// The margin chart: the win rate of each band as a point with its interval as a bar, and the
// baseline of each band as a dashed line.
std::string MarginChart(const BacktestFigures& figures) {
  const double top = kTop;
  const double height = kBottom - kTop;
  const auto y_of = [&](double rate) { return top + height * (1 - rate); };
  const std::size_t bands = figures.margins.size();
  const double step = (kRight - kLeft) / static_cast<double>(bands);
  std::string svg = Label(kLeft, top - 14, "Top pick's win rate by margin over the second");
  svg += Axes(top, "final-score margin (points)", "win rate");
  for (const char* tick : {"0", "50", "100"}) {
    svg += Label(kLeft - 8, y_of(std::stod(tick) / 100) + 4, cards::Joined({tick, " %"}),
                 " text-anchor=\"end\"");
  }
  for (std::size_t band = 0; band < bands; ++band) {
    const double x = kLeft + step * (static_cast<double>(band) + 0.5);
    svg += Label(x, top + height + 16, kMarginBandNames[band], " text-anchor=\"middle\"");
    const Tally& tally = figures.margins[band];
    const auto rate = tally.HitRate();
    if (!rate) continue;
    const Interval interval = *tally.HitInterval();
    const double baseline = *tally.Baseline();
    svg += Line(x - step / 3, y_of(baseline), x + step / 3, y_of(baseline),
                " stroke-dasharray=\"4 3\" class=\"baseline\"");
    svg += Line(x, y_of(interval.low), x, y_of(interval.high), " class=\"interval\"");
    svg += cards::Joined({"<circle class=\"band\" cx=\"", Num(x), "\" cy=\"", Num(y_of(*rate)),
                   "\" r=\"4\" fill=\"#1f77b4\"/>\n"});
  }
  return svg;
}

// The running profit of each bet, one path each, over its races with a pay-off.
std::string ProfitChart(const BacktestFigures& figures) {
  const double top = kChartHeight + kTop;
  const double height = kBottom - kTop;
  double low = 0;
  double high = 0;
  std::size_t longest = 1;
  for (const Tally& tally : figures.bets) {
    for (double profit : tally.running_profit) {
      low = std::min(low, profit);
      high = std::max(high, profit);
    }
    longest = std::max(longest, tally.running_profit.size());
  }
  if (high - low < 1) high = low + 1;
  const auto y_of = [&](double profit) { return top + height * (high - profit) / (high - low); };
  const auto x_of = [&](std::size_t race) {
    return kLeft + (kRight - kLeft) * static_cast<double>(race) / static_cast<double>(longest);
  };
  std::string svg = Label(kLeft, top - 14, "Running profit of each bet");
  svg += Axes(top, "races with a pay-off", "profit (units)");
  svg += Line(kLeft, y_of(0), kRight, y_of(0), " stroke-dasharray=\"2 2\"");
  svg += Label(kLeft - 8, y_of(high) + 4, Num(high), " text-anchor=\"end\"");
  svg += Label(kLeft - 8, y_of(low) + 4, Num(low), " text-anchor=\"end\"");
  svg += Label(kRight, top + height + 16, std::to_string(longest), " text-anchor=\"end\"");
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    std::string d = cards::Joined({"M ", Num(x_of(0)), " ", Num(y_of(0))});
    for (std::size_t race = 0; race < tally.running_profit.size(); ++race) {
      d += cards::Joined({" L ", Num(x_of(race + 1)), " ", Num(y_of(tally.running_profit[race]))});
    }
    svg += cards::Joined({"<path class=\"profit\" data-bet=\"", BetName(kBets[i]), "\" d=\"", d,
                   "\" fill=\"none\" stroke=\"", kColours[i], "\"/>\n"});
    svg += Label(kRight - 110, top + 14 * static_cast<double>(i + 1), std::string(BetName(kBets[i])),
                 cards::Joined({" fill=\"", kColours[i], "\""}));
  }
  return svg;
}

}  // namespace

std::string BacktestSvg(const BacktestFigures& figures) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += cards::Joined({"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", Num(kWidth), "\" height=\"",
                 Num(2 * kChartHeight), "\" viewBox=\"0 0 ", Num(kWidth), " ",
                 Num(2 * kChartHeight), "\" font-family=\"sans-serif\">\n"});
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += MarginChart(figures);
  svg += ProfitChart(figures);
  svg += "</svg>\n";
  return svg;
}

}  // namespace reports
