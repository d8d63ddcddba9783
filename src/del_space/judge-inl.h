// Judging a unit: its keep mask under each rule, made the way the target
// makes masks cheapest, and handed on with its bytes as the target's packing
// takes them. Per-target include guard.
#if defined(DELSPACE_JUDGE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_JUDGE_INL_H_
#undef DELSPACE_JUDGE_INL_H_
#else
#define DELSPACE_JUDGE_INL_H_
#endif

#include "del_space/engine_config.h"
#include "del_space/rules.h"

#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET
namespace hn = hwy::HWY_NAMESPACE;

constexpr std::size_t unit = 64;
using D = hn::CappedTag<std::uint8_t, unit>;
using D16 = hn::Full128<std::uint8_t>;
constexpr std::uint64_t allBits = ~std::uint64_t{0};

// The bits of a compare's mask, bit k for lane k: a mask register's move or
// a movemask where x86 has one, elsewhere through memory.
template <class DV> HWY_INLINE std::uint64_t maskBits(DV d, hn::Mask<DV> mask)
{
#if DELSPACE_AVX512
    (void)d;
    return static_cast<std::uint64_t>(mask.raw);
#elif DELSPACE_X86_256  // AVX2: 256-bit vectors, and 128-bit blocks
    if constexpr (hn::MaxLanes(DV()) == 32) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hn::VecFromMask(d, mask).raw));
    } else {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(hn::VecFromMask(d, mask).raw));
    }
#elif DELSPACE_X86_128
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
HWY_INLINE std::uint64_t unitBits(const std::uint8_t* p, std::uint8_t c)
{
    const D d;
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += hn::Lanes(d)) {
        bits |= maskBits(d, hn::Eq(hn::LoadU(d, p + k), hn::Set(d, c))) << k;
    }
    return bits;
}

// ---------------------------------------------------------------------------
// Separators. Spaces are one compare. A wider class is a lookup by a byte's
// low nibble (in each 16-byte lane) of the one separator with that nibble,
// else of a byte that no byte of that nibble equals: a byte equals its
// lookup only if it is a separator.
template <class Sep> struct SeparatorTable {
    // others: the class less the space, for telling whether a text holds a
    // separator that must become a space.
    static constexpr std::array<std::uint8_t, unit> make(bool others)
    {
        std::array<std::uint8_t, unit> bytes{};
        for (std::size_t lane = 0; lane < unit; lane += 16) {
            for (unsigned c = 1; c < 16; ++c) {
                bytes[lane + c] = Sep::is(static_cast<char>(c)) ? static_cast<std::uint8_t>(c) : 0;
            }
            bytes[lane] = others ? 0xFF : ' ';  // nibble 0: the space, or no byte
        }
        return bytes;
    }

    alignas(64) static constexpr std::array<std::uint8_t, unit> all = make(false);
    alignas(64) static constexpr std::array<std::uint8_t, unit> others = make(true);
};

template <class Sep> constexpr bool onlySpace = Sep::flag == DELSPACE_SPACES;

// The lookup of each byte of v in a table of SeparatorTable. x86's byte
// shuffle takes the low nibble and gives 0 for a byte from 0x80, which no
// such byte equals; elsewhere the nibble is masked first.
template <class DV> HWY_INLINE hn::Vec<DV> lookUp(DV d, const std::uint8_t* table, hn::Vec<DV> v)
{
#if DELSPACE_X86
    return hn::TableLookupBytes(hn::Load(d, table), v);
#else
    return hn::TableLookupBytes(hn::Load(d, table), hn::And(v, hn::Set(d, 0x0F)));
#endif
}

// Zero exactly where a byte of v is a separator.
template <class Sep, class DV> HWY_INLINE hn::Vec<DV> notSeparators(DV d, hn::Vec<DV> v)
{
    if constexpr (onlySpace<Sep>) {
        return hn::Xor(v, hn::Set(d, ' '));
    } else {
        return hn::Xor(v, lookUp(d, SeparatorTable<Sep>::all.data(), v));
    }
}

