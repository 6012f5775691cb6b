#include "cards/refusal_report.h"

#include <algorithm>
#include <utility>

#include "cards/card_text.h"

namespace cards {

RefusalReport::RefusalReport(std::string file, std::size_t shown)
    : file_(std::move(file)), shown_(shown) {}

void RefusalReport::Add(Refusal refusal) {
  const std::size_t order = count_++;
  Keep(Kept{order, std::move(refusal)});
}

void RefusalReport::Merge(const RefusalReport& later) {
  // The count is raised only after the loop, so each later refusal's order is shifted by the same
  // amount and falls behind those already here for the same row.
  for (const Kept& kept : later.kept_) Keep(Kept{count_ + kept.order, kept.refusal});
  count_ += later.count_;
}

void RefusalReport::Keep(Kept kept) {
  const auto before = [](const Kept& a, const Kept& b) {
    return a.refusal.row != b.refusal.row ? a.refusal.row < b.refusal.row : a.order < b.order;
  };
  // Only the shown ones are kept: a file of a million bad rows costs no memory.
  if (kept_.size() == shown_ && (shown_ == 0 || !before(kept, kept_.back()))) return;
  // With two shown and rows 5 and 9 kept, row 7 goes in between and 9 is dropped; another refusal
  // of row 9 would have been turned away above.
  kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), kept, before), std::move(kept));
  if (kept_.size() > shown_) kept_.pop_back();
}

void RefusalReport::Write(std::ostream& out) const {
  for (const Kept& kept : kept_) out << Line(file_, kept.refusal) << '\n';
  const std::size_t rest = count_ - kept_.size();
  if (rest > 0) {
    out << file_ << ": " << rest << (rest == 1 ? " more refusal" : " more refusals") << '\n';
  }
}

std::vector<Refusal> RefusalReport::ShownRefusals() const {
  std::vector<Refusal> shown;
  for (const Kept& kept : kept_) shown.push_back(kept.refusal);
  return shown;
}

std::string RefusalReport::Line(const std::string& file, const Refusal& refusal) {
  // What stops the file as a whole (it cannot be opened, say) is the program's own error, and
  // named as its other errors are.
  std::string line = refusal.row > 0 ? file + ":" + std::to_string(refusal.row) + ": "
                                     : std::string(kProgram) + ": " + file + ": ";
  if (!refusal.column.empty()) {
    line += "column " + ShownValue(refusal.column) + ": '" + ShownValue(refusal.value) + "': ";
  }
  return line + refusal.message;
}

}  // namespace cards
