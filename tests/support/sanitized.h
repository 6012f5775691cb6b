// Whether the tests run in the sanitizer build, where the code runs ten to twenty times slower:
// a test of figures over many races runs there on few, for the memory checks alone.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HANDICAPPER_TESTS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HANDICAPPER_TESTS_SANITIZED 1
#endif

namespace testing_support {

#ifdef HANDICAPPER_TESTS_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace testing_support
