#ifndef DELSPACE_ENGINE_CONFIG_H
#define DELSPACE_ENGINE_CONFIG_H

// What the SIMD engine needs to know of the machine before any of its
// -inl.h files is read: each of them includes this first.

// The packed words and the bit masks are assembled in lane order, which is
// memory order only on little-endian machines; others take the byte loops.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define DELSPACE_LITTLE_ENDIAN 1
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define DELSPACE_LITTLE_ENDIAN 0
#elif defined(_WIN32)
#define DELSPACE_LITTLE_ENDIAN 1
#else
#error "unknown byte order: define DELSPACE_LITTLE_ENDIAN to 1 or 0"
#endif

// Whether the target being compiled (HWY_TARGET, evaluated where this is
// used) runs the vector engine; the others run the byte loops.
#define DELSPACE_VECTOR_TARGET (HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN)

// The target families, spelled once, each evaluated for the target being
// compiled. x86: every x86 target, all with SSSE3's byte shuffle; from SSE4
// on with a popcount instruction. AVX-512: a mask register per compare; with
// VBMI2 a native byte compress too. The 256-bit x86 targets pack four groups
// per shuffle; SSSE3 and SSE4 are 128-bit x86.
#define DELSPACE_X86 (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSSE3)
#define DELSPACE_POPCNT (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4)
#define DELSPACE_AVX512 (HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL)
#define DELSPACE_BYTE_COMPRESS (HWY_TARGET == HWY_AVX3_DL)
#define DELSPACE_X86_128 (HWY_ARCH_X86 && (HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3))
#define DELSPACE_X86_256 (HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3)

#endif
