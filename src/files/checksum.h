// The checksum of the journal's parts: CRC-32C (the Castagnoli polynomial), which the processor
// computes itself where it can, so that checking a large journal costs little beside writing it.
#pragma once

#include <cstdint>
#include <span>

namespace files {

// The CRC-32C of `bytes`; `crc` is that of the bytes before them, for a checksum in parts.
std::uint32_t Crc32c(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace files
