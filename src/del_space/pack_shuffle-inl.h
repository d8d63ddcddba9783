// The shuffle targets' own code: every target without a native byte
// compress packs a unit's kept bytes by byte shuffles, one table lookup per
// 8-byte group, each group stored with one 8-byte store at its offset; where
// exactly the kept bytes must be written, a second shuffle joins a block's
// two groups first. Here too are the other small functions in which these
// targets differ: how a mask's bits reach a general register, how a byte
// shuffle looks a byte up, how group offsets are counted, and the judged
// unit, whose bytes the packing loads again. Per-target include guard.
#if defined(DELSPACE_PACK_SHUFFLE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_PACK_SHUFFLE_INL_H_
#undef DELSPACE_PACK_SHUFFLE_INL_H_
#else
#define DELSPACE_PACK_SHUFFLE_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/pack_compress-inl.h"
#include "del_space/pack_tables.h"
#include "del_space/rules.h"
#include "del_space/separators-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

#if !DELSPACE_MASK_REGISTERS
// The bits of a compare's mask, bit k for lane k: a movemask where x86 has
// one, elsewhere through memory.
template <class DV> HWY_INLINE std::uint64_t maskBits(DV d, hn::Mask<DV> mask)
{
#if DELSPACE_MOVEMASK
    if constexpr (hn::MaxLanes(DV()) == 32) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hn::VecFromMask(d, mask).raw));
    } else {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(hn::VecFromMask(d, mask).raw));
    }
#else
    std::uint8_t bytes[8] = {};
    const std::size_t stored = hn::StoreMaskBits(d, mask, bytes);
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, stored);  // little-endian: lane k is bit k
    return bits;
#endif
}
#endif

// x86's byte shuffle takes the low nibble and gives 0 for a byte from 0x80;
// elsewhere the nibble is masked first.
template <class DV> HWY_INLINE hn::Vec<DV> lookUp(DV d, const std::uint8_t* table, hn::Vec<DV> v)
{
#if DELSPACE_NIBBLE_SHUFFLE
    return hn::TableLookupBytes(hn::Load(d, table), v);
#else
    return hn::TableLookupBytes(hn::Load(d, table), hn::And(v, hn::Set(d, 0x0F)));
#endif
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

#if !DELSPACE_BYTE_COMPRESS
// How many bytes a keep mask keeps.
HWY_INLINE std::size_t keptCount(std::uint64_t keep)
{
    return GroupOffsets(keep).at(8);
}
#endif

// The first count bytes of a block, count <= 16, and no byte more: two
// stores that overlap, the second of the bytes moved down to end at count.
// The block's bytes moved down so that its first count end width bytes on.
HWY_INLINE Block endingAt(Block block, std::size_t count, std::size_t width)
{
    return hn::TableLookupBytes(block, hn::LoadU(D16(), ascending.data() + count - width));
}

// Two lanes of T: the first at to, the last ending at count. Functions, not
// lambdas: g++ 12 leaves a lambda out of line where four blocks' tight
// stores are inlined, and with it the unit's bytes in memory.
template <class T> HWY_INLINE void storeTwo(Block block, std::size_t count, std::uint8_t* to)
{
    const hn::Full128<T> dt;
    const T head = hn::GetLane(hn::BitCast(dt, block));
    const T tail = hn::GetLane(hn::BitCast(dt, endingAt(block, count, sizeof(T))));
    std::memcpy(to, &head, sizeof(T));
    std::memcpy(to + count - sizeof(T), &tail, sizeof(T));
}

HWY_INLINE void storeFirst(Block block, std::size_t count, std::uint8_t* to)
{
    if (count >= 8) {
        const hn::Full64<std::uint8_t> d8;
        hn::StoreU(hn::LowerHalf(d8, block), d8, to);
        hn::StoreU(hn::LowerHalf(d8, endingAt(block, count, 8)), d8, to + count - 8);
    } else if (count >= 4) {
        storeTwo<std::uint32_t>(block, count, to);
    } else if (count >= 2) {
        storeTwo<std::uint16_t>(block, count, to);
    } else if (count == 1) {
        *to = hn::GetLane(block);
    }
}

#if DELSPACE_NIBBLE_SHUFFLE
// The shuffle that packs both groups of a 16-byte block, each within its
// own 8-byte half.
HWY_INLINE Block blockIndex(unsigned low, unsigned high)
{
    Block index;
    index.raw = _mm_set_epi64x(static_cast<long long>(highGroupTable[high]),
                               static_cast<long long>(lowGroupTable[low]));
    return index;
}

// The two 8-byte halves of a block, each at a place of its own.
HWY_INLINE void storeHalves(hn::Vec<D16> block, std::uint8_t* low, std::uint8_t* high)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(low), block.raw);
    // movhps: as a store of a double (movhpd) the address would have to be
    // aligned for one.
    _mm_storeh_pi(reinterpret_cast<__m64*>(high), _mm_castsi128_ps(block.raw));
}
#else
HWY_INLINE Block blockIndex(unsigned low, unsigned high)
{
    const hn::Full128<std::uint64_t> d64;
    return hn::BitCast(D16(), hn::InterleaveLower(hn::Set(d64, lowGroupTable[low]),
                                                  hn::Set(d64, highGroupTable[high])));
}

