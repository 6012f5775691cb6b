// The chart: one panel for the top pick's win rate by margin band, one for the running profit of
// each bet against the race number, and with a model the reliability of its chances; a panel
// with nothing to show is left out. Every label lies
// inside the picture (its width reckoned at 0.6 of the font's size a character, more than the
// characters used here take) and each legend stands beside its plot, clear of what is drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cards/joined.h"
#include "reports/backtest_report.h"

namespace reports {
namespace {

using cards::Joined;

constexpr double kWidth = 760;
constexpr double kPanelHeight = 280;
constexpr double kPlotTop = 40;      // from the panel's top
constexpr double kPlotBottom = 220;  // from the panel's top
constexpr double kFontSize = 12;
constexpr double kCharWidth = 0.6 * kFontSize;
constexpr double kTitleX = 16;  // the centre of the rotated title of the vertical axis
constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                    "#9467bd", "#8c564b", "#e377c2"};

// A coordinate; one that is not a number (none is) would be drawn at 0 rather than written.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
  return text;
}

double TextWidth(const std::string& text) { return kCharWidth * static_cast<double>(text.size()); }

std::string Line(double x1, double y1, double x2, double y2, const std::string& extra = "") {
  return Joined({"<line x1=\"", Num(x1), "\" y1=\"", Num(y1), "\" x2=\"", Num(x2), "\" y2=\"",
                 Num(y2), "\" stroke=\"black\"", extra, "/>\n"});
}

std::string Label(double x, double y, const std::string& text, const std::string& extra = "") {
  return Joined({"<text x=\"", Num(x), "\" y=\"", Num(y), "\" font-size=\"12\"", extra, ">", text,
                 "</text>\n"});
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double NiceStep(double span, int parts) {
  const double raw = std::max(span / parts, 1e-9);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10 * power;
}

std::string TickText(double value, double step) {
  char text[32];
  if (std::fabs(value) < step / 2) value = 0;  // no "-0"
  std::snprintf(text, sizeof text, step >= 1 ? "%.0f" : "%.2f", value);
  return text;
}

// A legend entry: its sample drawn by `sample` at (x, y) and its label.
struct LegendEntry {
  std::string label;
  std::string colour;
  enum Sample { Stroke, Dashed, Point, Bar } sample = Stroke;
};

double LegendWidth(const std::vector<LegendEntry>& entries) {
  double widest = 0;
  for (const LegendEntry& entry : entries) widest = std::max(widest, TextWidth(entry.label));
  return 8 + 20 + 6 + widest + 8;
}

// The legend's box at the panel's right, beside the plot.
std::string Legend(double top, const std::vector<LegendEntry>& entries) {
  const double width = LegendWidth(entries);
  const double x = kWidth - 8 - width;
  const double y = top + kPlotTop;
  std::string svg =
      Joined({"<rect class=\"legend\" x=\"", Num(x), "\" y=\"", Num(y), "\" width=\"", Num(width),
              "\" height=\"", Num(8 + 16 * static_cast<double>(entries.size())),
              "\" fill=\"white\" stroke=\"#999999\"/>\n"});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LegendEntry& entry = entries[i];
    const double row = y + 16 * static_cast<double>(i + 1);
    const double sx = x + 8;
    const std::string stroke = Joined({" stroke=\"", entry.colour, "\""});
    switch (entry.sample) {
      case LegendEntry::Stroke:
        svg += Joined({"<line x1=\"", Num(sx), "\" y1=\"", Num(row - 4), "\" x2=\"", Num(sx + 20),
                       "\" y2=\"", Num(row - 4), "\"", stroke, "/>\n"});
        break;
      case LegendEntry::Dashed:
        svg += Joined({"<line x1=\"", Num(sx), "\" y1=\"", Num(row - 4), "\" x2=\"", Num(sx + 20),
                       "\" y2=\"", Num(row - 4), "\"", stroke, " stroke-dasharray=\"4 3\"/>\n"});
        break;
      case LegendEntry::Point:
        svg += Joined({"<circle cx=\"", Num(sx + 10), "\" cy=\"", Num(row - 4),
                       "\" r=\"4\" fill=\"", entry.colour, "\"/>\n"});
        break;
      case LegendEntry::Bar:
        svg += Joined({"<line x1=\"", Num(sx + 10), "\" y1=\"", Num(row - 10), "\" x2=\"",
                       Num(sx + 10), "\" y2=\"", Num(row + 2), "\"", stroke, "/>\n"});
        break;
    }
    svg += Label(sx + 26, row, entry.label, Joined({" fill=\"", entry.colour, "\""}));
  }
  return svg;
}

