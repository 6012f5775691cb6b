#include "cards/csv_delimiters.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define CARDS_CSV_X86 1
#endif

namespace cards {
namespace {

constexpr std::size_t kBlock = 64;

// Each block's delimiters as 64 bits, bit i for its byte i; then their offsets, in order.
__attribute__((always_inline)) inline std::size_t WriteOffsets(std::uint64_t bits,
                                                               std::uint32_t base,
                                                               std::uint32_t* out) {
  std::size_t n = 0;
  while (bits != 0) {
    out[n++] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  return n;
}

// Runs `mask` over every whole block, then over the rest copied into a block padded with a byte
// that is no delimiter, its bits past the end dropped. Inlined into each search, so that the
// vector instructions of the caller's build reach the block's mask.
template <typename Mask>
__attribute__((always_inline)) inline std::size_t Search(std::string_view bytes,
                                                         std::uint32_t* offsets, Mask mask) {
  std::size_t found = 0;
  std::size_t at = 0;
  for (; at + kBlock <= bytes.size(); at += kBlock) {
    found += WriteOffsets(mask(bytes.data() + at), static_cast<std::uint32_t>(at), offsets + found);
  }
  if (at < bytes.size()) {
    alignas(kBlock) char last[kBlock];
    std::memset(last, 'x', kBlock);
    const std::size_t rest = bytes.size() - at;
    std::memcpy(last, bytes.data() + at, rest);
    const std::uint64_t bits = mask(last) & ((std::uint64_t{1} << rest) - 1);
    found += WriteOffsets(bits, static_cast<std::uint32_t>(at), offsets + found);
  }
  return found;
}

// Eight bytes at a time: a byte's top bit says it is zero, exactly (no carry crosses a byte).
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t Spread(unsigned char c) { return 0x0101010101010101ULL * c; }

// The top bit of each byte of `word` that is not zero.
inline std::uint64_t NonZero(std::uint64_t word) { return ((word & kLow7) + kLow7) | word; }

inline std::uint64_t WordBits(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  const std::uint64_t other = NonZero(word ^ Spread(',')) & NonZero(word ^ Spread('"')) &
                              NonZero(word ^ Spread('\r')) & NonZero(word ^ Spread('\n')) &
                              NonZero(word);
  // The top bit of each delimiter byte, gathered into the word's top eight bits in byte order.
  const std::uint64_t flags = (~other & ~kLow7) >> 7;
  return (flags * 0x0102040810204080ULL) >> 56;
}

std::uint64_t WordMask(const char* block) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kBlock; i += 8) bits |= WordBits(block + i) << i;
  return bits;
}

#ifdef CARDS_CSV_X86

inline std::uint64_t Sse2Bits(const char* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hit =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
  hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
}

std::uint64_t Sse2Mask(const char* block) {
  return Sse2Bits(block) | Sse2Bits(block + 16) << 16 | Sse2Bits(block + 32) << 32 |
         Sse2Bits(block + 48) << 48;
}

__attribute__((target("avx2"))) inline std::uint64_t Avx2Bits(const char* at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i hit = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(',')),
                                _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')));
  hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
  hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
  hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

// The whole loop is built for AVX2, so that the block's search is inlined into it.
__attribute__((target("avx2"))) std::size_t Avx2Search(std::string_view bytes,
                                                       std::uint32_t* offsets) {
  return Search(
      bytes, offsets, [](const char* block) __attribute__((target("avx2"))) {
        return Avx2Bits(block) | Avx2Bits(block + 32) << 32;
      });
}

#endif

}  // namespace

bool Supported(CsvSearch search) {
  switch (search) {
    case CsvSearch::kWord:
      return true;
#ifdef CARDS_CSV_X86
    case CsvSearch::kSse2:
      return __builtin_cpu_supports("sse2");
    case CsvSearch::kAvx2:
      return __builtin_cpu_supports("avx2");
#else
    case CsvSearch::kSse2:
    case CsvSearch::kAvx2:
      return false;
#endif
  }
  return false;
}

CsvSearch BestCsvSearch() {
  static const CsvSearch best = Supported(CsvSearch::kAvx2)   ? CsvSearch::kAvx2
                                : Supported(CsvSearch::kSse2) ? CsvSearch::kSse2
                                                              : CsvSearch::kWord;
  return best;
}

std::string_view Name(CsvSearch search) {
  switch (search) {
    case CsvSearch::kWord:
      return "word";
    case CsvSearch::kSse2:
      return "sse2";
    case CsvSearch::kAvx2:
      return "avx2";
  }
  return "?";
}

std::size_t FindCsvDelimiters(CsvSearch search, std::string_view bytes, std::uint32_t* offsets) {
  switch (search) {
#ifdef CARDS_CSV_X86
    case CsvSearch::kAvx2:
      return Avx2Search(bytes, offsets);
    case CsvSearch::kSse2:
      return Search(bytes, offsets, Sse2Mask);
#endif
    default:
      return Search(bytes, offsets, WordMask);
  }
}

}  // namespace cards
