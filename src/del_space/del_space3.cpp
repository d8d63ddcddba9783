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

// The string is taken 64 bytes at a time, a unit, whatever the vector size,
// so that the keep mask of a unit is one 64-bit word: bit k for byte k.
constexpr std::size_t unit = 64;
using D = hn::CappedTag<std::uint8_t, unit>;

// Bit k is set when byte k of the unit at p is a space.
HWY_INLINE std::uint64_t spaceBits(D d, const std::uint8_t* p)
{
    const std::size_t lanes = hn::Lanes(d);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += lanes) {
        std::uint8_t bytes[8];
        const auto spaces = hn::Eq(hn::LoadU(d, p + k), hn::Set(d, ' '));
        // Exactly the bytes stored, so that the load is forwarded from the
        // store; little-endian, so lane k is bit k.
        const std::size_t stored = hn::StoreMaskBits(d, spaces, bytes);
        std::uint64_t vectorBits = 0;
        std::memcpy(&vectorBits, bytes, stored);
        bits |= vectorBits << k;
    }
    return bits;
}

// Bit k is set when byte k of a unit with these spaces is kept: it is no
// space, or the byte before it is no space. prevSpace is that "before" for
// byte 0, and becomes the unit's last byte for the next unit.
HWY_INLINE std::uint64_t keepBits(std::uint64_t spaces, std::uint64_t& prevSpace)
{
    const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace));
    prevSpace = spaces >> (unit - 1);
    return keep;
}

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
// go in one step: kept whole or skipped. Returns whether they did.
HWY_INLINE bool passFourUnits(D d, std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                              std::uint64_t& prevSpace)
{
    constexpr std::size_t span = 4 * unit;
    const std::size_t lanes = hn::Lanes(d);
    if (i + span > n) {
        return false;
    }
    const auto space = hn::Set(d, ' ');
    auto anySpace = hn::Eq(hn::LoadU(d, s + i), space);
    auto allSpace = anySpace;
    for (std::size_t k = lanes; k < span; k += lanes) {
        const auto spaces = hn::Eq(hn::LoadU(d, s + i + k), space);
        anySpace = hn::Or(anySpace, spaces);
        allSpace = hn::And(allSpace, spaces);
    }
    if (hn::AllFalse(d, anySpace)) {
        keepWhole(d, s, i, j, span);
        i += span;
        prevSpace = 0;
        return true;
    }
    if (prevSpace != 0 && hn::AllTrue(d, allSpace)) {
        i += span;
        return true;
    }
    return false;
}

// The unit at i is kept whole (keep is all ones) or dropped whole (keep is
// 0); so may be a long stretch after it, which passFourUnits takes in big
// steps.
HWY_INLINE void passUniform(D d, std::uint8_t* s, std::size_t n, std::uint64_t keep, std::size_t& i,
                            std::size_t& j, std::uint64_t& prevSpace)
{
    if (keep != 0) {
        keepWhole(d, s, i, j, unit);
    }
    i += unit;
    while (passFourUnits(d, s, n, i, j, prevSpace)) {
    }
}

#if HWY_TARGET == HWY_AVX3_DL

// A native byte compress (AVX512-VBMI2): a unit is one vector, and its kept
// bytes go out in one compress-store that writes them and nothing else.
HWY_INLINE void compactUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                             std::uint64_t& prevSpace)
{
    const D d;
    static_assert(hn::MaxLanes(D()) == unit, "one vector per unit");
    while (i + unit <= n) {
        const std::uint64_t spaces = spaceBits(d, s + i);
        const std::uint64_t keep = keepBits(spaces, prevSpace);
        // Not on keep == all ones: in prose that is a coin toss, and a
        // mispredicted branch costs more than compressing a unit that has
        // nothing to drop.
        if (spaces == 0 || keep == 0) {
            passUniform(d, s, n, keep, i, j, prevSpace);
            continue;
        }
        std::uint8_t bytes[8];
        std::memcpy(bytes, &keep, sizeof bytes);  // little-endian: lane k is bit k
        j += hn::CompressBlendedStore(hn::LoadU(d, s + i), hn::LoadMaskBits(d, bytes), d, s + j);
        i += unit;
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

// No native byte compress: each 16-byte block of a unit is packed with two
// byte shuffles, one that packs each 8-byte half through its table and one
// that joins the halves, and stored whole at the write position, which then
// advances by the kept bytes only. The bytes above those are junk that the
// next blocks overwrite, so such a store is made only where at least 16 kept
// bytes are known to follow (in this unit and the next); elsewhere just the
// kept bytes are stored, and nothing lands behind the result.
HWY_INLINE void compactUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                             std::uint64_t& prevSpace)
{
    const D d;
    const hn::Full128<std::uint8_t> d16;
    const hn::Full128<std::uint64_t> d64;
    std::uint64_t spaces = i + unit <= n ? spaceBits(d, s + i) : 0;
    while (i + unit <= n) {
        const std::uint64_t keep = keepBits(spaces, prevSpace);
        // Not on keep == all ones: in prose that is a coin toss, and a
        // mispredicted branch costs more than packing a unit that has
        // nothing to drop.
        if (spaces == 0 || keep == 0) {
            passUniform(d, s, n, keep, i, j, prevSpace);
            spaces = i + unit <= n ? spaceBits(d, s + i) : 0;
            continue;
        }
        const std::uint64_t nextSpaces = i + 2 * unit <= n ? spaceBits(d, s + i + unit) : 0;
        std::uint64_t nextPrevSpace = prevSpace;
        const std::uint64_t next = i + 2 * unit <= n ? keepBits(nextSpaces, nextPrevSpace) : 0;
        const std::size_t known = j + hwy::PopCount(keep) + hwy::PopCount(next);
        // A store at j <= i + b reaches no further than the end of block b,
        // which is already loaded, so every block is read before it is
        // overwritten.
        for (std::size_t b = 0; b < unit; b += 16) {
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
        i += unit;
        spaces = nextSpaces;
    }
}

#endif

void DelSpace3(char* str)
{
    // The string goes in chunks small enough to stay in the first-level cache:
    // memchr finds the chunk's end (it reads no further than the terminator),
    // then the units compact it. One pass from memory, no load past the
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
        compactUnits(s, end, i, j, prevSpace);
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