// A panel's plot: its place in the picture and the axes' ranges.
struct Plot {
  double top = 0;  // the panel's top
  double left = 0;
  double right = 0;
  double x_low = 0, x_high = 1;
  double y_low = 0, y_high = 1;

  double X(double x) const { return left + (right - left) * (x - x_low) / (x_high - x_low); }
  double Y(double y) const {
    return top + kPlotTop + (kPlotBottom - kPlotTop) * (y_high - y) / (y_high - y_low);
  }
  double Bottom() const { return top + kPlotBottom; }
};

// The frame of a plot: its axes, the vertical axis's ticks, the horizontal axis's labels, the
// titles.
std::string Frame(const Plot& plot, const std::string& title,
                  const std::vector<std::pair<double, std::string>>& y_ticks,
                  const std::vector<std::pair<double, std::string>>& x_ticks,
                  const std::string& x_title, const std::string& y_title) {
  std::string svg = Label(plot.left, plot.top + kPlotTop - 14, title);
  svg += Line(plot.left, plot.top + kPlotTop, plot.left, plot.Bottom());
  svg += Line(plot.left, plot.Bottom(), plot.right, plot.Bottom());
  for (const auto& [value, text] : y_ticks) {
    const double y = plot.Y(value);
    svg += Line(plot.left - 4, y, plot.left, y);
    svg += Label(plot.left - 6, y + 4, text, " text-anchor=\"end\"");
  }
  for (const auto& [value, text] : x_ticks) {
    svg += Label(plot.X(value), plot.Bottom() + 16, text, " text-anchor=\"middle\"");
  }
  svg +=
      Label((plot.left + plot.right) / 2, plot.Bottom() + 34, x_title, " text-anchor=\"middle\"");
  const std::string y = Num(plot.top + (kPlotTop + kPlotBottom) / 2);
  svg += Joined({"<text x=\"", Num(kTitleX + 4), "\" y=\"", y,
                 "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 ",
                 Num(kTitleX + 4), " ", y, ")\">", y_title, "</text>\n"});
  return svg;
}

// The left edge of a plot whose vertical axis has these tick labels.
double LeftOf(const std::vector<std::pair<double, std::string>>& ticks) {
  double widest = 0;
  for (const auto& tick : ticks) widest = std::max(widest, TextWidth(tick.second));
  return kTitleX + kFontSize + 8 + widest + 6;
}

// A plot of shares, 0 to 100 %, from `top`, between its vertical axis's ticks and its legend.
Plot ShareFrom(double top, const std::vector<std::pair<double, std::string>>& ticks,
               const std::vector<LegendEntry>& legend) {
  Plot plot;
  plot.top = top;
  plot.left = LeftOf(ticks);
  plot.right = kWidth - 8 - LegendWidth(legend) - 16;
  return plot;
}

// The ticks of an axis of shares.
std::vector<std::pair<double, std::string>> ShareTicks() {
  std::vector<std::pair<double, std::string>> ticks;
  for (const int percent : {0, 25, 50, 75, 100}) {
    ticks.emplace_back(percent / 100.0, Joined({std::to_string(percent), " %"}));
  }
  return ticks;
}

bool AnyBand(const BacktestFigures& figures) {
  return std::any_of(figures.margins.begin(), figures.margins.end(),
                     [](const Tally& tally) { return tally.races > 0; });
}

bool AnyMoney(const BacktestFigures& figures) {
  return std::any_of(figures.bets.begin(), figures.bets.end(),
                     [](const Tally& tally) { return !tally.money.empty(); });
}

