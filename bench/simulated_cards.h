// The bench's cards, of the shape simulate writes (several past-performance rows a dog, the
// race's and the dog's columns repeated on each), every dog under a name of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct BenchCard {
  std::filesystem::path path;
  long races = 0;
  long dogs = 0;
  long rows = 0;  // without the header
  std::size_t bytes = 0;
};

// Writes simulate's card `simulated` to `path` `copies` times over, each copy after the first
// with its races renamed; every dog whose name an earlier dog has is given one of its own, so
// each of the card's dogs is a new dog to an empty database. `names`, when given, gets every
// dog's name in card order.
BenchCard WriteBenchCard(const std::filesystem::path& simulated, const std::filesystem::path& path,
                         int copies, std::vector<std::string>* names = nullptr);

}  // namespace bench
