// The AVX-512 targets' own code. With mask registers (AVX3, AVX3_DL): a
// compare's bits and the whole-text keep mask from them. With a native byte
// compress too (AVX3_DL, VBMI2): the judged unit is one vector, whose kept
// bytes are packed in a register as soon as it is judged, and stored whole,
// or just its kept bytes where junk must not land. Per-target include guard.
#if defined(DELSPACE_PACK_COMPRESS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_PACK_COMPRESS_INL_H_
#undef DELSPACE_PACK_COMPRESS_INL_H_
#else
#define DELSPACE_PACK_COMPRESS_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/rules.h"
#include "del_space/separators-inl.h"
#include "del_space/unit-inl.h"

#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET && DELSPACE_MASK_REGISTERS

// A compare's mask is its bits already: a mask register's move.
template <class DV> HWY_INLINE std::uint64_t maskBits(DV /*d*/, hn::Mask<DV> mask)
{
    return static_cast<std::uint64_t>(mask.raw);
}

// The whole-text rule, judged where each run ends: a byte goes if it is a
// separator and the byte after it is one too. Spaces:
// (bytes ^ ' ') | (after ^ ' ') is zero where both are, one ternary-logic
// operation, then one test into a mask. A wider class: the bytes'
// separators, then the compare of the bytes after under that mask.
template <class Sep = Spaces>
HWY_INLINE hn::Mask<D> wholeKeepMask(hn::Vec<D> bytes, hn::Vec<D> after)
{
    const D d;
    if constexpr (!onlySpace<Sep>) {
        const hn::Mask<D> here = separators<Sep>(d, bytes);
        const __m512i table = hn::Load(d, SeparatorTable<Sep>::all.data()).raw;
        hn::Mask<D> keep;
        keep.raw = _knot_mask64(_mm512_mask_cmpeq_epi8_mask(here.raw, after.raw,
                                                            _mm512_shuffle_epi8(table, after.raw)));
        return keep;
    }
    // after first: the operation overwrites its first operand, and bytes
    // is still wanted for the packing.
    const __m512i either =
        _mm512_ternarylogic_epi32(after.raw, bytes.raw, hn::Set(d, ' ').raw, 0x7E);
    hn::Mask<D> keep;
    keep.raw = _mm512_test_epi8_mask(either, either);
    return keep;
}

#endif

#if DELSPACE_VECTOR_TARGET && DELSPACE_BYTE_COMPRESS

static_assert(hn::MaxLanes(D()) == unit, "one vector per unit");

// A judged unit: its bytes as they are written, separators as spaces, in a
// register, and the keep mask in a mask register. The compress takes both
// from there, with no second load.
struct Kept {
    hn::Vec<D> bytes;
    hn::Mask<D> keep;
};

// The unit at bytes with this keep mask, its bytes as they are.
HWY_INLINE Kept keptAt(const std::uint8_t* bytes, std::uint64_t keep)
{
    return {hn::LoadU(D(), bytes), hn::Mask<D>{_cvtu64_mask64(keep)}};
}

HWY_INLINE std::uint64_t keepBits(const Kept& kept)
{
    return _cvtmask64_u64(kept.keep.raw);
}

// How many bytes a keep mask keeps.
HWY_INLINE std::size_t keptCount(std::uint64_t keep)
{
    return hwy::PopCount(keep);
}

// How many bytes the unit keeps.
HWY_INLINE std::size_t keptCount(const Kept& kept)
{
    return keptCount(keepBits(kept));
}

// The kept bytes of the first k (k < 64) only.
HWY_INLINE Kept keptBelow(Kept kept, std::size_t k)
{
    kept.keep.raw = _kand_mask64(kept.keep.raw, _cvtu64_mask64(bitsBelow(k)));
    return kept;
}

// A full unit at p, whose byte after, p[64], may be read, under the
// whole-text rule.
template <class Sep = Spaces> HWY_INLINE Kept judgeWhole(const std::uint8_t* p)
{
    const D d;
    auto bytes = hn::LoadU(d, p);
    // One load for both uses: g++ loads again for each width that the
    // intrinsics take it at.
    asm("" : "+v"(bytes.raw));
    if constexpr (onlySpace<Sep>) {
        return {bytes, wholeKeepMask(bytes, hn::LoadU(d, p + 1))};
    } else {
        // A wider class is judged from the one mask of its separators, the
        // byte after shifted in from the next unit. A second lookup, of the
        // bytes one on, ran at 0.65 to 0.73x spaces alone on the gaps/256K
        // rows of each class, against 0.70 to 0.89x for this (Zen 4, AMD
        // EPYC family 25 model 17).
        const hn::Mask<D> here = separators<Sep>(d, bytes);
        const std::uint64_t seps = _cvtmask64_u64(here.raw);
        const std::uint64_t after = seps >> 1 | separatorAtTop<Sep>(p[unit]);
        return {hn::IfThenElse(here, hn::Set(d, ' '), bytes),
                hn::Mask<D>{_cvtu64_mask64(~(seps & after))}};
    }
}

