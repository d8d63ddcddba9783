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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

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
// what the unit keeps; needs the next unit.
#if HWY_TARGET == HWY_AVX3_DL
// The unit is judged as bytes, straight from where it is: nothing is carried
// to the step where it is judged. What it keeps comes with its bytes, which
// the packing takes from the register, not from a second load.
struct LineCarry {};
struct LineKeep {
    hn::Mask<D> mask;
    hn::Vec<D> bytes;
};

// How far past a unit's end its judging reads: the two bytes after it.
constexpr std::size_t lineReach = 2;

HWY_INLINE LineCarry lineCarry(const std::uint8_t* /*bytes*/)
{
    return {};
}

// Looked up by a byte's low nibble (in each 16-byte lane): the one byte of
// that nibble that is a space or an LF, else 0, which no byte of that nibble
// equals. A byte equals its lookup only if it is a space or an LF.
alignas(64) constexpr std::array<std::uint8_t, unit> spaceOrLf = [] {
    std::array<std::uint8_t, unit> bytes{};
    for (std::size_t lane = 0; lane < unit; lane += 16) {
        bytes[lane + (' ' & 15)] = ' ';
        bytes[lane + ('\n' & 15)] = '\n';
    }
    return bytes;
}();

// The line-end test is byte arithmetic, zero where a byte goes, and one test
// makes the keep mask: on Zen 4 every mask moved to a general register costs
// about two compares, so only the two masks that the run sum needs go there.
// The bytes after each byte are loaded one and two bytes on, which measured
// faster than byte shuffles with the next unit; the writer, a unit behind,
// has not reached them.
HWY_INLINE LineKeep lineKeep(const std::uint8_t* at, LineCarry /*bits*/, LineCarry /*next*/,
                             std::uint64_t& prevSpace, std::uint64_t& leading)
{
    const D d;
    const __m512i bytes = hn::LoadU(d, at).raw;
    __m512i after = hn::LoadU(d, at + 1).raw;
    // One load for its three uses: the compilers would fold it into each,
    // and every one of those loads spans two cache lines.
    asm("" : "+v"(after));
    const __m512i afterNext = hn::LoadU(d, at + 2).raw;
    const __m512i notSpace = _mm512_xor_si512(bytes, hn::Set(d, ' ').raw);
    // Zero where the byte after is a space, an LF, or the CR of a CR LF.
    const __m512i notSpaceOrLf =
        _mm512_xor_si512(_mm512_shuffle_epi8(hn::Load(d, spaceOrLf.data()).raw, after), after);
    const __m512i notCrLf = _mm512_or_si512(_mm512_xor_si512(after, hn::Set(d, '\r').raw),
                                            _mm512_xor_si512(afterNext, hn::Set(d, '\n').raw));
    const __m512i kept = _mm512_or_si512(notSpace, _mm512_min_epu8(notSpaceOrLf, notCrLf));
    const std::uint64_t runs = leadingRuns(
        _cvtmask64_u64(_mm512_cmpeq_epi8_mask(bytes, hn::Set(d, ' ').raw)),
        _cvtmask64_u64(_mm512_cmpeq_epi8_mask(bytes, hn::Set(d, '\n').raw)), prevSpace, leading);
    LineKeep keep;
    keep.mask.raw = _mm512_mask_test_epi8_mask(_cvtu64_mask64(~runs), kept, kept);
    keep.bytes.raw = bytes;
    return keep;
}

HWY_INLINE std::uint64_t keptBits(const LineKeep& keep)
{
    return _cvtmask64_u64(keep.mask.raw);
}

HWY_INLINE void packKept(const std::uint8_t* /*bytes*/, const LineKeep& keep, std::size_t count,
                         std::uint8_t* to, bool direct)
{
    storeKept(D(), keep.bytes, keep.mask, count, direct, to);
}
#else
// What the rule carries of a unit to the step where it is judged with the
// unit after it: the masks of its spaces and line ends.
struct LineCarry {
    std::uint64_t spaces;
    std::uint64_t lf;
    std::uint64_t cr;
};

// How far past a unit's end its judging reads: the masks of the next unit.
constexpr std::size_t lineReach = unit;
using LineKeep = std::uint64_t;

HWY_INLINE LineCarry lineCarry(const std::uint8_t* bytes)
{
    const D d;
    return {unitBits(d, bytes, ' '), unitBits(d, bytes, '\n'), unitBits(d, bytes, '\r')};
}

