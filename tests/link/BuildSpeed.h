#pragma once

// How much slower this build runs than a plain optimised one: waits for a condition
// are this many times longer under a sanitizer, so a slow build never times out where
// nothing is wrong. Nothing measures speed with it.
#if defined(__SANITIZE_THREAD__)
inline constexpr int buildSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int buildSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr int buildSlowdown = 10;
#elif __has_feature(address_sanitizer)
inline constexpr int buildSlowdown = 4;
#else
inline constexpr int buildSlowdown = 1;
#endif
#else
inline constexpr int buildSlowdown = 1;
#endif