HWY_INLINE void storeHalves(hn::Vec<D16> block, std::uint8_t* low, std::uint8_t* high)
{
    const hn::Half<D16> d8;
    hn::StoreU(hn::LowerHalf(d8, block), d8, low);
    hn::StoreU(hn::UpperHalf(d8, block), d8, high);
}
#endif

// Writes exactly the kept bytes of one block (keep: 16 bits) to to, packed
// whole by a second shuffle that joins its two groups; returns how many.
HWY_INLINE std::size_t packBlockTight(Block block, unsigned keep, std::uint8_t* to)
{
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8;
    const std::size_t lowCount = keptCount(low);
    const std::size_t count = lowCount + keptCount(high);
    const auto packed = hn::TableLookupBytesOr0(block, blockIndex(low, high));
    storeFirst(hn::TableLookupBytesOr0(packed, hn::Load(D16(), joinTable[lowCount].data())), count,
               to);
    return count;
}

#if !DELSPACE_BYTE_COMPRESS  // which packs units with its native compress

// The vector that a unit's bytes are judged and held in: 32 bytes where the
// target judges 256 bits at once, else a block.
#if DELSPACE_GROUP_SHUFFLES
using DP = hn::Full256<std::uint8_t>;
#else
using DP = D16;
#endif
constexpr std::size_t partSize = hn::MaxLanes(DP());

// A unit's bytes as they are written, every separator that stays already a
// space, in the vectors that the shuffles take: held in registers from the
// judging to the store, so that packing loads nothing again and never meets
// the class. Sizeless vectors cannot be members: there, a copy of the unit's
// own, never the caller's bytes.
#if DELSPACE_SIZELESS_VECTORS
class UnitBytes {
  public:
    hn::Vec<DP> part(std::size_t k) const
    {
        return hn::Load(DP(), bytes_ + k * partSize);
    }

    void setPart(std::size_t k, hn::Vec<DP> v)
    {
        hn::Store(v, DP(), bytes_ + k * partSize);
    }

  private:
    alignas(16) std::uint8_t bytes_[unit];
};
#else
// Each part a member of its own, named by a constant: g++ 12 keeps an array
// of vectors in memory whenever the unit is copied, each part stored in
// halves and loaded whole, a stall on every unit.
template <std::size_t N> class Parts;

template <> class Parts<2> {
  public:
    Parts() = default;
    // Part by part: as one block of memory, g++ 12 copies it in 8-byte
    // pieces through the stack.
    HWY_INLINE Parts(const Parts& other) : p0_(other.p0_), p1_(other.p1_) {}
    HWY_INLINE Parts& operator=(const Parts& other)  // NOLINT(cert-oop54-cpp): member-wise
    {
        p0_ = other.p0_;
        p1_ = other.p1_;
        return *this;
    }

    template <std::size_t K> hn::Vec<DP> part(std::integral_constant<std::size_t, K> /*k*/) const
    {
        static_assert(K < 2, "a unit's part");
        return K == 0 ? p0_ : p1_;
    }

    template <std::size_t K>
    void setPart(std::integral_constant<std::size_t, K> /*k*/, hn::Vec<DP> v)
    {
        (K == 0 ? p0_ : p1_) = v;
    }

  private:
    hn::Vec<DP> p0_;
    hn::Vec<DP> p1_;
};

