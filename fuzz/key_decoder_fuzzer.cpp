// Arbitrary terminal bytes, cut into arbitrary Feed calls with arbitrary Elapse calls between
// them. Whatever arrives, the decoder hands out PC key codes only (bytes, every 0 with its scan
// code in the same call, every paste whole with its length), a settled decoder holds nothing back, and the codes depend on the
// bytes and the time alone: one decoder fed the pieces, one fed each stretch between two Elapse
// calls in one go and one fed byte by byte must agree, since read(2) may cut the bytes anywhere.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

// The codes one call appended, from `from` on: each a byte, no extended key cut in two, and
// each paste a length within bounds and that many bytes.
void CheckCodes(const std::vector<int>& codes, std::size_t from) {
  for (std::size_t i = from; i < codes.size(); ++i) {
    if (codes[i] == platform::kPasteCode) {
      FUZZ_CHECK(i + 1 < codes.size());
      const int length = codes[++i];
      FUZZ_CHECK(length >= 1 && length <= static_cast<int>(platform::kLongestPaste));
      FUZZ_CHECK(i + static_cast<std::size_t>(length) < codes.size());
      for (int k = 0; k < length; ++k) {
        ++i;
        FUZZ_CHECK(codes[i] >= 0 && codes[i] <= 255);
      }
      continue;
    }
    FUZZ_CHECK(codes[i] >= 0 && codes[i] <= 255);
    if (codes[i] == 0) {
      ++i;
      FUZZ_CHECK(i < codes.size());
      FUZZ_CHECK(codes[i] >= 0 && codes[i] <= 255);
    }
  }
}

void CheckState(const platform::KeyDecoder& decoder, int timeout) {
  const int until = decoder.MillisecondsUntilSettled();
  FUZZ_CHECK(decoder.Pending() == (until >= 0));
  FUZZ_CHECK(until >= -1 && until <= timeout);
}

// One decoder and the codes it has handed out so far.
struct Run {
  Run(int timeout, platform::KeyFamily family) : decoder(timeout, family), timeout(timeout) {}

  void Feed(const std::string& bytes) {
    const std::size_t from = codes.size();
    decoder.Feed(bytes, codes);
    CheckCodes(codes, from);
    CheckState(decoder, timeout);
  }

  void Elapse(int milliseconds) {
    const int until = decoder.MillisecondsUntilSettled();
    const std::size_t from = codes.size();
    decoder.Elapse(milliseconds, codes);
    CheckCodes(codes, from);
    CheckState(decoder, timeout);
    if (until >= 0 && milliseconds >= until) {
      // The timeout has passed: whatever was held back is settled.
      FUZZ_CHECK(!decoder.Pending());
    } else {
      // Too early, or nothing pending: no key comes out.
      FUZZ_CHECK(codes.size() == from);
      FUZZ_CHECK(decoder.Pending() == (until >= 0));
      if (until >= 0) {
        FUZZ_CHECK(decoder.MillisecondsUntilSettled() == until - std::max(milliseconds, 0));
      }
    }
  }

  platform::KeyDecoder decoder;
  int timeout;
  std::vector<int> codes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int timeout = input.ConsumeBool() ? platform::KeyDecoder::kDefaultEscapeTimeoutMs
                                          : input.ConsumeIntegralInRange(1, 1000);
  // The Linux console reads one sequence differently; every other rule holds there too.
  const platform::KeyFamily family =
      input.ConsumeBool() ? platform::KeyFamily::kLinuxConsole : platform::KeyFamily::kCommon;
  Run cut(timeout, family), whole(timeout, family), bytewise(timeout, family);
  std::string stretch;  // what `whole` has not been fed yet

  const auto elapse = [&](int milliseconds) {
    whole.Feed(stretch);
    stretch.clear();
    cut.Elapse(milliseconds);
    whole.Elapse(milliseconds);
    bytewise.Elapse(milliseconds);
    FUZZ_CHECK(cut.codes == whole.codes);
    FUZZ_CHECK(cut.codes == bytewise.codes);
  };

  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange(0, 3) != 0) {
      const std::string piece = input.ConsumeRandomLengthString(24);
      cut.Feed(piece);
      stretch += piece;
      for (const char byte : piece) bytewise.Feed(std::string(1, byte));
    } else {
      elapse(input.ConsumeIntegralInRange(-5, timeout + 5));
    }
  }
  elapse(0);
  // The end of input, then a quiet line: everything held back comes out.
  elapse(timeout);
  FUZZ_CHECK(!cut.decoder.Pending());
  return 0;
}
