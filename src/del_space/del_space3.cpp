// delSpace3 on Google Highway: this file is compiled once for every SIMD
// target (foreach_target.h includes it again per target), and the best one
// that the CPU supports is chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "del_space/del_space3.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/del_space.h"
#include "del_space/keep_loop.h"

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
// one per byte, then 0x80 for the unused bytes, which TableLookupBytesOr0
// turns into zero.
struct ShuffleTable {
    std::uint64_t pattern[256];
};

constexpr ShuffleTable makeShuffleTable()
{
    ShuffleTable table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t pattern = 0;
        unsigned used = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane & 1U) != 0) {
                pattern |= std::uint64_t{lane} << (8 * used++);
            }
        }
        for (; used < 8; ++used) {
            pattern |= std::uint64_t{0x80} << (8 * used);
        }
        table.pattern[mask] = pattern;
    }
    return table;
}

constexpr ShuffleTable shuffleTable = makeShuffleTable();

inline void store8(std::uint8_t* to, std::uint64_t bytes)
{
    std::memcpy(to, &bytes, sizeof bytes);
}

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

#if HWY_TARGET == HWY_AVX3_DL

// A native byte compress (AVX512-VBMI2): each vector's kept lanes go out in
// one compress-store that writes those lanes and nothing else.
HWY_INLINE void compactVectors(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                               std::uint64_t& prevSpace)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const std::uint64_t all = lanes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes) - 1;
    for (; i + lanes <= n; i += lanes) {
        const auto v = hn::LoadU(d, s + i);
        const std::uint64_t spaces = maskBits(d, hn::Eq(v, hn::Set(d, ' ')));
        const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace)) & all;
        prevSpace = spaces >> (lanes - 1);
        if (keep == all) {
            hn::StoreU(v, d, s + j);
            j += lanes;
        } else if (keep != 0) {
            std::uint8_t bytes[8];
            for (unsigned k = 0; k < 8; ++k) {
                bytes[k] = static_cast<std::uint8_t>(keep >> (8 * k));
            }
            j += hn::CompressBlendedStore(v, hn::LoadMaskBits(d, bytes), d, s + j);
        }
    }
}

#else

// No native byte compress: each 8-byte group is packed with one byte shuffle
// from the table, 16 bytes per TableLookupBytes, and stored as a whole 8-byte
// word at the write position, which then advances by the group's kept bytes
// only. The bytes above those are junk that the next groups overwrite, so
// such a store is made only where at least 8 kept bytes are known to follow
// (this vector's and the next one's); elsewhere just the kept bytes are stored,
// and nothing lands behind the result.
HWY_INLINE void compactVectors(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                               std::uint64_t& prevSpace)
{
    const D d;
    const hn::Full128<std::uint8_t> d16;
    const hn::Full128<std::uint64_t> d64;
    const std::size_t lanes = hn::Lanes(d);
    const std::uint64_t all = lanes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes) - 1;
    const auto keepBits = [&](std::size_t at) {
        const std::uint64_t spaces = maskBits(d, hn::Eq(hn::LoadU(d, s + at), hn::Set(d, ' ')));
        const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace)) & all;
        prevSpace = spaces >> (lanes - 1);
        return keep;
    };
    const auto storeGroup = [&](std::uint64_t packed, std::size_t count, std::size_t known) {
        if (j + 8 <= known) {
            store8(s + j, packed);
        } else {
            std::memcpy(s + j, &packed, count);
        }
        j += count;
    };

    std::uint64_t keep = i + lanes <= n ? keepBits(i) : 0;
    for (; i + lanes <= n; i += lanes) {
        const std::uint64_t next = i + 2 * lanes <= n ? keepBits(i + lanes) : 0;
        if (keep == all) {
            hn::StoreU(hn::LoadU(d, s + i), d, s + j);
            j += lanes;
        } else if (keep != 0) {
            // Every store so far ends at or before s + i + b, so each block
            // is still intact when it is loaded.
            const std::size_t known = j + hwy::PopCount(keep) + hwy::PopCount(next);
            for (std::size_t b = 0; b < lanes; b += 16) {
                const unsigned lo = (keep >> b) & 0xFF;
                const unsigned hi = (keep >> (b + 8)) & 0xFF;
                const auto index = hn::InterleaveLower(
                    hn::Set(d64, shuffleTable.pattern[lo]),
                    hn::Set(d64, shuffleTable.pattern[hi] + 0x0808080808080808U));
                const auto block = hn::LoadU(d16, s + i + b);
                const auto packed =
                    hn::BitCast(d64, hn::TableLookupBytesOr0(block, hn::BitCast(d16, index)));
                storeGroup(hn::GetLane(packed), hwy::PopCount(lo), known);
                storeGroup(hn::ExtractLane(packed, 1), hwy::PopCount(hi), known);
            }
        }
        keep = next;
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
