// The backtest's figures as a person reads them (an aligned table), as JSON for programs, and
// as a self-contained SVG chart.
#pragma once

#include <string>

#include "reports/backtest.h"

namespace reports {

std::string BacktestText(const BacktestFigures& figures);
std::string BacktestJson(const BacktestFigures& figures);
// The top pick's win rate by margin band, with its interval and the random baseline, and the
// running profit of each bet over the races with its pay-off.
std::string BacktestSvg(const BacktestFigures& figures);

}  // namespace reports
