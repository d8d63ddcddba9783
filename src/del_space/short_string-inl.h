// Strings that end close to where they start, the most common kind (names,
// fields, tokens): one load of the bytes at the start, checked to stay within
// its page, then the masks and the length from one compare each, and exactly
// the kept bytes stored, in a few vector steps with no loop. Per-target
// include guard.
#if defined(DELSPACE_SHORT_STRING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_SHORT_STRING_INL_H_
#undef DELSPACE_SHORT_STRING_INL_H_
#else
#define DELSPACE_SHORT_STRING_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// The window: 32 bytes, two blocks packed and stored tight, one behind the
// other. AVX3_DL takes it too, so that short strings run one path on every
// target.
constexpr std::size_t window = 32;

// Collapses the n bytes at s (n <= window) whose two blocks are loaded, the
// trailing run cut; returns the new length.
HWY_INLINE std::size_t collapseWindow(std::uint8_t* s, Block low, Block high, std::size_t n)
{
    const D16 d16;
    const auto space = hn::Set(d16, ' ');
    const std::uint64_t keep =
        shortKeep(maskBits(d16, hn::Eq(low, space)) | maskBits(d16, hn::Eq(high, space)) << 16, n);
    const std::size_t first = packBlockTight(low, keep & 0xFFFF, s);
    return first + packBlockTight(high, keep >> 16 & 0xFFFF, s + first);
}

// A string that ends within the window at s; returns false for any other.
HWY_INLINE bool shortString(std::uint8_t* s)
{
    const D16 d16;
    if (!withinPage(s, window)) {
        return false;
    }
    const auto low = hn::LoadU(d16, s);
    const auto high = hn::LoadU(d16, s + 16);
    const auto zero = hn::Zero(d16);
    const std::uint64_t nuls = maskBits(d16, hn::Eq(low, zero)) | maskBits(d16, hn::Eq(high, zero))
                                                                      << 16;
    if (nuls == 0) {
        return false;
    }
    s[collapseWindow(s, low, high, hwy::Num0BitsBelowLS1Bit_Nonzero64(nuls))] = 0;
    return true;
}

// Sized text of at most a window, where the window's load stays within its
// page (with byte compress: of at most a unit); returns false for any other.
// No load for empty text, whose pointer may lead anywhere.
HWY_INLINE bool shortBuffer(std::uint8_t* s, std::size_t n, std::size_t& length)
{
    const D16 d16;
    if (n == 0) {
        length = 0;
        return true;
    }
    if (n <= window && withinPage(s, window)) {
        length = collapseWindow(s, hn::LoadU(d16, s), hn::LoadU(d16, s + 16), n);
        return true;
    }
    return collapseUnit(s, n, length);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
