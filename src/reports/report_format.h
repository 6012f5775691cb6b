// How the reports write a figure: in the text, printf's forms in columns, "-" where there is
// none; in the JSON, a number, left out where there is none (never null, inf or nan).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "reports/wilson_interval.h"

namespace reports {

using ReportJson = nlohmann::ordered_json;

// A figure as printf writes it; a figure that is not a number shows as "-".
std::string Printed(const char* format, double value);
// A rate as a percentage with one decimal, "31.0 %".
std::string Percent(const std::optional<double>& rate);
// An interval of rates as percentages, "[29.0, 33.1] %".
std::string IntervalText(const std::optional<Interval>& interval, const char* format = "%.1f");
// "1 race", "2 races".
std::string Counted(long count, std::string_view thing);
// A right-aligned figure too wide for its column still stands apart from the one before.
std::string Padded(std::string text, std::size_t width, bool left = false);

void Put(ReportJson& object, const char* key, double value);
void Put(ReportJson& object, const char* key, const std::optional<double>& value);
void Put(ReportJson& object, const char* key, const std::optional<Interval>& interval);

}  // namespace reports
