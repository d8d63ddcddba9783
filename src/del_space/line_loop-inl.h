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

#include <array>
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

// What the per-line rule carries of a unit to the next step, where it is
// judged with the unit after it: the masks of its spaces and line ends, or
// (AVX3_DL) its bytes, whose masks are made with the next unit's in mask
// registers.
struct LineBits {
    std::uint64_t spaces;
    std::uint64_t lf;
    std::uint64_t cr;
};

// Where a run of spaces began a line (after an LF, at the start, or carried
// over as "leading" from the unit before), all of it goes. Adding a run's
// first bit carries through the run and clears it: the runs that begin a
// line are the spaces that the sum cleared. Updates prevSpace and leading
// for the next unit.
HWY_INLINE std::uint64_t leadingRuns(std::uint64_t spaces, std::uint64_t lf,
                                     std::uint64_t& prevSpace, std::uint64_t& leading)
{
    const std::uint64_t seeds = spaces & (lf << 1 | leading);
    const std::uint64_t runs = spaces & ~(spaces + seeds);
    prevSpace = spaces >> (unit - 1);
    leading = (runs | lf) >> (unit - 1);
    return runs;
}

// The per-line rule keeps the last space of a run, not the first, so that
// each run is judged where it ends: its space goes if a line end (LF, or CR
// LF) follows, and so does every space of a run that began a line. Returns
// the unit's drop mask; needs the next unit.
#if HWY_TARGET == HWY_AVX3_DL
using LineCarry = HeldUnit;

HWY_INLINE LineCarry lineCarry(HeldUnit bytes)
{
    return bytes;
}

// For byte shuffles of a unit and the next: byte k of the result is byte
// k + shift of the text.
template <std::size_t kShift> struct BytesAfter {
    alignas(64) static constexpr std::array<std::uint8_t, unit> index = [] {
        std::array<std::uint8_t, unit> bytes{};
        for (std::size_t k = 0; k < unit; ++k) {
            bytes[k] = static_cast<std::uint8_t>(k + kShift);
        }
        return bytes;
    }();
};

HWY_INLINE std::uint64_t lineDrop(LineCarry bytes, LineCarry next, std::uint64_t& prevSpace,
                                  std::uint64_t& leading)
{
    const D d;
    const __m512i space = hn::Set(d, ' ').raw;
    const __m512i lf = hn::Set(d, '\n').raw;
    const __m512i after =
        _mm512_permutex2var_epi8(bytes.raw, hn::Load(d, BytesAfter<1>::index.data()).raw, next.raw);
    const __m512i afterNext =
        _mm512_permutex2var_epi8(bytes.raw, hn::Load(d, BytesAfter<2>::index.data()).raw, next.raw);
    const __mmask64 spaces = _mm512_cmpeq_epi8_mask(bytes.raw, space);
    // The spaces that a space, an LF or a CR LF follows.
    const __mmask64 beforeEnd = _kor_mask64(
        _kor_mask64(_mm512_mask_cmpeq_epi8_mask(spaces, after, space),
                    _mm512_mask_cmpeq_epi8_mask(spaces, after, lf)),
        _mm512_mask_cmpeq_epi8_mask(
            _mm512_mask_cmpeq_epi8_mask(spaces, after, hn::Set(d, '\r').raw), afterNext, lf));
    return _cvtmask64_u64(beforeEnd) |
           leadingRuns(_cvtmask64_u64(spaces),
                       _cvtmask64_u64(_mm512_cmpeq_epi8_mask(bytes.raw, lf)), prevSpace, leading);
}
#else
using LineCarry = LineBits;

HWY_INLINE LineCarry lineCarry(HeldUnit bytes)
{
    return {heldBits(bytes, ' '), heldBits(bytes, '\n'), heldBits(bytes, '\r')};
}

HWY_INLINE std::uint64_t lineDrop(const LineCarry& bits, const LineCarry& next,
                                  std::uint64_t& prevSpace, std::uint64_t& leading)
{
    const std::uint64_t spaces = bits.spaces;
    const std::uint64_t lf = bits.lf;
    const std::uint64_t spaceNext = spaces >> 1 | next.spaces << (unit - 1);
    const std::uint64_t lfNext = lf >> 1 | next.lf << (unit - 1);
    const std::uint64_t crNext = bits.cr >> 1 | next.cr << (unit - 1);
    const std::uint64_t lfAfterNext = lf >> 2 | next.lf << (unit - 2);
    return (spaces & (spaceNext | lfNext | (crNext & lfAfterNext))) |
           leadingRuns(spaces, lf, prevSpace, leading);
}
#endif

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
    LineCarry bits = lineCarry(bytes);
    // Until the first byte is dropped, the bytes stay where they are.
    while (j == i && i + 2 * unit <= n) {
        const HeldUnit nextBytes = holdUnit(s + i + unit);
        const LineCarry next = lineCarry(nextBytes);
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
        const LineCarry next = lineCarry(nextBytes);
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
