#include "cards/box_value.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cards {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); }

bool Takes(BoxChars chars, char c) {
  switch (chars) {
    case BoxChars::Digits:
      return IsDigit(c);
    case BoxChars::Letters:
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    case BoxChars::Printable:
      return c >= ' ' && c <= 'z';
  }
  return false;
}

std::string_view TakesOnly(BoxChars chars) {
  switch (chars) {
    case BoxChars::Digits:
      return "the box takes digits only";
    case BoxChars::Letters:
      return "the box takes letters only";
    case BoxChars::Printable:
      return "the box takes only the characters from blank to z";
  }
  return "";
}

BoxValue Refused(std::string message) { return BoxValue{"", std::move(message)}; }

BoxValue TypeText(const BoxShape& box, std::string_view value) {
  if (value.size() > static_cast<std::size_t>(box.capacity)) {
    return Refused("longer than the box's " + std::to_string(box.capacity) + " characters");
  }
  std::string text(value);
  for (char& c : text) {
    if (!Takes(box.chars, c)) return Refused(std::string(TakesOnly(box.chars)));
    if (box.capitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return BoxValue{std::move(text), ""};
}

// `digits` shifted into the template's digit positions from the right, as typing them does;
// the positions not reached show "0".
std::string ShiftIn(std::string_view templ, std::string_view digits) {
  std::string text(templ);
  std::size_t next = digits.size();
  for (std::size_t i = text.size(); i-- > 0 && next > 0;) {
    if (text[i] == '0') text[i] = digits[--next];
  }
  return text;
}

std::size_t DigitPositions(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '0'));
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// "00.00" and "00.0": digits typed, or a number with a point.
BoxValue TypeNumber(std::string_view templ, std::string_view value) {
  const std::string too_many = "more digits than " + std::string(templ) + " holds";
  const std::string not_number = "not a number for " + std::string(templ);
  const std::size_t point = value.find('.');
  if (point == std::string_view::npos) {
    if (!AllDigits(value)) return Refused(not_number);
    if (value.size() > DigitPositions(templ)) return Refused(too_many);
    return BoxValue{ShiftIn(templ, value), ""};
  }
  const std::size_t template_point = templ.find('.');
  if (template_point == std::string_view::npos) return Refused(not_number);
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = value.substr(point + 1);
  const std::string_view template_whole = templ.substr(0, template_point);
  const std::string_view template_fraction = templ.substr(template_point + 1);
  if (!AllDigits(whole) || !AllDigits(fraction) || whole.size() + fraction.size() == 0) {
    return Refused(not_number);
  }
  if (whole.size() > template_whole.size() || fraction.size() > template_fraction.size()) {
    return Refused(too_many);
  }
  std::string text = ShiftIn(template_whole, whole) + ".";
  text += fraction;
  text.append(template_fraction.size() - fraction.size(), '0');
  return BoxValue{std::move(text), ""};
}

// "00/00/00" and "00/00": all the digits, or the parts between slashes, each of one digit or
// of its full width, the year always of its full width.
BoxValue TypeDate(std::string_view templ, std::string_view value) {
  const std::vector<std::string_view> fields = Split(templ, '/');
  const std::string how = fields.size() == 3 ? "a date is MM/DD/YY, M/D/YY or six digits"
                          : fields.size() == 2
                              ? "a month and year is MM/YY, M/YY or four digits"
                              : "write it as " + std::string(templ);
  if (value.find('/') == std::string_view::npos) {
    if (!AllDigits(value) || value.size() != DigitPositions(templ)) return Refused(how);
    return BoxValue{ShiftIn(templ, value), ""};
  }
  const std::vector<std::string_view> parts = Split(value, '/');
  if (parts.size() != fields.size()) return Refused(how);
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (!AllDigits(parts[i]) || parts[i].empty() || parts[i].size() > fields[i].size() ||
        (last && parts[i].size() != fields[i].size())) {
      return Refused(how);
    }
    if (i > 0) text += '/';
    text += ShiftIn(fields[i], parts[i]);
  }
  return BoxValue{std::move(text), ""};
}

}  // namespace

std::string BlankValue(const BoxShape& box) {
  if (!box.template_text.empty()) return std::string(box.template_text);
  return std::string(static_cast<std::size_t>(box.capacity), ' ');
}

BoxValue TypeIntoBox(const BoxShape& box, std::string_view value) {
  if (value.empty()) return BoxValue{BlankValue(box), ""};
  if (box.template_text.empty()) return TypeText(box, value);
  BoxValue typed = box.template_text.find('/') != std::string_view::npos
                       ? TypeDate(box.template_text, value)
                       : TypeNumber(box.template_text, value);
  if (typed.accepted() && box.check != nullptr && !box.check->valid(typed.text)) {
    return Refused(std::string(box.check->message));
  }
  return typed;
}

BoxValue CardValue(const BoxShape& box, std::string_view utf8, Cp437Of cp437_of) {
  CardText text = DecodeCardText(utf8, cp437_of);
  if (!text.refusal.empty()) return Refused(std::move(text.refusal));
  return TypeIntoBox(box, text.cp437);
}

}  // namespace cards