template <> class Parts<4> {
  public:
    Parts() = default;
    HWY_INLINE Parts(const Parts& other)
        : p0_(other.p0_), p1_(other.p1_), p2_(other.p2_), p3_(other.p3_)
    {
    }
    HWY_INLINE Parts& operator=(const Parts& other)  // NOLINT(cert-oop54-cpp): member-wise
    {
        p0_ = other.p0_;
        p1_ = other.p1_;
        p2_ = other.p2_;
        p3_ = other.p3_;
        return *this;
    }

    template <std::size_t K> hn::Vec<DP> part(std::integral_constant<std::size_t, K> /*k*/) const
    {
        static_assert(K < 4, "a unit's part");
        return K == 0 ? p0_ : K == 1 ? p1_ : K == 2 ? p2_ : p3_;
    }

    template <std::size_t K>
    void setPart(std::integral_constant<std::size_t, K> /*k*/, hn::Vec<DP> v)
    {
        (K == 0 ? p0_ : K == 1 ? p1_ : K == 2 ? p2_ : p3_) = v;
    }

  private:
    hn::Vec<DP> p0_;
    hn::Vec<DP> p1_;
    hn::Vec<DP> p2_;
    hn::Vec<DP> p3_;
};

using UnitBytes = Parts<unit / partSize>;
#endif

// Block k of a part: the part itself, or one half of a 32-byte part.
HWY_INLINE Block blockIn(Block part, std::size_t /*k*/)
{
    return part;
}

template <class V> HWY_INLINE Block blockIn(V part, std::size_t k)
{
    return k == 0 ? hn::LowerHalf(D16(), part) : hn::UpperHalf(D16(), part);
}

// Block B (0 to 3) of a unit.
template <std::size_t B> HWY_INLINE Block blockOf(const UnitBytes& bytes)
{
    return blockIn(bytes.part(std::integral_constant<std::size_t, B * 16 / partSize>{}),
                   B % (partSize / 16));
}

// Part K of the unit at p as it is written, and its separators' bits. The
// parts go one by one, each a function of its own, named by a constant: a
// loop or a lambda g++ 12 leaves out of line, and with it the unit in
// memory.
template <class Sep, std::size_t K>
HWY_INLINE void writtenPart(const std::uint8_t* p, UnitBytes& bytes, std::uint64_t& separatorMask)
{
    const DP dp;
    const auto v = hn::LoadU(dp, p + K * partSize);
    const auto seps = separators<Sep>(dp, v);
    separatorMask |= maskBits(dp, seps) << (K * partSize);
    bytes.setPart(std::integral_constant<std::size_t, K>{}, asWritten<Sep>(dp, v, seps));
}

// The unit at p as it is written, and the mask of its separators.
template <class Sep>
HWY_INLINE UnitBytes writtenAt(const std::uint8_t* p, std::uint64_t& separatorMask)
{
    UnitBytes bytes;
    separatorMask = 0;
    writtenPart<Sep, 0>(p, bytes, separatorMask);
    writtenPart<Sep, 1>(p, bytes, separatorMask);
    if constexpr (unit / partSize == 4) {
        writtenPart<Sep, 2>(p, bytes, separatorMask);
        writtenPart<Sep, 3>(p, bytes, separatorMask);
    }
    return bytes;
}

// A judged unit: its bytes as written, the keep mask as bits, which index
// the tables, and where each group's kept bytes go, worked out once, for the
// count and the packing. No local one, nor its bytes, is const: g++ 12
// takes a const object that a copy of its own builds for memory it may not
// split, and leaves its vectors and every copy of them on the stack
// (delSpace3.SSE4/prose/4K on Zen 3: 138 instructions a unit so, 127
// without).
struct Kept {
    Kept() : keep(0), offsets(0) {}
    Kept(const UnitBytes& written, std::uint64_t bits) : bytes(written), keep(bits), offsets(bits)
    {
    }
    // Copies of their own, as UnitBytes's: an implicit one would not be
    // built for the target, and could not inline its members'.
    HWY_INLINE Kept(const Kept& other)
        : bytes(other.bytes), keep(other.keep), offsets(other.offsets)
    {
    }
    HWY_INLINE Kept& operator=(const Kept& other)  // NOLINT(cert-oop54-cpp): member-wise
    {
        bytes = other.bytes;
        keep = other.keep;
        offsets = other.offsets;
        return *this;
    }

