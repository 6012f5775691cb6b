/*
 * Shared helpers that turn figures into report text and JSON. A missing or non-finite value
 * becomes "-" in text and sets no key in JSON, so callers can pass figures on unchecked.
 */
#include "reports/report_format.h"

#include <cmath>
#include <cstdio>

#include "cards/joined.h"

namespace reports {

using cards::Joined;

std::string Printed(const char* format, double value) {
  if (!std::isfinite(value)) return "-";
  // A longer result is cut to 63 characters, and the format must take exactly one double.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Percent(const std::optional<double>& rate) {
  return rate ? Printed("%.1f %%", *rate * 100) : "-";
}

std::string IntervalText(const std::optional<Interval>& interval, const char* format) {
  if (!interval) return "-";
  return Joined({"[", Printed(format, interval->low * 100), ", ",
                 Printed(format, interval->high * 100), "] %"});
}

std::string Counted(long count, std::string_view thing) {
  return Joined({std::to_string(count), " ", thing, count == 1 ? "" : "s"});
}

std::string Padded(std::string text, std::size_t width, bool left) {
  // Right-aligned text that fills its column still gets one space in front, so it can't run into
  // its neighbour, though the row grows.
  if (text.size() >= width) return left ? text : ' ' + text;
  const std::string pad(width - text.size(), ' ');
  return left ? text + pad : pad + text;
}

void Put(ReportJson& object, const char* key, double value) {
  if (std::isfinite(value)) object[key] = value;
}

void Put(ReportJson& object, const char* key, const std::optional<double>& value) {
  if (value) Put(object, key, *value);
}

void Put(ReportJson& object, const char* key, const std::optional<Interval>& interval) {
  // Both ends must be finite, so no half interval is written.
  if (interval && std::isfinite(interval->low) && std::isfinite(interval->high)) {
    object[key] = ReportJson::array({interval->low, interval->high});
  }
}

}  // namespace reports
