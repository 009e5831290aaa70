// Which vector instructions the studio's pixel loops may use on this processor.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
/// Loops with a form for AVX2 build it with a target attribute, and choose it at run time.
#define TRELVO_AVX2 1
#define TRELVO_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace trelvo {

/// Whether the processor runs AVX2, asked once.
inline bool has_avx2() {
#ifdef TRELVO_AVX2
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

}  // namespace trelvo
