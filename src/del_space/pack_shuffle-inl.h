// Packing a unit's kept bytes without a native byte compress: one table
// lookup per 8-byte group and a byte shuffle pack each group, stored with one
// 8-byte store at its offset; where exactly the kept bytes must be written, a
// second shuffle joins a block's two groups first. Per-target include guard.
#if defined(DELSPACE_PACK_SHUFFLE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_PACK_SHUFFLE_INL_H_
#undef DELSPACE_PACK_SHUFFLE_INL_H_
#else
#define DELSPACE_PACK_SHUFFLE_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/judge-inl.h"
#include "del_space/pack_tables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

using Block = hn::Vec<D16>;

// The first count bytes of a block, count <= 16, and no byte more: two
// stores that overlap, the second of the bytes moved down to end at count.
HWY_INLINE void storeFirst(Block block, std::size_t count, std::uint8_t* to)
{
    const D16 d16;
    const auto endingAt = [&](std::size_t width) {
        return hn::TableLookupBytes(block, hn::LoadU(d16, ascending.data() + count - width));
    };
    // Two lanes of T: the first at to, the last ending at count.
    const auto storeTwo = [&](auto lane) {
        using T = decltype(lane);
        const hn::Full128<T> dt;
        const T head = hn::GetLane(hn::BitCast(dt, block));
        const T tail = hn::GetLane(hn::BitCast(dt, endingAt(sizeof(T))));
        std::memcpy(to, &head, sizeof(T));
        std::memcpy(to + count - sizeof(T), &tail, sizeof(T));
    };
    if (count >= 8) {
        const hn::Full64<std::uint8_t> d8;
        hn::StoreU(hn::LowerHalf(d8, block), d8, to);
        hn::StoreU(hn::LowerHalf(d8, endingAt(8)), d8, to + count - 8);
    } else if (count >= 4) {
        storeTwo(std::uint32_t{});
    } else if (count >= 2) {
        storeTwo(std::uint16_t{});
    } else if (count == 1) {
        *to = hn::GetLane(block);
    }
}

#if DELSPACE_X86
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
// whole by a second shuffle that joins its two groups, separators as
// spaces; returns how many.
template <class Sep = Spaces>
HWY_INLINE std::size_t packBlockExactly(Block block, unsigned keep, std::uint8_t* to)
{
    const Block bytes = asWritten<Sep>(D16(), block);
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8;
    const std::size_t lowCount = keptCount(low);
    const std::size_t count = lowCount + keptCount(high);
    const auto packed = hn::TableLookupBytesOr0(bytes, blockIndex(low, high));
    storeFirst(hn::TableLookupBytesOr0(packed, hn::Load(D16(), joinTable[lowCount].data())), count,
               to);
    return count;
}

#if !DELSPACE_BYTE_COMPRESS  // which packs units with its native compress

// Where the end is not known ahead, how many units are judged before one
// is stored: one, as nearly every unit keeps more than a whole store's junk.
constexpr std::size_t storeLag = 1;

// How far behind a unit's kept bytes a whole store leaves junk: the rest of
// its last group.
HWY_INLINE std::size_t junkBehind(std::size_t /*count*/)
{
    return 8;
}