template <class Sep, class DV> HWY_INLINE hn::Mask<DV> separators(DV d, hn::Vec<DV> v)
{
    if constexpr (onlySpace<Sep>) {
        return hn::Eq(v, hn::Set(d, ' '));
    } else {
        return hn::Eq(v, lookUp(d, SeparatorTable<Sep>::all.data(), v));
    }
}

// v with every separator a space, as kept bytes are written.
template <class Sep, class DV> HWY_INLINE hn::Vec<DV> asWritten(DV d, hn::Vec<DV> v)
{
    if constexpr (onlySpace<Sep>) {
        return v;
    } else {
        return hn::IfThenElse(separators<Sep>(d, v), hn::Set(d, ' '), v);
    }
}

// Whether c is a separator, as the top bit of a unit's mask, where the byte
// after a unit goes: one lookup.
template <class Sep> struct SeparatorAtTop {
    static constexpr std::array<std::uint64_t, 256> make()
    {
        std::array<std::uint64_t, 256> bits{};
        for (unsigned c = 0; c < 256; ++c) {
            bits[c] = std::uint64_t{Sep::is(static_cast<char>(c))} << (unit - 1);
        }
        return bits;
    }

    alignas(64) static constexpr std::array<std::uint64_t, 256> bits = make();
};

template <class Sep> HWY_INLINE std::uint64_t separatorAtTop(std::uint8_t c)
{
    return SeparatorAtTop<Sep>::bits[c];
}

// Bit k is set when byte k of the unit at p is a separator.
template <class Sep> HWY_INLINE std::uint64_t separatorBits(const std::uint8_t* p)
{
    const D d;
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += hn::Lanes(d)) {
        bits |= maskBits(d, separators<Sep>(d, hn::LoadU(d, p + k))) << k;
    }
    return bits;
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
#if DELSPACE_POPCNT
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
#else
// No popcount instruction to count on (SSSE3, portable targets), or one that
// works on vectors (Arm): the bits of each group counted within its own
// byte, then one multiply adds up every prefix at once.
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
#endif

// How many bytes a keep mask keeps.
HWY_INLINE std::size_t keptCount(std::uint64_t keep)
{
    return GroupOffsets(keep).at(8);
}

// A judged unit as the target's packing takes it.
#if DELSPACE_BYTE_COMPRESS
// The bytes in a register and the keep mask in a mask register: the
// compress takes both from there, with no second load.
struct Kept {
    hn::Vec<D> bytes;
    hn::Mask<D> keep;
};

HWY_INLINE std::uint64_t keepBits(const Kept& kept)
{
    return _cvtmask64_u64(kept.keep.raw);
}

// How many bytes the unit keeps.
HWY_INLINE std::size_t keptCount(const Kept& kept)
{
    return hwy::PopCount(keepBits(kept));
}

// The kept bytes of the first k (k < 64) only.
HWY_INLINE Kept keptBelow(Kept kept, std::size_t k)
{
    kept.keep.raw = _kand_mask64(kept.keep.raw, _cvtu64_mask64(bitsBelow(k)));
    return kept;
}
#else
// The bytes where they are, which the table shuffles load in 16-byte
// blocks, the keep mask as bits, which index the tables, and where each
// group's kept bytes go: worked out once, for the count and the packing.
struct Kept {
    Kept() : bytes(nullptr), keep(0), offsets(0) {}
    Kept(const std::uint8_t* from, std::uint64_t bits) : bytes(from), keep(bits), offsets(bits) {}

    const std::uint8_t* bytes;
    std::uint64_t keep;
    GroupOffsets offsets;
};

HWY_INLINE std::uint64_t keepBits(const Kept& kept)
{
    return kept.keep;
}

HWY_INLINE std::size_t keptCount(const Kept& kept)
{
    return kept.offsets.at(8);
}