// The win rate of each band as a point with its interval as a bar, and the baseline of each
// band as a dashed line.
std::string MarginPanel(const BacktestFigures& figures, double top) {
  const std::vector<LegendEntry> legend = {{"win rate", kColours[0], LegendEntry::Point},
                                           {"95 % interval", "black", LegendEntry::Bar},
                                           {"baseline", "black", LegendEntry::Dashed}};
  const std::vector<std::pair<double, std::string>> y_ticks = ShareTicks();
  Plot plot = ShareFrom(top, y_ticks, legend);
  const std::size_t bands = figures.margins.size();
  plot.x_high = static_cast<double>(bands);
  std::vector<std::pair<double, std::string>> x_ticks;
  for (std::size_t band = 0; band < bands; ++band) {
    x_ticks.emplace_back(static_cast<double>(band) + 0.5, kMarginBandNames[band]);
  }
  std::string svg = Frame(plot, "Top pick's win rate by margin over the second", y_ticks, x_ticks,
                          "final-score margin (points)", "win rate");
  const double step = (plot.right - plot.left) / static_cast<double>(bands);
  for (std::size_t band = 0; band < bands; ++band) {
    const Tally& tally = figures.margins[band];
    const auto rate = tally.HitRate();
    if (!rate) continue;
    const double x = plot.X(static_cast<double>(band) + 0.5);
    const Interval interval = *tally.HitInterval();
    const double baseline = *tally.Baseline();
    svg += Line(x - step / 3, plot.Y(baseline), x + step / 3, plot.Y(baseline),
                " stroke-dasharray=\"4 3\" class=\"baseline\"");
    svg += Line(x, plot.Y(interval.low), x, plot.Y(interval.high), " class=\"interval\"");
    svg += Joined({"<circle class=\"band\" cx=\"", Num(x), "\" cy=\"", Num(plot.Y(*rate)),
                   "\" r=\"4\" fill=\"", kColours[0], "\"/>\n"});
  }
  return svg + Legend(top, legend);
}

// The running profit of each bet that had money, one path each, against the race number.
std::string ProfitPanel(const BacktestFigures& figures, double top) {
  double low = 0;
  double high = 0;
  std::vector<LegendEntry> legend;
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    if (tally.money.empty()) continue;
    legend.push_back({std::string(BetName(kBets[i])), kColours[i], LegendEntry::Stroke});
    double profit = 0;
    for (const RaceMoney& race : tally.money) {
      profit += race.returned - race.cost;
      low = std::min(low, profit);
      high = std::max(high, profit);
    }
  }
  // The axis runs over whole steps, so 0 is one of its ticks.
  const double y_step = NiceStep(std::max(high - low, 1.0), 4);
  Plot plot;
  plot.top = top;
  plot.y_low = std::floor(low / y_step) * y_step;
  plot.y_high = std::max(std::ceil(high / y_step) * y_step, plot.y_low + y_step);
  std::vector<std::pair<double, std::string>> y_ticks;
  const long y_steps = std::lround((plot.y_high - plot.y_low) / y_step);
  for (long i = 0; i <= y_steps; ++i) {
    const double value = plot.y_low + static_cast<double>(i) * y_step;
    y_ticks.emplace_back(value, TickText(value, y_step));
  }
  plot.left = LeftOf(y_ticks);
  plot.right = kWidth - 8 - LegendWidth(legend) - 16;
  plot.x_high = static_cast<double>(std::max(figures.races, 1L));
  const double x_step = std::max(1.0, NiceStep(plot.x_high, 5));
  std::vector<std::pair<double, std::string>> x_ticks;
  for (double x = 0; x <= plot.x_high + x_step / 1e6; x += x_step) {
    x_ticks.emplace_back(x, TickText(x, 1));
  }
  std::string svg = Frame(plot, "Running profit of each bet", y_ticks, x_ticks,
                          "race (the races with a result, in card order)", "profit (units)");
  svg += Line(plot.left, plot.Y(0), plot.right, plot.Y(0), " stroke-dasharray=\"2 2\"");
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Tally& tally = figures.bets[i];
    if (tally.money.empty()) continue;
    std::string d = Joined({"M ", Num(plot.X(0)), " ", Num(plot.Y(0))});
    double profit = 0;
    for (const RaceMoney& race : tally.money) {
      profit += race.returned - race.cost;
      d += Joined({" L ", Num(plot.X(static_cast<double>(race.race))), " ", Num(plot.Y(profit))});
    }
    svg += Joined({"<path class=\"profit\" data-bet=\"", BetName(kBets[i]), "\" d=\"", d,
                   "\" fill=\"none\" stroke=\"", kColours[i], "\"/>\n"});
  }
  return svg + Legend(top, legend);
}

