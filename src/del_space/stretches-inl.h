// Long uniform stretches of sized text, units without a space or (after a
// space) of spaces only, taken in big steps. Per-target include guard.
#if defined(DELSPACE_STRETCHES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_STRETCHES_INL_H_
#undef DELSPACE_STRETCHES_INL_H_
#else
#define DELSPACE_STRETCHES_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/unit_masks-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

// Keeps the bytes s[i, i + count) whole: moves them to s + j, a vector at a
// time, and advances j. Each store reaches at most the input that it moves,
// which is loaded just before it. Until the first byte is dropped (j == i),
// nothing moves.
HWY_INLINE void keepWhole(D d, std::uint8_t* s, std::size_t i, std::size_t& j, std::size_t count)
{
    const std::size_t lanes = hn::Lanes(d);
    if (j != i) {
        for (std::size_t k = 0; k < count; k += lanes) {
            hn::StoreU(hn::LoadU(d, s + i + k), d, s + j + k);
        }
    }
    j += count;
}

// Four units at i with no space at all, or (after a space) of spaces only,
// go in one step: kept whole or skipped. Returns whether they did. Works on
// the units' bits rather than on masks combined across vectors, which not
// every target's capped vectors keep right. Loads all four units, so only
// for text whose size is known.
HWY_INLINE bool passFourUnits(D d, std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                              std::uint64_t& prevSpace)
{
    constexpr std::size_t span = 4 * unit;
    if (i + span > n) {
        return false;
    }
    std::uint64_t any = 0;
    std::uint64_t all = ~std::uint64_t{0};
    for (std::size_t k = 0; k < span; k += unit) {
        const std::uint64_t spaces = unitBits(d, s + i + k, ' ');
        any |= spaces;
        all &= spaces;
    }
    if (any == 0) {
        keepWhole(d, s, i, j, span);
        i += span;
        prevSpace = 0;
        return true;
    }
    if (prevSpace != 0 && all == ~std::uint64_t{0}) {
        i += span;
        return true;
    }
    return false;
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
