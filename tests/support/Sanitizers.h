#pragma once

// TAKTIVA_UNDER_SANITIZER is 1 when this unit is built with AddressSanitizer, ThreadSanitizer or
// MemorySanitizer, which bring their own allocator and intercept the C library's blocking calls:
// the tests that replace those functions to count them step aside there. GCC says so with
// __SANITIZE_*__, clang only through __has_feature.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    #define TAKTIVA_UNDER_SANITIZER 1
#endif

#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #undef TAKTIVA_UNDER_SANITIZER
        #define TAKTIVA_UNDER_SANITIZER 1
    #endif
#endif

#if ! defined(TAKTIVA_UNDER_SANITIZER)
    #define TAKTIVA_UNDER_SANITIZER 0
#endif