    UnitBytes bytes;
    std::uint64_t keep;
    GroupOffsets offsets;
};

// The unit at bytes with this keep mask, its bytes as they are.
HWY_INLINE Kept keptAt(const std::uint8_t* bytes, std::uint64_t keep)
{
    std::uint64_t separatorMask;
    return {writtenAt<Spaces>(bytes, separatorMask), keep};
}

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

// A full unit at p, whose byte after, p[64], may be read, under the
// whole-text rule: a byte goes if it is a separator and the byte after it
// is one too.
template <class Sep = Spaces> HWY_INLINE Kept judgeWhole(const std::uint8_t* p)
{
#if DELSPACE_MASK_REGISTERS
    if constexpr (onlySpace<Sep>) {
        const D d;
        const auto whole = hn::LoadU(d, p);
        UnitBytes bytes;
        bytes.setPart(std::integral_constant<std::size_t, 0>{}, hn::LowerHalf(DP(), whole));
        bytes.setPart(std::integral_constant<std::size_t, 1>{}, hn::UpperHalf(DP(), whole));
        return {bytes, maskBits(d, wholeKeepMask(whole, hn::LoadU(d, p + 1)))};
    }
#endif
    std::uint64_t seps;
    UnitBytes bytes = writtenAt<Sep>(p, seps);
    const std::uint64_t sepAfter = seps >> 1 | separatorAtTop<Sep>(p[unit]);
    return {bytes, ~(seps & sepAfter)};
}

// The last unit at p, of whose bytes only those in present count (one run of
// bits): the byte after the last of them counts as a word byte. All 64 bytes
// at p must be readable (lastUnitBytes, stringEnd).
template <class Sep = Spaces>
HWY_INLINE Kept judgeWholeLast(const std::uint8_t* p, std::uint64_t present)
{
    std::uint64_t seps;
    UnitBytes bytes = writtenAt<Sep>(p, seps);
    seps &= present;
    return {bytes, ~(seps & seps >> 1) & present};
}

// 64 bytes at which the last left bytes at p (left <= 64) may be judged: p
// itself where the loads may read past them, else a copy in scratch.
HWY_INLINE const std::uint8_t* lastUnitBytes(const std::uint8_t* p, std::size_t left,
                                             std::uint8_t* scratch, bool exact)
{
    if (left == unit || (!exact && withinPage(p, unit))) {
        return p;
    }
    std::memset(scratch, 0, unit);
    std::memcpy(scratch, p, left);
    return scratch;
}

// Where the last left bytes of a string, at p, k bytes into its aligned
// unit, are judged: a terminator within that unit is judged there, as the
// next unit may lie in a page that the string does not reach.
HWY_INLINE LastBytes stringEnd(const std::uint8_t* p, std::size_t k, std::size_t left)
{
    if (k + left < unit) {
        return {p - k, bitsBelow(k + left) & ~bitsBelow(k)};
    }
    return {p, firstBits(left)};
}

// The per-line rule: a separator goes if a separator, an LF, or a CR LF
// follows it, and so does every separator of a run that began a line.
#if DELSPACE_GROUP_SHUFFLES
// Parts of 256 bits are judged as bytes, loaded one and two bytes on
// (lineKept), as byte compress judges them: nothing is carried from one
// unit to the next but leading. With the masks of the next unit shifted in,
// as below, clang 14 ran the per-line stream 1.13x as long (lines/256K,
// Zen 3); g++ 12 ran level.
struct LineCarry {};

// How far past a unit's end its judging reads: the two bytes after it.
constexpr std::size_t lineReach = 2;