#if DELSPACE_X86_256
// Four groups per shuffle: the 256-bit shuffle works within each 16-byte
// lane, so each lane packs its own two groups, and the four halves are
// stored at their offsets. Each offset adds the popcount of a group's mask,
// which is at hand for its table lookup anyway.
template <class Sep>
HWY_INLINE void packGroups(const std::uint8_t* from, std::uint64_t keep,
                           const GroupOffsets& /*offsets*/, std::uint8_t* to)
{
    const hn::Full256<std::uint8_t> d32;
    for (std::size_t b = 0; b < unit; b += 32) {
        const unsigned g0 = keep >> b & 0xFF;
        const unsigned g1 = keep >> (b + 8) & 0xFF;
        const unsigned g2 = keep >> (b + 16) & 0xFF;
        const unsigned g3 = keep >> (b + 24) & 0xFF;
        const __m256i index = _mm256_set_epi64x(
            static_cast<long long>(highGroupTable[g3]), static_cast<long long>(lowGroupTable[g2]),
            static_cast<long long>(highGroupTable[g1]), static_cast<long long>(lowGroupTable[g0]));
        const __m256i packed =
            _mm256_shuffle_epi8(asWritten<Sep>(d32, hn::LoadU(d32, from + b)).raw, index);
        hn::Vec<D16> lane0;
        hn::Vec<D16> lane1;
        lane0.raw = _mm256_castsi256_si128(packed);
        lane1.raw = _mm256_extracti128_si256(packed, 1);
        std::uint8_t* const to1 = to + hwy::PopCount(g0);
        std::uint8_t* const to2 = to1 + hwy::PopCount(g1);
        std::uint8_t* const to3 = to2 + hwy::PopCount(g2);
        storeHalves(lane0, to, to1);
        storeHalves(lane1, to2, to3);
        to = to3 + hwy::PopCount(g3);
    }
}
#else
// Writes the kept bytes of the unit at from to to, and up to 8 bytes of junk
// behind them. Group g lands at to + (kept bytes before it) and reaches no
// further than 8 (g + 1) bytes past to, so with to <= from every store stays
// within bytes of the unit that are already loaded; each store's junk is
// overwritten by the next group's store.
template <class Sep>
HWY_INLINE void packGroups(const std::uint8_t* from, std::uint64_t keep, const GroupOffsets& o,
                           std::uint8_t* to)
{
    const D16 d16;
    for (std::size_t b = 0; b < 4; ++b) {
        const unsigned low = keep >> (16 * b) & 0xFF;
        const unsigned high = keep >> (16 * b + 8) & 0xFF;
        const auto packed = hn::TableLookupBytesOr0(
            asWritten<Sep>(d16, hn::LoadU(d16, from + 16 * b)), blockIndex(low, high));
        storeHalves(packed, to + o.at(2 * b), to + o.at(2 * b + 1));
    }
}
#endif

// Writes exactly the count kept bytes of the unit at from to to: each block
// that keeps a byte is packed whole with a second shuffle that joins its two
// groups, and stored byte-exact. Only the blocks that keep bytes are
// visited, one or two in a short string.
template <class Sep>
HWY_INLINE void packExactly(const std::uint8_t* from, std::uint64_t keep, std::uint8_t* to)
{
    while (keep != 0) {
        const std::size_t b = hwy::Num0BitsBelowLS1Bit_Nonzero64(keep) / 16;
        to += packBlockExactly<Sep>(hn::LoadU(D16(), from + 16 * b), keep >> (16 * b) & 0xFFFF, to);
        keep &= ~(std::uint64_t{0xFFFF} << (16 * b));
    }
}

// A unit is packed as it is stored, with its bytes loaded again from where
// they are, and its separators made spaces then: a judged unit and its
// class are all that is held.
template <class Sep> struct PackedAs {
    Kept kept;
};

using Packed = PackedAs<Spaces>;

template <class Sep = Spaces> HWY_INLINE PackedAs<Sep> pack(const Kept& kept)
{
    return {kept};
}

// A unit's kept bytes at to, and up to junkBehind bytes of junk behind them.
template <class Sep> HWY_INLINE void storeWhole(const PackedAs<Sep>& packed, std::uint8_t* to)
{
    packGroups<Sep>(packed.kept.bytes, packed.kept.keep, packed.kept.offsets, to);
}

// Exactly a unit's kept bytes at to.
template <class Sep>
HWY_INLINE void storeExact(const PackedAs<Sep>& packed, std::size_t /*count*/, std::uint8_t* to)
{
    packExactly<Sep>(packed.kept.bytes, packed.kept.keep, to);
}

#endif  // !DELSPACE_BYTE_COMPRESS

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
