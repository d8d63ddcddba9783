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

// The per-line rule keeps the last space of a run, not the first, so that
// each run is judged where it ends: its space goes if a line end (LF, or CR
// LF) follows, and so does every space of a run that began a line (after an
// LF, at the start, or carried over as "leading" from the unit before).
// Needs the next unit's bits, so it stops two units short of n.
HWY_INLINE void lineUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                          std::uint64_t& prevSpace, std::uint64_t& leading)
{
    const D d;
    if (i + 2 * unit > n) {
        return;
    }
    const std::size_t wholeBelow = wholeStoresBelow(d, s, i, n);
    std::uint64_t spaces = unitBits(d, s + i, ' ');
    std::uint64_t lf = unitBits(d, s + i, '\n');
    std::uint64_t cr = unitBits(d, s + i, '\r');
    while (i + 2 * unit <= n) {
        const std::uint64_t nextSpaces = unitBits(d, s + i + unit, ' ');
        const std::uint64_t nextLf = unitBits(d, s + i + unit, '\n');
        const std::uint64_t nextCr = unitBits(d, s + i + unit, '\r');
        // Adding a run's first bit carries through the run and clears it:
        // the runs that begin a line are the spaces that the sum cleared.
        const std::uint64_t seeds = spaces & (lf << 1 | leading);
        const std::uint64_t leadRuns = spaces & ~(spaces + seeds);
        const std::uint64_t spaceNext = spaces >> 1 | nextSpaces << (unit - 1);
        const std::uint64_t lfNext = lf >> 1 | nextLf << (unit - 1);
        const std::uint64_t crNext = cr >> 1 | nextCr << (unit - 1);
        const std::uint64_t lfAfterNext = lf >> 2 | nextLf << (unit - 2);
        const std::uint64_t drop =
            spaces & (leadRuns | spaceNext | lfNext | (crNext & lfAfterNext));
        prevSpace = spaces >> (unit - 1);
        leading = (leadRuns | lf) >> (unit - 1);
        const std::size_t count = unit - hwy::PopCount(drop);
        if (drop != 0 || j != i) {
            packUnit(s + i, ~drop, count, s + j, i < wholeBelow);
        }  // else nothing dropped so far: the bytes stay where they are
        j += count;
        i += unit;
        spaces = nextSpaces;
        lf = nextLf;
        cr = nextCr;
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
