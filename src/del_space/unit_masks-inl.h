// The bit masks of a 64-byte unit: which bytes are spaces, and which the
// whole-text rule keeps. Compiled once per target (per-target include guard).
#if defined(DELSPACE_UNIT_MASKS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_UNIT_MASKS_INL_H_
#undef DELSPACE_UNIT_MASKS_INL_H_
#else
#define DELSPACE_UNIT_MASKS_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/pack_tables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN
namespace hn = hwy::HWY_NAMESPACE;

// The text is taken 64 bytes at a time, a unit, whatever the vector size, so
// that the mask of a unit is one 64-bit word: bit k for byte k.
constexpr std::size_t unit = 64;
using D = hn::CappedTag<std::uint8_t, unit>;

// The bits of one vector's mask, straight from the compare into a general
// register where the instruction set allows (a mask register's move, or
// movemask), elsewhere through memory.
HWY_INLINE std::uint64_t maskBits(D d, hn::Mask<D> mask)
{
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    (void)d;
    return _cvtmask64_u64(mask.raw);
#elif HWY_TARGET == HWY_AVX2
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hn::VecFromMask(d, mask).raw));
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hn::VecFromMask(d, mask).raw));
#else
    std::uint8_t bytes[8] = {};
    const std::size_t stored = hn::StoreMaskBits(d, mask, bytes);
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, stored);  // little-endian: lane k is bit k
    return bits;
#endif
}

// Bit k is set when byte k of the unit at p is c.
HWY_INLINE std::uint64_t unitBits(D d, const std::uint8_t* p, std::uint8_t c)
{
    const std::size_t lanes = hn::Lanes(d);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += lanes) {
        bits |= maskBits(d, hn::Eq(hn::LoadU(d, p + k), hn::Set(d, c))) << k;
    }
    return bits;
}

// The spaces of the unit at p, which must be aligned to a unit; sets
// terminated when one of its bytes is NUL. Aligned loads never reach into
// another page.
HWY_INLINE std::uint64_t alignedSpaceBits(D d, const std::uint8_t* p, bool& terminated)
{
    const std::size_t lanes = hn::Lanes(d);
    const auto space = hn::Set(d, ' ');
    auto least = hn::Load(d, p);
    std::uint64_t bits = maskBits(d, hn::Eq(least, space));
    for (std::size_t k = lanes; k < unit; k += lanes) {
        const auto bytes = hn::Load(d, p + k);
        bits |= maskBits(d, hn::Eq(bytes, space)) << k;
        least = hn::Min(least, bytes);
    }
    terminated = !hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
    return bits;
}

// A unit's kept bytes may be stored a whole vector at a time, junk behind
// them included, only where later output is sure to overwrite that junk: at
// least a unit of bytes other than spaces, which every rule keeps, must
// follow from the unit's start (one more for a CR that the stream may hold
// back). Otherwise junk would land behind the result, where the old bytes
// must stay. Returns the start of the first full unit in [i, n) where that
// no longer holds; usually only the last one or two units of n.
HWY_INLINE std::size_t wholeStoresBelow(D d, const std::uint8_t* s, std::size_t i, std::size_t n)
{
    std::size_t words = 0;
    for (std::size_t a = i + (n - i) / unit * unit; a > i;) {
        a -= unit;
        words += unit - hwy::PopCount(unitBits(d, s + a, ' '));
        if (words > unit + 1) {
            return a + unit;
        }
    }
    return i;
}

// Bit k is set when byte k of a unit with these spaces is kept by the
// whole-text rule: it is no space, or the byte before it is no space.
// prevSpace is that "before" for byte 0, and becomes the unit's last byte.
HWY_INLINE std::uint64_t keepBits(std::uint64_t spaces, std::uint64_t& prevSpace)
{
    const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace));
    prevSpace = spaces >> (unit - 1);
    return keep;
}

// Whether a load of size bytes at p stays within the page of p.
HWY_INLINE bool withinPage(const std::uint8_t* p, std::size_t size)
{
    return reinterpret_cast<std::uintptr_t>(p) % 4096 <= 4096 - size;
}

// The bits below bit k, for k < 64.
HWY_INLINE std::uint64_t bitsBelow(std::size_t k)
{
    return (std::uint64_t{1} << k) - 1;
}

// Where the kept bytes of each 8-byte group of a unit go, counted from the
// unit's output: at(g) for group g, at(8) the unit's kept bytes in all.
// Worked out where each is used, so that they do not all wait in registers.
#if !(HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4)
// No popcount instruction to count on (SSSE3, portable targets), or one that
// works on vectors (Arm): the bits of each group counted within its own byte, then one
// multiply adds up every prefix at once.
class GroupOffsets {
  public:
    explicit GroupOffsets(std::uint64_t keep)
    {
        std::uint64_t c = keep - (keep >> 1 & 0x5555555555555555ULL);
        c = (c & 0x3333333333333333ULL) + (c >> 2 & 0x3333333333333333ULL);
        c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        sums_ = c * 0x0101010101010101ULL;  // byte g: groups 0 to g
    }

    std::size_t at(std::size_t g) const
    {
        return g == 0 ? 0 : sums_ >> (8 * g - 8) & 0xFF;
    }

  private:
    std::uint64_t sums_;
};
#else
// Each offset from a popcount of its own, so that no offset waits on the
// one before it.
class GroupOffsets {
  public:
    explicit GroupOffsets(std::uint64_t keep) : keep_(keep) {}

    std::size_t at(std::size_t g) const
    {
        return g == 0 ? 0 : hwy::PopCount(keep_ << (64 - 8 * g));
    }

  private:
    std::uint64_t keep_;
};
#endif

// How many bytes a keep mask keeps.
HWY_INLINE std::size_t keptCount(std::uint64_t keep)
{
    return GroupOffsets(keep).at(8);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
