// The chances' part of the backtest's report: how a model's chances, given out of sample, did
// against the winners and the public, how well they are calibrated, and what their value bets
// made; as text within 80 columns and as the report's `chances` object.
#pragma once

#include <string>

#include "reports/backtest.h"
#include "reports/report_format.h"

namespace reports {

// The bins' names: "0-10 %" ... "90-100 %".
std::string BinName(int bin);

std::string ChancesText(const ChancesFigures& figures);
ReportJson ChancesJson(const ChancesFigures& figures);

}  // namespace reports
