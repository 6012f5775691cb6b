/*
 * Keeps the races end to end in flat arrays, so a race's dogs and their public chances share one
 * range of indices. Append and Subset both go through Add, which keeps those arrays in step.
 */
#include "chances/race_table.h"

#include <cmath>
#include <limits>

namespace chances {

void RaceTable::Add(std::string name, std::span<const DogFeatures> dogs, const Finish& finish,
                    std::span<const double> public_chances) {
  names_.push_back(std::move(name));
  dogs_.insert(dogs_.end(), dogs.begin(), dogs.end());
  // The end of this race is the start of the next: fields of 8 and 7 dogs make starts_ 0, 8, 15.
  starts_.push_back(dogs_.size());
  finish_.push_back(finish);
  if (public_chances.size() == dogs.size()) {
    public_.insert(public_.end(), public_chances.begin(), public_chances.end());
  } else {
    public_.insert(public_.end(), dogs.size(), std::numeric_limits<double>::quiet_NaN());
  }
}

void RaceTable::Append(const RaceTable& other) {
  for (std::size_t race = 0; race < other.races(); ++race) {
    Add(other.name(race), other.dogs(race), other.finish(race), other.public_chances(race));
  }
}

std::span<const double> RaceTable::public_chances(std::size_t race) const {
  const std::span<const double> chances(public_.data() + starts_[race],
                                        starts_[race + 1] - starts_[race]);
  for (double chance : chances) {
    // Written so that NaN fails too: one dog without a chance empties the whole race's span.
    if (!(chance > 0)) return {};
  }
  return chances;
}

RaceTable RaceTable::Subset(std::span<const std::size_t> races) const {
  RaceTable subset;
  for (std::size_t race : races) {
    subset.Add(names_[race], dogs(race), finish_[race], public_chances(race));
  }
  return subset;
}

}  // namespace chances
