// The kind of an entered text, which names its editor, and the blank values of the four
// template kinds: what Backspace and the clearing put into a box.
#pragma once

#include <cstdint>
#include <string_view>

enum FieldKind : std::uint8_t {
  KindDecimal2 = 0,   // "00.00"
  KindText = 1,       // any other kind value edits as text too
  KindDate = 2,       // "00/00/00", MMDDYY
  KindDecimal1 = 3,   // "00.0"
  KindMonthYear = 4,  // "00/00", MMYY
  KindDigits = 5,
  KindLetters = 6,
};

inline constexpr std::string_view kBlankDecimal2 = "00.00";
inline constexpr std::string_view kBlankDecimal1 = "00.0";
inline constexpr std::string_view kBlankDate = "00/00/00";
inline constexpr std::string_view kBlankMonthYear = "00/00";

// The template of a number or date kind; empty for the kinds whose blank value is blanks.
constexpr std::string_view TemplateOf(std::uint8_t kind) {
  switch (kind) {
    case KindDecimal2:
      return kBlankDecimal2;
    case KindDecimal1:
      return kBlankDecimal1;
    case KindDate:
      return kBlankDate;
    case KindMonthYear:
      return kBlankMonthYear;
    default:
      return {};
  }
}

// What Backspace and the clearing put into a box of this kind and width: the template of a
// number or date kind, else `width` blanks (at most 17).
constexpr std::string_view BlankValue(std::uint8_t kind, std::size_t width) {
  constexpr std::string_view kBlanks = "                 ";
  const std::string_view template_text = TemplateOf(kind);
  return template_text.empty() ? kBlanks.substr(0, width) : template_text;
}
