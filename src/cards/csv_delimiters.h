// Finds the bytes of CSV text that reading must look at one by one (comma, quote, CR, LF and
// NUL) a vector or a machine word at a time, so that the bytes between them, nearly all of a
// card, are passed over in bulk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cards {

// How the bytes are searched: 8 at a time in a machine word (any processor), or 64 at a time
// with the processor's SSE2 or AVX2 vector instructions.
enum class CsvSearch { kWord, kSse2, kAvx2 };

inline constexpr CsvSearch kCsvSearches[] = {CsvSearch::kWord, CsvSearch::kSse2, CsvSearch::kAvx2};

// Whether this processor (and this build) has it.
bool Supported(CsvSearch search);
// The fastest this processor has: AVX2, else SSE2, else the word (measured by csv_parse_bench).
CsvSearch BestCsvSearch();
std::string_view Name(CsvSearch search);

// The offsets from the start of `bytes` (under 4 GiB) of its commas, quotes, CRs, LFs and NULs,
// in order, written to `offsets` (which has room for one per byte); returns how many. `search`
// must be Supported.
std::size_t FindCsvDelimiters(CsvSearch search, std::string_view bytes, std::uint32_t* offsets);

}  // namespace cards
