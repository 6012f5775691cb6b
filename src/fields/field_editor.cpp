#include "fields/field_editor.h"

#include <array>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/strings.h"
#include "base/field_kinds.h"
#include "fields/objects.h"
#include "screen/beep_printer.h"
#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "screen/placement.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;

enum class Accepts { Digits, Printable, Letters };

// A check made on the caption when the edit ends; a failure resets it to the template.
struct Check {
  bool (*valid)(std::string_view caption);
  std::array<std::string_view, 3> alert;
};

constexpr Check kDateCheck{IsValidDate, kDateAlert};
constexpr Check kMonthYearCheck{IsValidMonthYear, kMonthYearAlert};

struct KindRule {
  std::string_view template_text;  // empty for a text kind, whose blank value is Width blanks
  Accepts accepts;
  bool capitals;  // "a".."z" become "A".."Z"
  int limit;      // characters after which the edit ends by itself; 0: the field's width
  const Check* check;
};

// Indexed by FieldKind.
constexpr std::array<KindRule, 7> kRules = {{
    {kBlankDecimal2, Accepts::Digits, false, 4, nullptr},        // KindDecimal2
    {"", Accepts::Printable, true, 0, nullptr},                  // KindText
    {kBlankDate, Accepts::Digits, false, 6, &kDateCheck},        // KindDate
    {kBlankDecimal1, Accepts::Digits, false, 3, nullptr},        // KindDecimal1
    {kBlankMonthYear, Accepts::Digits, false, 4, &kMonthYearCheck},  // KindMonthYear
    {"", Accepts::Digits, false, 0, nullptr},                    // KindDigits
    {"", Accepts::Letters, true, 0, nullptr},                    // KindLetters
}};

const KindRule& RuleFor(std::uint8_t kind) {
  return kind < kRules.size() ? kRules[kind] : kRules[KindText];
}

bool IsAccepted(Accepts accepts, int ch) {
  switch (accepts) {
    case Accepts::Digits:
      return ch >= '0' && ch <= '9';
    case Accepts::Printable:
      return ch >= ' ' && ch <= 'z';
    case Accepts::Letters:
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  }
  return false;
}

// The typed digits right-justified into the template's digit positions; the positions not yet
// reached keep their "0".
std::string FillTemplate(std::string_view template_text, std::string_view digits) {
  std::string display(template_text);
  std::size_t next = digits.size();
  for (std::size_t i = display.size(); i > 0 && next > 0; --i) {
    if (display[i - 1] == '0') display[i - 1] = digits[--next];
  }
  return display;
}

void ClearField(const Field& field) {
  Window(field.X, field.Y, field.X + field.Width - 1, field.Y + field.Height - 1);
  SetColors(field.HiFg, field.HiBg);
  ClrScr();
}

}  // namespace

EditKey RunEditor(Field& field) {
  const KindRule& rule = RuleFor(field.Kind);
  const bool is_template = !rule.template_text.empty();
  const int limit = rule.limit > 0 ? rule.limit : field.Width;

  std::string typed;
  std::string display;
  int count = 0;
  bool done = false;
  EditKey result = KeyFilled;

  // An accepted character, typed or pasted.
  const auto take = [&](int ch) {
    if (rule.capitals && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    typed.push_back(static_cast<char>(ch));
    ++count;
    if (is_template) {
      display = FillTemplate(rule.template_text, typed);
      WriteAttrAt(1, 1, display, field.HiFg, field.HiBg);
    } else {
      ClearField(field);
      WriteAttrAt(field.Width + 1 - count, 1, typed, field.HiFg, field.HiBg);
    }
  };

  do {
    const platform::Key key = ReadKey();
    int ch = key.code;
    if (key.IsPaste()) {
      // A paste is text for this box alone: what the box takes goes in as if typed, up to the
      // box's end; everything else (line breaks, tabs, characters the box refuses, what does
      // not fit) is left out with one beep. None of it acts as a key.
      bool left_out = false;
      for (const char c : key.pasted) {
        const int pasted = static_cast<std::uint8_t>(c);
        if (count < limit && IsAccepted(rule.accepts, pasted)) {
          take(pasted);
        } else {
          left_out = true;
        }
      }
      if (left_out) Beep();
      continue;
    }
    if (key.Is(kBackspace)) {
      typed.clear();
      count = 0;
      field.Caption = is_template ? std::string(rule.template_text) : Spaces(field.Width);
      WriteAttrAt(1, 1, field.Caption.view(), field.HiFg, field.HiBg);
    }
    if (!key.extended && IsAccepted(rule.accepts, ch)) take(ch);
    if (key.extended) {
      result = EditKeyForScan(ch);
      done = true;
    }
    // An extended key whose scan code is 13 counts as Enter as well.
    if (ch == kEnter) {
      result = KeyEnter;
      done = true;
    }
  } while (!done && count < limit);

  // A key that ends the edit before anything was typed keeps the old value.
  if (!done || count > 0) field.Caption = is_template ? display : typed;

  if (rule.check != nullptr && !rule.check->valid(field.Caption.view())) {
    field.Caption = rule.template_text;
    AlertBox(rule.check->alert[0], rule.check->alert[1], rule.check->alert[2]);
  }
  return result;
}