HWY_INLINE Kept keptBelow(const Kept& kept, std::size_t k)
{
    return {kept.bytes, kept.keep & bitsBelow(k)};
}
#endif

// ---------------------------------------------------------------------------
// The whole-text rule, judged where each run ends: a space goes if the byte
// after it is a space too, so that judging needs the byte after a unit, not a
// carry from the unit before. The last space of a run stays, which is the
// same output as keeping the first; a leading run is skipped before judging.

#if DELSPACE_AVX512
// (bytes ^ ' ') | (after ^ ' '): zero where a byte and the one after it are
// both spaces. One ternary-logic operation, then one test into a mask. A
// wider class: the bytes' separators, then the compare of the bytes after
// under that mask.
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

// A full unit at p, whose byte after, p[64], may be read. With byte
// compress the bytes are handed on as written, separators as spaces; the
// table shuffles write them so as they pack.
template <class Sep = Spaces> HWY_INLINE Kept judgeWhole(const std::uint8_t* p)
{
#if DELSPACE_BYTE_COMPRESS
    const D d;
    auto bytes = hn::LoadU(d, p);
    // One load for both uses: g++ loads again for each width that the
    // intrinsics take it at.
    asm("" : "+v"(bytes.raw));
    if constexpr (onlySpace<Sep>) {
        return {bytes, wholeKeepMask(bytes, hn::LoadU(d, p + 1))};
    } else {
        // A wider class is judged from the one mask of its separators, the
        // byte after shifted in from the next unit: a second lookup, of the
        // bytes one on, measured a tenth slower on Zen 4.
        const hn::Mask<D> here = separators<Sep>(d, bytes);
        const std::uint64_t seps = _cvtmask64_u64(here.raw);
        const std::uint64_t after = seps >> 1 | separatorAtTop<Sep>(p[unit]);
        return {hn::IfThenElse(here, hn::Set(d, ' '), bytes),
                hn::Mask<D>{_cvtu64_mask64(~(seps & after))}};
    }
#else
#if DELSPACE_AVX512
    if constexpr (onlySpace<Sep>) {
        const D d;
        return {p, maskBits(d, wholeKeepMask(hn::LoadU(d, p), hn::LoadU(d, p + 1)))};
    }
#endif
    const std::uint64_t seps = separatorBits<Sep>(p);
    const std::uint64_t sepAfter = seps >> 1 | separatorAtTop<Sep>(p[unit]);
    return {p, ~(seps & sepAfter)};
#endif
}

// The last unit at p, of whose bytes only those in present count (one run of
// bits): the byte after the last of them counts as a word byte. Reads no
// byte outside present where the target has masked loads; elsewhere all 64
// bytes at p must be readable (lastUnitBytes).
template <class Sep = Spaces>
HWY_INLINE Kept judgeWholeLast(const std::uint8_t* p, std::uint64_t present)
{
#if DELSPACE_BYTE_COMPRESS
    const D d;
    const hn::Mask<D> here{_cvtu64_mask64(present)};
    const hn::Mask<D> nextHere{_cvtu64_mask64(present >> 1)};
    const auto bytes = hn::MaskedLoad(here, d, p);
    // The bytes after the last load as 0, which is no separator.
    Kept kept{asWritten<Sep>(d, bytes),
              wholeKeepMask<Sep>(bytes, hn::MaskedLoad(nextHere, d, p + 1))};
    kept.keep.raw = _kand_mask64(kept.keep.raw, here.raw);
    return kept;
#else
    const std::uint64_t seps = separatorBits<Sep>(p) & present;
    return {p, ~(seps & seps >> 1) & present};
#endif
}