// The reliability diagram of the chances: each bin's mean chance against the share that won
// (or came second), a point for each bin with dogs in it; calibrated chances lie on the diagonal,
// a win point within its bar 19 times in 20 (the bar is 1.96 spreads of a calibrated share).
std::string ReliabilityPanel(const ChancesFigures& chances, double top) {
  struct Series {
    const chances::CalibrationBins* bins;
    LegendEntry entry;
  };
  const Series series[] = {
      {&chances.scores.calibration, {"to win", kColours[0], LegendEntry::Point}},
      {&chances.scores.second, {"second, discounted", kColours[1], LegendEntry::Point}},
      {&chances.scores.second_harville,
       {"second, plain Harville", kColours[3], LegendEntry::Point}},
  };
  std::vector<LegendEntry> legend;
  for (const Series& each : series) legend.push_back(each.entry);
  legend.push_back({"calibrated", "black", LegendEntry::Dashed});
  legend.push_back({"95 % of calibrated wins", "black", LegendEntry::Bar});
  const std::vector<std::pair<double, std::string>> ticks = ShareTicks();
  const Plot plot = ShareFrom(top, ticks, legend);
  std::string svg = Frame(plot, "Reliability of the chances, out of sample", ticks, ticks,
                          "chance given (the bin's mean)", "share that did it");
  svg += Line(plot.X(0), plot.Y(0), plot.X(1), plot.Y(1), " stroke-dasharray=\"4 3\"");
  for (const chances::CalibrationBin& bin : chances.scores.calibration) {
    if (bin.races == 0) continue;
    const double x = plot.X(bin.predicted);
    svg += Line(x, plot.Y(std::max(0.0, bin.predicted - 1.96 * bin.spread)), x,
                plot.Y(std::min(1.0, bin.predicted + 1.96 * bin.spread)), " class=\"band\"");
  }
  for (const Series& each : series) {
    for (const chances::CalibrationBin& bin : *each.bins) {
      if (bin.races == 0) continue;
      svg += Joined({"<circle class=\"reliability\" cx=\"", Num(plot.X(bin.predicted)), "\" cy=\"",
                     Num(plot.Y(bin.observed)), "\" r=\"3.5\" fill=\"", each.entry.colour,
                     "\"/>\n"});
    }
  }
  return svg + Legend(top, legend);
}

}  // namespace

std::string BacktestSvg(const BacktestFigures& figures) {
  // The panels one under the other, each at the height of those above it.
  std::vector<std::string> panels;
  const auto next_top = [&] { return kPanelHeight * static_cast<double>(panels.size()); };
  if (AnyBand(figures)) panels.push_back(MarginPanel(figures, next_top()));
  if (AnyMoney(figures)) panels.push_back(ProfitPanel(figures, next_top()));
  if (figures.chances && figures.chances->scores.races > 0) {
    panels.push_back(ReliabilityPanel(*figures.chances, next_top()));
  }
  const double height = panels.empty() ? 60 : kPanelHeight * static_cast<double>(panels.size());
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += Joined({"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", Num(kWidth), "\" height=\"",
                 Num(height), "\" viewBox=\"0 0 ", Num(kWidth), " ", Num(height),
                 "\" font-family=\"sans-serif\">\n"});
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  if (panels.empty()) svg += Label(16, 36, "No race with a result to show");
  for (const std::string& panel : panels) svg += panel;
  svg += "</svg>\n";
  return svg;
}

}  // namespace reports