template <class Sep = Spaces> HWY_INLINE LineCarry lineCarry(const std::uint8_t* /*p*/)
{
    return {};
}

// The part as writtenPart takes it, and its drops and LFs: the compilers
// share the loads and the lookup of the two.
template <class Sep, std::size_t K>
HWY_INLINE void linePart(const std::uint8_t* p, UnitBytes& bytes, std::uint64_t& drops,
                         std::uint64_t& separatorMask, std::uint64_t& lf)
{
    writtenPart<Sep, K>(p, bytes, separatorMask);
    const DP dp;
    const std::uint8_t* const at = p + K * partSize;
    const auto v = hn::LoadU(dp, at);
    const auto kept =
        lineKept<Sep>(dp, notSeparators<Sep>(dp, v), hn::LoadU(dp, at + 1), hn::LoadU(dp, at + 2));
    drops |= maskBits(dp, hn::Eq(kept, hn::Zero(dp))) << (K * partSize);
    lf |= maskBits(dp, hn::Eq(v, hn::Set(dp, '\n'))) << (K * partSize);
}

template <class Sep = Spaces>
HWY_INLINE Kept judgeLine(const std::uint8_t* p, LineCarry /*carry*/, LineCarry /*next*/,
                          std::uint64_t& leading)
{
    UnitBytes bytes;
    std::uint64_t drops = 0;
    std::uint64_t seps = 0;
    std::uint64_t lf = 0;
    linePart<Sep, 0>(p, bytes, drops, seps, lf);
    linePart<Sep, 1>(p, bytes, drops, seps, lf);
    return {bytes, ~(drops | leadingRuns(seps, lf, leading))};
}

#else
// Parts of 128 bits: what judging carries of a unit to the step where it is
// judged with the unit after it is the masks of its separators and line
// ends. Its bytes are taken again as it is judged: carried along as well,
// they cost clang 14 a third of the per-line stream's speed on Zen 3
// (delSpaceStreamPerLine, 256K). Judged as bytes, as above, g++ 12 kept
// too many vectors at once for 16 registers (1.23x as long on SSE4,
// lines/256K, Zen 3).
struct LineCarry {
    std::uint64_t separators;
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
    const std::uint64_t seps = carry.separators;
    const std::uint64_t lf = carry.lf;
    const std::uint64_t sepNext = seps >> 1 | next.separators << (unit - 1);
    const std::uint64_t lfNext = lf >> 1 | next.lf << (unit - 1);
    const std::uint64_t crNext = carry.cr >> 1 | next.cr << (unit - 1);
    const std::uint64_t lfAfterNext = lf >> 2 | next.lf << (unit - 2);
    std::uint64_t again;
    return {writtenAt<Sep>(p, again), ~((seps & (sepNext | lfNext | (crNext & lfAfterNext))) |
                                        leadingRuns(seps, lf, leading))};
}
#endif  // DELSPACE_GROUP_SHUFFLES

// Sized text up to a unit: without masked loads the units' loop takes it.
HWY_INLINE bool collapseUnit(std::uint8_t* /*s*/, std::size_t /*n*/, std::size_t& /*length*/)
{
    return false;
}

// Where the end is not known ahead, how many units are judged before one
// is stored: one, as nearly every unit keeps more than a whole store's junk.
constexpr std::size_t storeLag = 1;

// How far behind a unit's kept bytes a whole store leaves junk: the rest of
// its last group.
HWY_INLINE std::size_t junkBehind(std::size_t /*count*/)
{
    return 8;
}

#if DELSPACE_GROUP_SHUFFLES
// One shuffle per group, each index a table entry loaded as it is: the
// 8-byte store takes the shuffle's low half, so the index's upper half does
// not matter. The stores then wait on the mask only through one table load
// and one shuffle, where joining four groups' entries in a 256-bit index
// put two inserts and a lane extract in between; a part's upper lane is
// taken out of the bytes, which are at hand long before the mask. Each
// group lands at the kept bytes before it. The entry is loaded 8 bytes
// wide, not folded into the shuffle as a 16-byte load, which crosses cache
// lines; and the offsets add up one by one, not a popcount of each prefix:
// both measured slower (delSpaceBuffer.AVX2/prose/256K, Zen 3).
HWY_INLINE std::uint8_t* packLane(__m128i lane, std::uint64_t keep, std::uint8_t* to)
{
    const auto entry = [](const std::uint64_t& index) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&index));
    };
    const auto store = [](__m128i packed, std::uint8_t* at) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), packed);
    };
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8 & 0xFF;
    store(_mm_shuffle_epi8(lane, entry(lowGroupTable[low])), to);
    to += hwy::PopCount(low);
    store(_mm_shuffle_epi8(lane, entry(highGroupTable[high])), to);
    return to + hwy::PopCount(high);
}