// 64 bytes at which the last left bytes at p (left <= 64) may be judged: p
// itself where the loads may read past them, else a copy in scratch. With
// masked loads, p always.
HWY_INLINE const std::uint8_t* lastUnitBytes(const std::uint8_t* p, std::size_t left,
                                             std::uint8_t* scratch, bool exact)
{
#if DELSPACE_BYTE_COMPRESS
    (void)left;
    (void)scratch;
    (void)exact;
    return p;
#else
    if (left == unit || (!exact && withinPage(p, unit))) {
        return p;
    }
    std::memset(scratch, 0, unit);
    std::memcpy(scratch, p, left);
    return scratch;
#endif
}

// ---------------------------------------------------------------------------
// The per-line rule, also judged where each run ends: a space goes if a
// space, an LF, or a CR LF follows it, and so does every space of a run that
// began a line.

// Where a run of spaces began a line (after an LF, at the start, or carried
// over as "leading" from the unit before), all of it goes. Adding a run's
// first bit carries through the run and clears it: the runs that begin a
// line are the spaces that the sum cleared. Updates leading for the next
// unit.
HWY_INLINE std::uint64_t leadingRuns(std::uint64_t spaces, std::uint64_t lf, std::uint64_t& leading)
{
    const std::uint64_t seeds = spaces & (lf << 1 | leading);
    const std::uint64_t runs = spaces & ~(spaces + seeds);
    leading = (runs | lf) >> (unit - 1);
    return runs;
}

#if DELSPACE_BYTE_COMPRESS
// The unit is judged as bytes, loaded one and two bytes on, which measured
// faster than byte shuffles with the next unit: nothing is carried from one
// unit to the next but leading.
struct LineCarry {};

// How far past a unit's end its judging reads: the two bytes after it.
constexpr std::size_t lineReach = 2;

template <class Sep = Spaces> HWY_INLINE LineCarry lineCarry(const std::uint8_t* /*p*/)
{
    return {};
}

// Looked up by a byte's low nibble (in each 16-byte lane): the one byte of
// that nibble that is a separator or an LF, else 0, which no byte of that
// nibble equals. A byte equals its lookup only if it is one of them.
template <class Sep> constexpr std::array<std::uint8_t, unit> makeSeparatorOrLf()
{
    std::array<std::uint8_t, unit> bytes = SeparatorTable<Sep>::make(false);
    for (std::size_t lane = 0; lane < unit; lane += 16) {
        bytes[lane + ('\n' & 15)] = '\n';
    }
    return bytes;
}

template <class Sep> struct SeparatorOrLf {
    alignas(64) static constexpr std::array<std::uint8_t, unit> bytes = makeSeparatorOrLf<Sep>();
};

// The line-end test is byte arithmetic, zero where a byte goes, and one test
// makes the keep mask: on Zen 4 every mask moved to a general register costs
// about two compares, so only the two masks of the run sum go there.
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
    // Zero where the byte after is a separator, an LF, or the CR of a CR LF.
    const __m512i notSeparatorOrLf = _mm512_xor_si512(
        _mm512_shuffle_epi8(hn::Load(d, SeparatorOrLf<Sep>::bytes.data()).raw, after), after);
    const __m512i notCrLf = _mm512_or_si512(_mm512_xor_si512(after, hn::Set(d, '\r').raw),
                                            _mm512_xor_si512(afterNext, hn::Set(d, '\n').raw));
    const __m512i kept = _mm512_or_si512(notSeparator, _mm512_min_epu8(notSeparatorOrLf, notCrLf));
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
#else
// What judging carries of a unit to the step where it is judged with the
// unit after it: the masks of its spaces and line ends.
struct LineCarry {
    std::uint64_t spaces;
    std::uint64_t lf;
    std::uint64_t cr;
};

// How far past a unit's end its judging reads: the masks of the next unit.
constexpr std::size_t lineReach = unit;

template <class Sep = Spaces> HWY_INLINE LineCarry lineCarry(const std::uint8_t* p)
{
    return {separatorBits<Sep>(p), unitBits(p, '\n'), unitBits(p, '\r')};
}

