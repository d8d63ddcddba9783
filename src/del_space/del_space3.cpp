// delSpace3 on Google Highway: this file is compiled once for every SIMD
// target (foreach_target.h includes it again per target), and the best one
// that the CPU supports is chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "del_space/del_space3.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/del_space.h"
#include "del_space/keep_loop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef DELSPACE_DEL_SPACE3_ONCE
#define DELSPACE_DEL_SPACE3_ONCE

// The packed words are assembled in lane order, which is memory order only on
// little-endian machines; others take the byte loop.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define DELSPACE_LITTLE_ENDIAN 1
#else
#define DELSPACE_LITTLE_ENDIAN 0
#endif

namespace delspace {

// For every 8-bit keep mask: the indices of its set bits in ascending order,
// plus the offset of the 8-byte half that they index, one per byte, then 0x80
// for the unused bytes, which TableLookupBytesOr0 turns into zero.
constexpr std::array<std::uint64_t, 256> makeShuffleTable(unsigned offset)
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t pattern = 0;
        unsigned used = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane & 1U) != 0) {
                pattern |= std::uint64_t{offset + lane} << (8 * used++);
            }
        }
        for (; used < 8; ++used) {
            pattern |= std::uint64_t{0x80} << (8 * used);
        }
        table[mask] = pattern;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> lowHalfTable = makeShuffleTable(0);
constexpr std::array<std::uint64_t, 256> highHalfTable = makeShuffleTable(8);

// For every count k of kept bytes in the low half of a block packed with the
// table above: the byte shuffle that leaves those k bytes where they are and
// moves the high half's kept bytes right behind them.
using Shuffle16 = std::array<std::uint8_t, 16>;

constexpr std::array<Shuffle16, 9> makeJoinTable()
{
    std::array<Shuffle16, 9> table{};
    for (unsigned k = 0; k <= 8; ++k) {
        for (unsigned p = 0; p < 16; ++p) {
            table[k][p] = static_cast<std::uint8_t>(p < k ? p : p < k + 8 ? 8 + p - k : 0x80);
        }
    }
    return table;
}

alignas(16) constexpr std::array<Shuffle16, 9> joinTable = makeJoinTable();

}  // namespace delspace
#endif  // DELSPACE_DEL_SPACE3_ONCE

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

// Masks of up to 64 lanes travel as bit sets: lane k is bit k.
using D = hn::CappedTag<std::uint8_t, 64>;

HWY_INLINE std::uint64_t maskBits(D d, hn::Mask<D> mask)
{
    std::uint8_t bytes[8];
    const std::size_t stored = hn::StoreMaskBits(d, mask, bytes);
    // Exactly the bytes stored, so that the load is forwarded from the store;
    // little-endian, so lane k is bit k.
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, stored);
    return bits;
}

HWY_INLINE std::uint64_t allLanes(D d)
{
    const std::size_t lanes = hn::Lanes(d);
    return lanes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes) - 1;
}

// Bit k is set when byte k of the vector at p is a space.
HWY_INLINE std::uint64_t spaceBits(D d, const std::uint8_t* p)
{
    return maskBits(d, hn::Eq(hn::LoadU(d, p), hn::Set(d, ' ')));
}

// Bit k is set when byte k of a vector with these spaces is kept: it is no
// space, or the byte before it is no space. prevSpace is that "before" for
// lane 0, and becomes the vector's last lane for the next vector.
HWY_INLINE std::uint64_t keepBits(D d, std::uint64_t spaces, std::uint64_t& prevSpace)
{
    const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace)) & allLanes(d);
    prevSpace = spaces >> (hn::Lanes(d) - 1);
    return keep;
}

// Four vectors at i with no space at all, or (after a space) of spaces only,
// go in one step: moved whole (left in place while nothing has been dropped
// yet), or skipped. Returns whether they did.
HWY_INLINE bool passFour(D d, std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                         std::uint64_t& prevSpace)
{
    const std::size_t lanes = hn::Lanes(d);
    if (i + 4 * lanes > n) {
        return false;
    }
    const auto space = hn::Set(d, ' ');
    const auto v0 = hn::LoadU(d, s + i);
    const auto v1 = hn::LoadU(d, s + i + lanes);
    const auto v2 = hn::LoadU(d, s + i + 2 * lanes);
    const auto v3 = hn::LoadU(d, s + i + 3 * lanes);
    const auto m0 = hn::Eq(v0, space);
    const auto m1 = hn::Eq(v1, space);
    const auto m2 = hn::Eq(v2, space);
    const auto m3 = hn::Eq(v3, space);
    if (hn::AllFalse(d, hn::Or(hn::Or(m0, m1), hn::Or(m2, m3)))) {
        if (j != i) {
            hn::StoreU(v0, d, s + j);
            hn::StoreU(v1, d, s + j + lanes);
            hn::StoreU(v2, d, s + j + 2 * lanes);
            hn::StoreU(v3, d, s + j + 3 * lanes);
        }
        i += 4 * lanes;
        j += 4 * lanes;
        prevSpace = 0;
        return true;
    }
    if (prevSpace != 0 && hn::AllTrue(d, hn::And(hn::And(m0, m1), hn::And(m2, m3)))) {
        i += 4 * lanes;
        return true;
    }
    return false;
}

