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

// The capabilities in which the targets differ, each named once for what it
// is and evaluated for the target being compiled. Only the two packing
// files (pack_compress-inl.h, pack_shuffle-inl.h) test them: there each
// difference is a small function of its own.
//
// Mask registers (AVX-512): a compare gives a register of bits, one a lane.
#define DELSPACE_MASK_REGISTERS (HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL)
// A native byte compress (AVX-512 with VBMI2), with masked loads that read
// no byte outside the mask: a unit is packed in a register.
#define DELSPACE_BYTE_COMPRESS (HWY_TARGET == HWY_AVX3_DL)
// A movemask, a vector's top bits moved to a general register, where the
// mask is a vector (x86 without mask registers: SSSE3, SSE4, AVX2).
#define DELSPACE_MOVEMASK (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSSE3 && !DELSPACE_MASK_REGISTERS)
// x86's byte shuffle (SSSE3 on): it indexes by the low nibble and gives 0
// for an index from 0x80; with it, x86's moves of a vector's 64-bit halves.
#define DELSPACE_NIBBLE_SHUFFLE (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSSE3)
// A popcount instruction on general registers (x86 from SSE4 on).
#define DELSPACE_POPCNT (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4)
// Judging in 256-bit vectors or wider, without a compress (AVX2, and
// AVX-512 without VBMI2, which packs as AVX2 does): a unit's bytes are held
// in two 32-byte parts, and its groups are packed one 128-bit shuffle each,
// as joining their table entries in a wide index costs lane inserts and
// extracts that the stores wait on.
#define DELSPACE_GROUP_SHUFFLES (HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3)
// Sizeless vectors (SVE, RVV): no struct can hold one as a member.
#define DELSPACE_SIZELESS_VECTORS                                                                  \
    (HWY_TARGET == HWY_SVE || HWY_TARGET == HWY_SVE2 || HWY_TARGET == HWY_SVE_256 ||               \
     HWY_TARGET == HWY_SVE2_128 || HWY_TARGET == HWY_RVV)

#endif
