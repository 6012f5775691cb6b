// The races a model is fitted on or judged against: each race's name, every feature of each of
// its dogs, its first three where known, and the public's chances where the card gives them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "chances/features.h"

namespace chances {

// The first three of a race as places in its field (0 is its first dog); kUnknown where not
// known.
struct Finish {
  static constexpr int kUnknown = -1;
  std::array<int, 3> dogs{kUnknown, kUnknown, kUnknown};
};

class RaceTable {
 public:
  // `public_chances` is empty, or one chance for each dog (the odds-implied 1 / (odds + 1)).
  void Add(std::string name, std::span<const DogFeatures> dogs, const Finish& finish,
           std::span<const double> public_chances = {});
  // Every race of `other` after these.
  void Append(const RaceTable& other);

  std::size_t races() const { return names_.size(); }
  std::size_t dogs() const { return dogs_.size(); }
  const std::string& name(std::size_t race) const { return names_[race]; }
  // The race's dogs are the table's [first_dog(race), first_dog(race + 1)).
  std::size_t first_dog(std::size_t race) const { return starts_[race]; }
  std::span<const DogFeatures> dogs(std::size_t race) const {
    return {dogs_.data() + starts_[race], starts_[race + 1] - starts_[race]};
  }
  const Finish& finish(std::size_t race) const { return finish_[race]; }
  void set_finish(std::size_t race, const Finish& finish) { finish_[race] = finish; }
  // Empty when the card does not give the public's chance of every dog of the race.
  std::span<const double> public_chances(std::size_t race) const;

  // The races of `races`, in that order.
  RaceTable Subset(std::span<const std::size_t> races) const;

 private:
  std::vector<std::string> names_;
  std::vector<DogFeatures> dogs_;
  std::vector<std::size_t> starts_{0};
  std::vector<Finish> finish_;
  std::vector<double> public_;  // per dog; NaN where the race has none
};

}  // namespace chances