template <class Sep = Spaces>
HWY_INLINE Kept judgeLine(const std::uint8_t* p, const LineCarry& carry, const LineCarry& next,
                          std::uint64_t& leading)
{
    const std::uint64_t spaces = carry.spaces;
    const std::uint64_t lf = carry.lf;
    const std::uint64_t spaceNext = spaces >> 1 | next.spaces << (unit - 1);
    const std::uint64_t lfNext = lf >> 1 | next.lf << (unit - 1);
    const std::uint64_t crNext = carry.cr >> 1 | next.cr << (unit - 1);
    const std::uint64_t lfAfterNext = lf >> 2 | next.lf << (unit - 2);
    return {p, ~((spaces & (spaceNext | lfNext | (crNext & lfAfterNext))) |
                 leadingRuns(spaces, lf, leading))};
}
#endif

// ---------------------------------------------------------------------------
// Groups of four units that drop nothing pass after one test each, where no
// byte has been dropped yet: text that is already clean goes at the speed of
// its loads.
constexpr std::size_t group = 4 * unit;

// Whether no byte of the group at p is dropped by its pair with the byte
// after it, nor changed: under the whole-text rule a separator before a
// separator; per line also one before an LF or a CR (a CR LF may follow),
// and an LF before a separator; and any separator but the space, which
// becomes one. nulEnds: a NUL in the group also counts as dropping, so that
// a string's group is tested in the same loads. Reads one byte past the
// group.
template <bool kPerLine, class Sep = Spaces>
HWY_INLINE bool dropsNothing(const std::uint8_t* p, bool nulEnds = false)
{
    const D d;
    const auto space = hn::Set(d, ' ');
    // A group without a separator drops nothing under either rule, whatever
    // follows: long words and binary data pass after this test alone. One
    // with a separator that becomes a space is not clean at all.
    auto leastOther = hn::Set(d, 0xFF);
    auto leastChanged = leastOther;
    for (std::size_t k = 0; k < group; k += hn::Lanes(d)) {
        const auto bytes = hn::LoadU(d, p + k);
        const auto other = notSeparators<Sep>(d, bytes);
        leastOther = hn::Min(leastOther, nulEnds ? hn::Min(bytes, other) : other);
        if constexpr (!onlySpace<Sep>) {
            leastChanged = hn::Min(
                leastChanged, hn::Xor(bytes, lookUp(d, SeparatorTable<Sep>::others.data(), bytes)));
        }
    }
    if (!onlySpace<Sep> && !hn::AllFalse(d, hn::Eq(leastChanged, hn::Zero(d)))) {
        return false;
    }
    if (hn::AllFalse(d, hn::Eq(leastOther, hn::Zero(d)))) {
        return true;
    }
    // From here on every separator is a space.
    auto least = hn::Set(d, 0xFF);
    auto leastByte = least;
    for (std::size_t k = 0; k < group; k += hn::Lanes(d)) {
        const auto bytes = hn::LoadU(d, p + k);
        const auto after = hn::LoadU(d, p + k + 1);
        const auto afterOther = notSeparators<Sep>(d, after);
        leastByte = hn::Min(leastByte, bytes);
        if constexpr (kPerLine) {
            const auto lf = hn::Set(d, '\n');
            const auto afterEnds =
                hn::Min(hn::Min(afterOther, hn::Xor(after, lf)), hn::Xor(after, hn::Set(d, '\r')));
            const auto spaceBefore = hn::Or(hn::Xor(bytes, space), afterEnds);
            const auto lfBeforeSpace = hn::Or(hn::Xor(bytes, lf), afterOther);
            least = hn::Min(least, hn::Min(spaceBefore, lfBeforeSpace));
        } else {
            least = hn::Min(least, hn::Or(hn::Xor(bytes, space), afterOther));
        }
    }
    if (nulEnds) {
        least = hn::Min(least, leastByte);
    }
    return hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
