/*
 * Works out the text a box would hold after a value is typed into it, or the reason it is refused.
 * Card values in UTF-8 are first brought to code page 437; then every entry point meets in
 * TypeInto, which picks the typing by the box's template: free text, a date or a number. A filled
 * template then goes through the box's own check, if it has one. After a refusal the output may
 * hold half-made text, which the functions returning a BoxValue clear.
 */
#include "cards/box_value.h"

#include <algorithm>
#include <cstddef>
#include <array>
#include <utility>

namespace cards {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty string too, so callers that need a digit test for that themselves.
bool AllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); }

bool Takes(BoxChars chars, char c) {
  switch (chars) {
    case BoxChars::Digits:
      return IsDigit(c);
    case BoxChars::Letters:
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    case BoxChars::Printable:
      // Stops at "z", so "{" to "~" are refused here although IsPlainText lets them through. Bytes
      // above 127 fail whether char is signed or not.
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

std::string Message(std::string_view before, std::string_view templ, std::string_view after) {
  std::string message(before);
  return message.append(templ).append(after);
}

// Each typing below leaves the box's text in `out` and returns true, or returns false with the
// refusal in `refusal`; `out` keeps its memory, so a value taken costs no allocation.

bool Refuse(std::string& refusal, std::string message) {
  // The false it returns lets a typing end with `return Refuse(...)`.
  refusal = std::move(message);
  return false;
}

bool TypeText(const BoxShape& box, std::string_view value, std::string& out,
              std::string& refusal) {
  // Code page 437 has one byte for each character, so the size is the character count. A shorter
  // value is not padded; only an empty one gives blanks.
  if (value.size() > static_cast<std::size_t>(box.capacity)) {
    return Refuse(refusal,
                  Message("longer than the box's ", std::to_string(box.capacity), " characters"));
  }
  out.assign(value);
  for (char& c : out) {
    if (!Takes(box.chars, c)) return Refuse(refusal, std::string(TakesOnly(box.chars)));
    if (box.capitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return true;
}

// `digits` shifted into the template's digit positions from the right, as typing them does;
// the positions not reached show "0". Appended to `out`.
void ShiftIn(std::string_view templ, std::string_view digits, std::string& out) {
  // Text already in `out`, such as the earlier parts of a date, lies before `start` and is left
  // alone.
  const std::size_t start = out.size();
  out.append(templ);
  std::size_t next = digits.size();
  // From the right, "985" into "00.00" puts 5 and 8 after the point and 9 before it, giving
  // "09.85". Digits beyond the template's positions would be dropped without a word, so callers
  // check the length first.
  for (std::size_t i = out.size(); i-- > start && next > 0;) {
    if (out[i] == '0') out[i] = digits[--next];
  }
}

std::size_t DigitPositions(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '0'));
}

// At most four parts are kept; `count` is how many there were.
struct Parts {
  // Views into the string that was split, which must outlive them. An index has to be below both 4
  // and `count`.
  std::array<std::string_view, 4> part;
  std::size_t count = 0;
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return part[i]; }
};

Parts Split(std::string_view s, char separator) {
  Parts parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    // Further parts are counted but not stored, so a value with too many slashes still shows the
    // wrong count. Neighbouring separators give an empty part.
    if (parts.count < parts.part.size()) parts.part[parts.count] = s.substr(0, at);
    ++parts.count;
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// "00.00" and "00.0": digits typed, or a number with a point. (The messages are made only for
// a refusal: a card holds millions of values.)
bool TypeNumber(std::string_view templ, std::string_view value, std::string& out,
                std::string& refusal) {
  const auto too_many = [&] {
    return Refuse(refusal, Message("more digits than ", templ, " holds"));
  };
  const auto not_number = [&] {
    return Refuse(refusal, Message("not a number for ", templ, ""));
  };
  out.clear();
  const std::size_t point = value.find('.');
  // Without a point the digits fill from the right, so "9" into "00.00" is "00.09", while "9." is
  // "09.00".
  if (point == std::string_view::npos) {
    if (!AllDigits(value)) return not_number();
    if (value.size() > DigitPositions(templ)) return too_many();
    ShiftIn(templ, value, out);
    return true;
  }
  const std::size_t template_point = templ.find('.');
  if (template_point == std::string_view::npos) return not_number();
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = value.substr(point + 1);
  const std::string_view template_whole = templ.substr(0, template_point);
  const std::string_view template_fraction = templ.substr(template_point + 1);
  // Either side of the point may be empty, but not both: ".5" is "00.50" and "." is refused. A
  // second point fails as a non-digit in the fraction.
  if (!AllDigits(whole) || !AllDigits(fraction) || whole.size() + fraction.size() == 0) {
    return not_number();
  }
  if (whole.size() > template_whole.size() || fraction.size() > template_fraction.size()) {
    return too_many();
  }
  ShiftIn(template_whole, whole, out);
  out += '.';
  out += fraction;
  // The fraction fills from the left, so its zeros go at the end: "9.8" becomes "09.80".
  out.append(template_fraction.size() - fraction.size(), '0');
  return true;
}

// "00/00/00" and "00/00": all the digits, or the parts between slashes, each of one digit or
// of its full width, the year always of its full width.
bool TypeDate(std::string_view templ, std::string_view value, std::string& out,
              std::string& refusal) {
  // The template gives both the number of parts and the width of each.
  const Parts fields = Split(templ, '/');
  const auto how = [&] {
    if (fields.size() == 3) return Refuse(refusal, "a date is MM/DD/YY, M/D/YY or six digits");
    if (fields.size() == 2) {
      return Refuse(refusal, "a month and year is MM/YY, M/YY or four digits");
    }
    return Refuse(refusal, Message("write it as ", templ, ""));
  };
  out.clear();
  if (value.find('/') == std::string_view::npos) {
    // Unlike a number, a date without slashes must have every digit, since with fewer it would be
    // unclear which part is short.
    if (!AllDigits(value) || value.size() != DigitPositions(templ)) return how();
    ShiftIn(templ, value, out);
    return true;
  }
  const Parts parts = Split(value, '/');
  // Equal counts also keep the indexes below within both lists.
  if (parts.size() != fields.size()) return how();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // "1/2/26" becomes "01/02/26", while "1/2/6" is refused for its short year. Only the form is
    // judged: 13/45/26 passes here and is left to the box's check.
    if (!AllDigits(parts[i]) || parts[i].empty() || parts[i].size() > fields[i].size() ||
        (last && parts[i].size() != fields[i].size())) {
      return how();
    }
    if (i > 0) out += '/';
    ShiftIn(fields[i], parts[i], out);
  }
  return true;
}

bool TypeInto(const BoxShape& box, std::string_view value, std::string& out,
              std::string& refusal) {
  // An empty value is accepted for any box and returns before the check is reached.
  if (value.empty()) {
    if (box.template_text.empty()) {
      out.assign(static_cast<std::size_t>(box.capacity), ' ');
    } else {
      out.assign(box.template_text);
    }
    return true;
  }
  if (box.template_text.empty()) return TypeText(box, value, out, refusal);
  const bool typed = box.template_text.find('/') != std::string_view::npos
                         ? TypeDate(box.template_text, value, out, refusal)
                         : TypeNumber(box.template_text, value, out, refusal);
  // The check sees the filled template, such as "09.80", not the value as typed.
  if (typed && box.check != nullptr && !box.check->valid(out)) {
    return Refuse(refusal, std::string(box.check->message));
  }
  return typed;
}

// Blank to "~" are the same characters in UTF-8 and code page 437.
bool IsPlainText(std::string_view utf8) {
  // Each byte of a multi-byte UTF-8 character is negative or above 0x7E, so it fails either way.
  return std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

// Must give the same text as the empty case in TypeInto, which assigns into the caller's string to
// reuse its memory.
std::string BlankValue(const BoxShape& box) {
  if (!box.template_text.empty()) return std::string(box.template_text);
  return std::string(static_cast<std::size_t>(box.capacity), ' ');
}

BoxValue TypeIntoBox(const BoxShape& box, std::string_view value) {
  BoxValue typed;
  if (!TypeInto(box, value, typed.text, typed.refusal)) typed.text.clear();
  return typed;
}

// The returned bool tells the outcome: on success `refusal` keeps whatever it held before, and on
// failure `text` may be stale or half made.
bool TypeCardValue(const BoxShape& box, std::string_view utf8, Cp437Of cp437_of,
                   std::string& text, std::string& refusal) {
  // Plain text needs no conversion, so it skips DecodeCardText and the string that would hold the
  // result.
  if (IsPlainText(utf8)) return TypeInto(box, utf8, text, refusal);
  CardText decoded = DecodeCardText(utf8, cp437_of);
  if (!decoded.refusal.empty()) return Refuse(refusal, std::move(decoded.refusal));
  // Typed only after decoding, so that the capacity is compared with characters and not with UTF-8
  // bytes.
  return TypeInto(box, decoded.cp437, text, refusal);
}

BoxValue CardValue(const BoxShape& box, std::string_view utf8, Cp437Of cp437_of) {
  BoxValue typed;
  if (!TypeCardValue(box, utf8, cp437_of, typed.text, typed.refusal)) typed.text.clear();
  return typed;
}

}  // namespace cards
