/*
 * Computes CRC-32C with the SSE4.2 instruction where an x86-64 processor has it, and with a table
 * built at compile time otherwise. Both ways take and return the uninverted register, so Crc32c
 * alone does the inversions.
 */
#include "files/checksum.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace files {
namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78;  // reflected

// Entry i is the register after shifting out byte i. For 128, seven shifts leave 1 and the eighth
// gives kPolynomial.
constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
    table[i] = crc;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

std::uint32_t ByTable(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc) {
  for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t ByInstruction(const std::uint8_t* bytes,
                                                              std::size_t size,
                                                              std::uint32_t crc) {
  std::uint64_t wide = crc;
  for (; size >= 8; bytes += 8, size -= 8) {
    std::uint64_t word;
    // memcpy lets the bytes start at any alignment.
    std::memcpy(&word, bytes, sizeof word);
    wide = __builtin_ia32_crc32di(wide, word);
  }
  auto narrow = static_cast<std::uint32_t>(wide);
  for (; size > 0; ++bytes, --size) narrow = __builtin_ia32_crc32qi(narrow, *bytes);
  return narrow;
}

bool HasInstruction() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

std::uint32_t Crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Inverting undoes the final inversion of the previous part, so a checksum continues across
  // parts; the default 0 becomes the all-ones start.
  crc = ~crc;
#if defined(__x86_64__)
  if (HasInstruction()) return ~ByInstruction(bytes.data(), bytes.size(), crc);
#endif
  return ~ByTable(bytes.data(), bytes.size(), crc);
}

}  // namespace files