HWY_INLINE LineKeep lineKeep(const std::uint8_t* /*at*/, const LineCarry& bits,
                             const LineCarry& next, std::uint64_t& prevSpace,
                             std::uint64_t& leading)
{
    const std::uint64_t spaces = bits.spaces;
    const std::uint64_t lf = bits.lf;
    const std::uint64_t spaceNext = spaces >> 1 | next.spaces << (unit - 1);
    const std::uint64_t lfNext = lf >> 1 | next.lf << (unit - 1);
    const std::uint64_t crNext = bits.cr >> 1 | next.cr << (unit - 1);
    const std::uint64_t lfAfterNext = lf >> 2 | next.lf << (unit - 2);
    return ~((spaces & (spaceNext | lfNext | (crNext & lfAfterNext))) |
             leadingRuns(spaces, lf, prevSpace, leading));
}

HWY_INLINE std::uint64_t keptBits(LineKeep keep)
{
    return keep;
}

HWY_INLINE void packKept(const std::uint8_t* bytes, LineKeep keep, std::size_t /*count*/,
                         std::uint8_t* to, bool direct)
{
    packUnit(bytes, keep, GroupOffsets(keep), to, direct);
}
#endif

// Four units from p drop nothing if no byte pair in them, or across their
// end, drops one: a space before a space, an LF or a CR (a CR LF may follow),
// or an LF before a space. Text that is already clean passes at the speed of
// its loads. Reads one byte past the four units.
constexpr std::size_t cleanGroup = 4 * unit;

HWY_INLINE bool dropsNothing(const std::uint8_t* p)
{
    const D d;
    const auto space = hn::Set(d, ' ');
    const auto lf = hn::Set(d, '\n');
    auto least = hn::Set(d, 0xFF);
    for (std::size_t k = 0; k < cleanGroup; k += hn::Lanes(d)) {
        const auto bytes = hn::LoadU(d, p + k);
        const auto after = hn::LoadU(d, p + k + 1);
        const auto afterEnds = hn::Min(hn::Min(hn::Xor(after, space), hn::Xor(after, lf)),
                                       hn::Xor(after, hn::Set(d, '\r')));
        const auto spaceBefore = hn::Or(hn::Xor(bytes, space), afterEnds);
        const auto lfBeforeSpace = hn::Or(hn::Xor(bytes, lf), hn::Xor(after, space));
        least = hn::Min(least, hn::Min(spaceBefore, lfBeforeSpace));
    }
    return hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
}

// The per-line rule on the units of s[i, n) while what judging each reads
// past its end is there too, so it stops up to two units short of n.
HWY_INLINE void lineUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                          std::uint64_t& prevSpace, std::uint64_t& leading)
{
    // While nothing has been dropped, clean groups stay where they are. A
    // space at the first byte goes if it begins a line.
    while (j == i && i + cleanGroup + lineReach <= n && (leading == 0 || s[i] != ' ') &&
           dropsNothing(s + i)) {
        i += cleanGroup;
        j = i;
        leading = s[i - 1] == '\n' ? 1 : 0;
        prevSpace = s[i - 1] == ' ' ? 1 : 0;
    }
    if (i + unit + lineReach > n) {
        return;
    }
    const std::size_t wholeBelow = wholeStoresBelow(D(), s, i, n);
    LineCarry bits = lineCarry(s + i);
    // Until the first byte is dropped, the bytes stay where they are. j
    // steps by a whole unit there, not by the count: as j equals i, the
    // compilers would take the next unit's address from the count, and each
    // unit would wait for the one before to be judged.
    while (j == i && i + unit + lineReach <= n) {
        const LineCarry next = lineCarry(s + i + unit);
        const LineKeep keep = lineKeep(s + i, bits, next, prevSpace, leading);
        const std::uint64_t kept = keptBits(keep);
        if (kept != ~std::uint64_t{0}) {
            const std::size_t count = keptCount(kept);
            packKept(s + i, keep, count, s + j, i < wholeBelow);
            j += count;
        } else {
            j += unit;
        }
        i += unit;
        bits = next;
    }
    // Whole stores, then (the last unit or two) just the kept bytes.
    for (const bool direct : {true, false}) {
        const std::size_t end = direct ? std::min(wholeBelow, n - lineReach) : n - lineReach;
        while (i + unit <= end) {
            const LineCarry next = lineCarry(s + i + unit);
            const LineKeep keep = lineKeep(s + i, bits, next, prevSpace, leading);
            const std::size_t count = keptCount(keptBits(keep));
            packKept(s + i, keep, count, s + j, direct);
            j += count;
            i += unit;
            bits = next;
        }
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