// The last unit at p, of whose bytes only those in present count (one run of
// bits): the byte after the last of them counts as a word byte. Masked
// loads read no byte outside present.
template <class Sep = Spaces>
HWY_INLINE Kept judgeWholeLast(const std::uint8_t* p, std::uint64_t present)
{
    const D d;
    const hn::Mask<D> here{_cvtu64_mask64(present)};
    const hn::Mask<D> nextHere{_cvtu64_mask64(present >> 1)};
    const auto bytes = hn::MaskedLoad(here, d, p);
    // The bytes after the last load as 0, which is no separator.
    Kept kept{asWritten<Sep>(d, bytes),
              wholeKeepMask<Sep>(bytes, hn::MaskedLoad(nextHere, d, p + 1))};
    kept.keep.raw = _kand_mask64(kept.keep.raw, here.raw);
    return kept;
}

// 64 bytes at which the last left bytes at p (left <= 64) may be judged:
// with masked loads, p itself.
HWY_INLINE const std::uint8_t* lastUnitBytes(const std::uint8_t* p, std::size_t /*left*/,
                                             std::uint8_t* /*scratch*/, bool /*exact*/)
{
    return p;
}

// Where the last left bytes of a string, at p, k bytes into its aligned
// unit, are judged: masked loads take them from p.
HWY_INLINE LastBytes stringEnd(const std::uint8_t* p, std::size_t /*k*/, std::size_t left)
{
    return {p, firstBits(left)};
}

// The per-line rule. The unit is judged as bytes, loaded one and two bytes
// on, rather than shifted in from the next unit: so nothing is carried from
// one unit to the next but leading, and units are judged side by side.
struct LineCarry {};

// How far past a unit's end its judging reads: the two bytes after it.
constexpr std::size_t lineReach = 2;

template <class Sep = Spaces> HWY_INLINE LineCarry lineCarry(const std::uint8_t* /*p*/)
{
    return {};
}

// The line-end test is byte arithmetic (lineKept), and one test makes the
// keep mask, so only the two masks of the run sum go to general registers:
// on Zen 4 (AMD EPYC family 25 model 17) each operation on a mask costs
// about as much as a compare (the classes judged by mask arithmetic ran
// their gaps/256K rows at 0.6x spaces alone).
template <class Sep = Spaces>
HWY_INLINE Kept judgeLine(const std::uint8_t* p, LineCarry /*carry*/, LineCarry /*next*/,
                          std::uint64_t& leading)
{
    const D d;
    const __m512i bytes = hn::LoadU(d, p).raw;
    __m512i after = hn::LoadU(d, p + 1).raw;
    // One load for its three uses: the compilers would fold it into each,
    // and every one of those loads spans two cache lines.
    asm("" : "+v"(after));
    const __m512i afterNext = hn::LoadU(d, p + 2).raw;
    const __m512i notSeparator = notSeparators<Sep>(d, hn::Vec<D>{bytes}).raw;
    const __m512i kept =
        lineKept<Sep>(d, hn::Vec<D>{notSeparator}, hn::Vec<D>{after}, hn::Vec<D>{afterNext}).raw;
    const __mmask64 seps = _mm512_testn_epi8_mask(notSeparator, notSeparator);
    const std::uint64_t runs =
        leadingRuns(_cvtmask64_u64(seps),
                    _cvtmask64_u64(_mm512_cmpeq_epi8_mask(bytes, hn::Set(d, '\n').raw)), leading);
    Kept judged;
    judged.bytes.raw =
        onlySpace<Sep> ? bytes : _mm512_mask_mov_epi8(bytes, seps, hn::Set(d, ' ').raw);
    judged.keep.raw = _mm512_mask_test_epi8_mask(_cvtu64_mask64(~runs), kept, kept);
    return judged;
}

// A unit packed in a register. No compress straight to memory: AMD's Zen 4
// runs that form as microcode, where a compress in a register and a plain
// store are two fast instructions.
using Packed = hn::Vec<D>;

HWY_INLINE Packed pack(const Kept& kept)
{
    return hn::Compress(kept.bytes, kept.keep);
}

// Where the end is not known ahead, how many units are judged before one
// is stored: two, as one unit's count alone would cover a whole vector's
// junk only now and then on text such as columns, a mispredicted branch a
// unit.
constexpr std::size_t storeLag = 2;

// How far behind count kept bytes a whole store leaves junk: the rest of
// the vector.
HWY_INLINE std::size_t junkBehind(std::size_t count)
{
    return unit - count;
}

HWY_INLINE void storeWhole(Packed packed, std::uint8_t* to)
{
    hn::StoreU(packed, D(), to);
}

HWY_INLINE void storeTight(Packed packed, std::size_t count, std::uint8_t* to)
{
    const D d;
    hn::BlendedStore(packed, hn::FirstN(d, count), d, to);
}

// Sized text of more than a window, up to a unit, spaces its separators,
// where masked loads read its bytes alone: one load, the masks from one
// compare, one compress and one store of exactly the kept bytes, and no
// branch on the bytes. Returns false where the target has no such loads.
HWY_INLINE bool collapseUnit(std::uint8_t* s, std::size_t n, std::size_t& length)
{
    if (n > unit) {
        return false;
    }
    const D d;
    const auto bytes = hn::MaskedLoad(hn::FirstN(d, n), d, s);
    const std::uint64_t keep = shortKeep(maskBits(d, hn::Eq(bytes, hn::Set(d, ' '))), n);
    const Kept kept{bytes, hn::Mask<D>{_cvtu64_mask64(keep)}};
    const std::size_t count = keptCount(kept);
    storeTight(pack(kept), count, s);
    length = count;
    return true;
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