// The vector at i is kept whole (keep is all lanes) or dropped whole (keep is
// 0); so may be a long stretch after it, which passFour takes in big steps.
HWY_INLINE void passUniform(D d, std::uint8_t* s, std::size_t n, std::uint64_t keep, std::size_t& i,
                            std::size_t& j, std::uint64_t& prevSpace)
{
    const std::size_t lanes = hn::Lanes(d);
    if (keep != 0) {
        if (j != i) {  // until the first byte is dropped, nothing moves
            hn::StoreU(hn::LoadU(d, s + i), d, s + j);
        }
        j += lanes;
    }
    i += lanes;
    while (passFour(d, s, n, i, j, prevSpace)) {
    }
}

#if HWY_TARGET == HWY_AVX3_DL

// A native byte compress (AVX512-VBMI2): each vector's kept lanes go out in
// one compress-store that writes those lanes and nothing else.
HWY_INLINE void compactVectors(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                               std::uint64_t& prevSpace)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    while (i + lanes <= n) {
        const std::uint64_t spaces = spaceBits(d, s + i);
        const std::uint64_t keep = keepBits(d, spaces, prevSpace);
        // Not on keep == all: in prose that is a coin toss, and a mispredicted
        // branch costs more than packing a vector that has nothing to drop.
        if (spaces == 0 || keep == 0) {
            passUniform(d, s, n, keep, i, j, prevSpace);
            continue;
        }
        std::uint8_t bytes[8];
        std::memcpy(bytes, &keep, sizeof bytes);  // little-endian: lane k is bit k
        j += hn::CompressBlendedStore(hn::LoadU(d, s + i), hn::LoadMaskBits(d, bytes), d, s + j);
        i += lanes;
    }
}

#else

// The first count bytes of a block, and no more.
HWY_NOINLINE void storeSome(hn::Vec<hn::Full128<std::uint8_t>> block, std::size_t count,
                            std::uint8_t* to)
{
    std::uint8_t bytes[16];
    hn::StoreU(block, hn::Full128<std::uint8_t>(), bytes);
    std::memcpy(to, bytes, count);
}

// No native byte compress: a 16-byte block is packed with two byte shuffles,
// one that packs each 8-byte half through the table and one that joins the
// halves, and stored whole at the write position, which then advances by the
// kept bytes only. The bytes above those are junk that the next blocks
// overwrite, so such a store is made only where at least 16 kept bytes are
// known to follow (this vector's and the next one's); elsewhere just the kept
// bytes are stored, and nothing lands behind the result.
HWY_INLINE void compactVectors(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                               std::uint64_t& prevSpace)
{
    const D d;
    const hn::Full128<std::uint8_t> d16;
    const hn::Full128<std::uint64_t> d64;
    const std::size_t lanes = hn::Lanes(d);

    while (i + lanes <= n) {
        const std::uint64_t spaces = spaceBits(d, s + i);
        const std::uint64_t keep = keepBits(d, spaces, prevSpace);
        // Not on keep == all: in prose that is a coin toss, and a mispredicted
        // branch costs more than packing a vector that has nothing to drop.
        if (spaces == 0 || keep == 0) {
            passUniform(d, s, n, keep, i, j, prevSpace);
            continue;
        }
        std::uint64_t nextPrevSpace = prevSpace;
        const std::uint64_t next =
            i + 2 * lanes <= n ? keepBits(d, spaceBits(d, s + i + lanes), nextPrevSpace) : 0;
        // A store at j <= i + b reaches no further than the end of block b,
        // which is already loaded, so every block is read before it is
        // overwritten.
        const std::size_t known = j + hwy::PopCount(keep) + hwy::PopCount(next);
        for (std::size_t b = 0; b < lanes; b += 16) {
            const unsigned lo = (keep >> b) & 0xFF;
            const unsigned hi = (keep >> (b + 8)) & 0xFF;
            const auto index = hn::InterleaveLower(hn::Set(d64, lowHalfTable[lo]),
                                                   hn::Set(d64, highHalfTable[hi]));
            const auto block = hn::LoadU(d16, s + i + b);
            const auto packed = hn::TableLookupBytesOr0(block, hn::BitCast(d16, index));
            const std::size_t low = hwy::PopCount(lo);
            const auto joined =
                hn::TableLookupBytesOr0(packed, hn::Load(d16, joinTable[low].data()));
            const std::size_t count = low + hwy::PopCount(hi);
            if (j + 16 <= known) {
                hn::StoreU(joined, d16, s + j);
            } else {
                storeSome(joined, count, s + j);
            }
            j += count;
        }
        i += lanes;
    }
}

#endif

void DelSpace3(char* str)
{
    // The string goes in chunks small enough to stay in the first-level cache:
    // memchr finds the chunk's end (it reads no further than the terminator),
    // then the vectors compact it. One pass from memory, no load past the
    // terminator.
    constexpr std::size_t chunk = 4096;
    auto* s = reinterpret_cast<std::uint8_t*>(str);
    std::size_t i = 0;
    std::size_t j = 0;
    std::uint64_t prevSpace = 1;  // the start counts as a space
    for (;;) {
        const void* terminator = std::memchr(s + i, '\0', chunk);
        const std::size_t end =
            terminator == nullptr ? i + chunk : static_cast<const std::uint8_t*>(terminator) - s;
        compactVectors(s, end, i, j, prevSpace);
        if (terminator != nullptr) {
            break;
        }
    }
    terminateAt(str, keepLoop(str, i, j, prevSpace != 0));
}

#else

void DelSpace3(char* str)
{
    terminateAt(str, keepLoop(str, 0, 0, true));
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace delspace {
HWY_EXPORT(DelSpace3);
}  // namespace delspace

void delSpace3(char* str)
{
    HWY_DYNAMIC_DISPATCH(delspace::DelSpace3)(str);
}
#endif
