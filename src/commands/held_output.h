// A command's output held back until it is known to be wanted (a card refused on its last row
// prints nothing): in memory up to a few megabytes, and past that in a temporary file of its
// own, already removed from its directory, so that the memory it takes does not grow with the
// card. Where no temporary file can be had, the rest is held in memory.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace commands {

class HeldOutput {
 public:
  HeldOutput() = default;
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  void Append(std::string_view text);
  bool empty() const { return size_ == 0; }
  // Everything held, in order, to `out`, but for its last `drop` bytes. False when what went
  // to the temporary file cannot be read back.
  bool WriteTo(std::ostream& out, std::size_t drop = 0);

 private:
  bool Spill();

  std::string memory_;
  int file_ = -1;
  std::size_t in_file_ = 0;
  bool no_file_ = false;  // one could not be had: everything stays in memory
  std::size_t size_ = 0;
};

}  // namespace commands