template <std::size_t B>
HWY_INLINE std::uint8_t* packPart(const UnitBytes& bytes, std::uint64_t keep, std::uint8_t* to)
{
    const __m256i part = bytes.part(std::integral_constant<std::size_t, B>{}).raw;
    to = packLane(_mm256_castsi256_si128(part), keep >> (32 * B), to);
    return packLane(_mm256_extracti128_si256(part, 1), keep >> (32 * B + 16), to);
}

HWY_INLINE void packGroups(const UnitBytes& bytes, std::uint64_t keep,
                           const GroupOffsets& /*offsets*/, std::uint8_t* to)
{
    packPart<1>(bytes, keep, packPart<0>(bytes, keep, to));
}
#else
// Writes the kept bytes of the unit to to, and up to 8 bytes of junk behind
// them. Group g lands at to + (kept bytes before it) and reaches no further
// than 8 (g + 1) bytes past to; each store's junk is overwritten by the next
// group's store.
template <std::size_t B>
HWY_INLINE void packBlock(const UnitBytes& bytes, std::uint64_t keep, const GroupOffsets& o,
                          std::uint8_t* to)
{
    const unsigned low = keep >> (16 * B) & 0xFF;
    const unsigned high = keep >> (16 * B + 8) & 0xFF;
    const auto packed = hn::TableLookupBytesOr0(blockOf<B>(bytes), blockIndex(low, high));
    storeHalves(packed, to + o.at(2 * B), to + o.at(2 * B + 1));
}

HWY_INLINE void packGroups(const UnitBytes& bytes, std::uint64_t keep, const GroupOffsets& o,
                           std::uint8_t* to)
{
    packBlock<0>(bytes, keep, o, to);
    packBlock<1>(bytes, keep, o, to);
    packBlock<2>(bytes, keep, o, to);
    packBlock<3>(bytes, keep, o, to);
}
#endif

// Writes exactly the kept bytes of the unit to to: each block that keeps a
// byte is packed whole with a second shuffle that joins its two groups, and
// stored tight; a block that keeps none takes no step.
template <std::size_t B>
HWY_INLINE std::uint8_t* packBlockTightAt(const UnitBytes& bytes, std::uint64_t keep,
                                          std::uint8_t* to)
{
    const unsigned blockKeep = keep >> (16 * B) & 0xFFFF;
    return blockKeep != 0 ? to + packBlockTight(blockOf<B>(bytes), blockKeep, to) : to;
}

HWY_INLINE void packTight(const UnitBytes& bytes, std::uint64_t keep, std::uint8_t* to)
{
    to = packBlockTightAt<0>(bytes, keep, to);
    to = packBlockTightAt<1>(bytes, keep, to);
    to = packBlockTightAt<2>(bytes, keep, to);
    packBlockTightAt<3>(bytes, keep, to);
}

// A unit is packed as it is stored: the judged unit is all that is held.
using Packed = Kept;

HWY_INLINE Packed pack(const Kept& kept)
{
    return kept;
}

// A unit's kept bytes at to, and up to junkBehind bytes of junk behind them.
HWY_INLINE void storeWhole(const Packed& packed, std::uint8_t* to)
{
    packGroups(packed.bytes, packed.keep, packed.offsets, to);
}

// Exactly a unit's kept bytes at to.
HWY_INLINE void storeTight(const Packed& packed, std::size_t /*count*/, std::uint8_t* to)
{
    packTight(packed.bytes, packed.keep, to);
}

#endif  // !DELSPACE_BYTE_COMPRESS

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
