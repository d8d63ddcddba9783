#include "del_space/cpu_targets.h"

#include <hwy/targets.h>  // the target bits only: no call into Highway's library

#include <cstdint>

#if HWY_ARCH_X86 && defined(_MSC_VER)
#include <intrin.h>
#elif HWY_ARCH_X86
#include <cpuid.h>
#elif HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace delspace {
namespace {

#if HWY_ARCH_X86
struct Registers {
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
};

Registers cpuid(std::uint32_t leaf)
{
    Registers r;
#ifdef _MSC_VER
    int out[4];
    __cpuidex(out, static_cast<int>(leaf), 0);
    r = {static_cast<std::uint32_t>(out[0]), static_cast<std::uint32_t>(out[1]),
         static_cast<std::uint32_t>(out[2]), static_cast<std::uint32_t>(out[3])};
#else
    __cpuid_count(leaf, 0, r.a, r.b, r.c, r.d);
#endif
    return r;
}

// Which register state the operating system saves (XCR0); call only where
// CPUID reports OSXSAVE.
std::uint64_t savedState()
{
#ifdef _MSC_VER
    return _xgetbv(0);
#else
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return static_cast<std::uint64_t>(high) << 32 | low;
#endif
}

bool has(std::uint32_t reg, std::uint32_t bits)
{
    return (reg & bits) == bits;
}

constexpr std::uint32_t bit(int k)
{
    return std::uint32_t{1} << k;
}

// Each target needs all the extensions that Highway compiles it with.
std::int64_t simdTargets()
{
    const std::uint32_t leaves = cpuid(0).a;
    const Registers one = cpuid(1);
    const Registers seven = leaves >= 7 ? cpuid(7) : Registers{};
    const Registers extended = cpuid(0x80000001U);
    std::int64_t targets = 0;
    // SSE, SSE2; SSE3, SSSE3
    if (!has(one.d, bit(25) | bit(26)) || !has(one.c, bit(0) | bit(9))) {
        return targets;
    }
    targets |= HWY_SSSE3;
    // SSE4.1, SSE4.2, CLMUL, AES
    if (!has(one.c, bit(19) | bit(20) | bit(1) | bit(25))) {
        return targets;
    }
    targets |= HWY_SSE4;
    // AVX with the ymm state saved (OSXSAVE, XCR0 bits 1 and 2), FMA, F16C;
    // AVX2, BMI1, BMI2; LZCNT
    if (!has(one.c, bit(27) | bit(28) | bit(12) | bit(29)) || !has(savedState(), 0x6) ||
        !has(seven.b, bit(5) | bit(3) | bit(8)) || !has(extended.c, bit(5))) {
        return targets;
    }
    targets |= HWY_AVX2;
    // AVX-512 F, DQ, BW, VL with the opmask and zmm state saved (XCR0 bits 5 to 7)
    if (!has(seven.b, bit(16) | bit(17) | bit(30) | bit(31)) || !has(savedState(), 0xE0)) {
        return targets;
    }
    targets |= HWY_AVX3;
    // VBMI, VBMI2, VAES, VPCLMULQDQ, VNNI, BITALG, VPOPCNTDQ
    if (has(seven.c, bit(1) | bit(6) | bit(9) | bit(10) | bit(11) | bit(12) | bit(14))) {
        targets |= HWY_AVX3_DL;
    }
    return targets;
}
#elif HWY_ARCH_ARM_A64 && defined(__linux__)
std::int64_t simdTargets()
{
    const unsigned long features = getauxval(AT_HWCAP);
    const unsigned long more = getauxval(AT_HWCAP2);
    std::int64_t targets = 0;
    if ((features & HWCAP_AES) != 0) {  // Highway builds NEON with AES
        targets |= HWY_NEON;
    }
    const bool sve = (features & HWCAP_SVE) != 0;
    const bool sve2 = sve && (more & HWCAP2_SVE2) != 0;
    const int vectorBytes = sve ? prctl(PR_SVE_GET_VL) & PR_SVE_VL_LEN_MASK : 0;
    if (sve) {
        targets |= HWY_SVE | (vectorBytes == 32 ? HWY_SVE_256 : 0);
    }
    if (sve2) {
        targets |= HWY_SVE2 | (vectorBytes == 16 ? HWY_SVE2_128 : 0);
    }
    return targets;
}
#else
// Elsewhere only what the compiler may assume of every CPU it builds for.
std::int64_t simdTargets()
{
    return HWY_STATIC_TARGET;
}
#endif

}  // namespace

std::int64_t cpuTargets()
{
    return simdTargets() | HWY_STATIC_TARGET | HWY_EMU128 | HWY_SCALAR;
}

}  // namespace delspace
