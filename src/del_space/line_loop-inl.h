// The per-line rule over whole units, for the stream. Per-target include
// guard.
#if defined(DELSPACE_LINE_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_LINE_LOOP_INL_H_
#undef DELSPACE_LINE_LOOP_INL_H_
#else
#define DELSPACE_LINE_LOOP_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/unit_masks-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

// A unit's bytes as the per-line loop carries them to its packing, a unit
// late: in a register where a unit is one vector (AVX3_DL), so that the
// packing need not load them again just behind the last unit's store; else
// where they are.
#if HWY_TARGET == HWY_AVX3_DL
using HeldUnit = hn::Vec<D>;

HWY_INLINE HeldUnit holdUnit(const std::uint8_t* p)
{
    return hn::LoadU(D(), p);
}

HWY_INLINE std::uint64_t heldBits(HeldUnit bytes, std::uint8_t c)
{
    return maskBits(D(), hn::Eq(bytes, hn::Set(D(), c)));
}

HWY_INLINE void packHeld(HeldUnit bytes, std::uint64_t keep, std::size_t count, std::uint8_t* to,
                         bool direct)
{
    hn::Mask<D> mask;
    mask.raw = _cvtu64_mask64(keep);
    storeKept(D(), bytes, mask, count, direct, to);
}
#else
using HeldUnit = const std::uint8_t*;

HWY_INLINE HeldUnit holdUnit(const std::uint8_t* p)
{
    return p;
}

HWY_INLINE std::uint64_t heldBits(HeldUnit bytes, std::uint8_t c)
{
    return unitBits(D(), bytes, c);
}

HWY_INLINE void packHeld(HeldUnit bytes, std::uint64_t keep, std::size_t count, std::uint8_t* to,
                         bool direct)
{
    packUnit(bytes, keep, count, to, direct);
}
#endif

// The bytes of a unit that the per-line rule looks at.
struct LineBits {
    std::uint64_t spaces;
    std::uint64_t lf;
    std::uint64_t cr;
};

HWY_INLINE LineBits lineBits(HeldUnit bytes)
{
    return {heldBits(bytes, ' '), heldBits(bytes, '\n'), heldBits(bytes, '\r')};
}

// The per-line rule keeps the last space of a run, not the first, so that
// each run is judged where it ends: its space goes if a line end (LF, or CR
// LF) follows, and so does every space of a run that began a line (after an
// LF, at the start, or carried over as "leading" from the unit before).
// Returns the unit's drop mask; needs the next unit's bits.
HWY_INLINE std::uint64_t lineDrop(const LineBits& unitBits, const LineBits& next,
                                  std::uint64_t& prevSpace, std::uint64_t& leading)
{
    const std::uint64_t spaces = unitBits.spaces;
    const std::uint64_t lf = unitBits.lf;
    // Adding a run's first bit carries through the run and clears it: the
    // runs that begin a line are the spaces that the sum cleared.
    const std::uint64_t seeds = spaces & (lf << 1 | leading);
    const std::uint64_t leadRuns = spaces & ~(spaces + seeds);
    const std::uint64_t spaceNext = spaces >> 1 | next.spaces << (unit - 1);
    const std::uint64_t lfNext = lf >> 1 | next.lf << (unit - 1);
    const std::uint64_t crNext = unitBits.cr >> 1 | next.cr << (unit - 1);
    const std::uint64_t lfAfterNext = lf >> 2 | next.lf << (unit - 2);
    prevSpace = spaces >> (unit - 1);
    leading = (leadRuns | lf) >> (unit - 1);
    return spaces & (leadRuns | spaceNext | lfNext | (crNext & lfAfterNext));
}

// The per-line rule on the units of s[i, n) while the unit after each is
// there too, so it stops two units short of n.
HWY_INLINE void lineUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                          std::uint64_t& prevSpace, std::uint64_t& leading)
{
    if (i + 2 * unit > n) {
        return;
    }
    const std::size_t wholeBelow = wholeStoresBelow(D(), s, i, n);
    HeldUnit bytes = holdUnit(s + i);
    LineBits bits = lineBits(bytes);
    // Until the first byte is dropped, the bytes stay where they are.
    while (j == i && i + 2 * unit <= n) {
        const HeldUnit nextBytes = holdUnit(s + i + unit);
        const LineBits next = lineBits(nextBytes);
        const std::uint64_t drop = lineDrop(bits, next, prevSpace, leading);
        const std::size_t count = unit - hwy::PopCount(drop);
        if (drop != 0) {
            packHeld(bytes, ~drop, count, s + j, i < wholeBelow);
        }
        j += count;
        i += unit;
        bytes = nextBytes;
        bits = next;
    }
    while (i + 2 * unit <= n) {
        const HeldUnit nextBytes = holdUnit(s + i + unit);
        const LineBits next = lineBits(nextBytes);
        const std::uint64_t drop = lineDrop(bits, next, prevSpace, leading);
        const std::size_t count = unit - hwy::PopCount(drop);
        packHeld(bytes, ~drop, count, s + j, i < wholeBelow);
        j += count;
        i += unit;
        bytes = nextBytes;
        bits = next;
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
