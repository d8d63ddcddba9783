// delSpace3 and the engine of the sized forms on Google Highway: this file is
// compiled once for every SIMD target (foreach_target.h includes it again per
// target), and the best one that the CPU supports is chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "del_space/del_space3.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/keep_loop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef DELSPACE_DEL_SPACE3_ONCE
#define DELSPACE_DEL_SPACE3_ONCE

// The packed words are assembled in lane order, which is memory order only on
// little-endian machines; others take the byte loop.
// AddressSanitizer checks every load against the string's own bytes, so
// under it the terminator is always found before a load (see DelSpace3).
#if defined(__SANITIZE_ADDRESS__)
#define DELSPACE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DELSPACE_ASAN 1
#endif
#endif
#ifndef DELSPACE_ASAN
#define DELSPACE_ASAN 0
#endif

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
// tables above: the byte shuffle that leaves those k bytes where they are and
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

// The text is taken 64 bytes at a time, a unit, whatever the vector size, so
// that the mask of a unit is one 64-bit word: bit k for byte k.
constexpr std::size_t unit = 64;
using D = hn::CappedTag<std::uint8_t, unit>;

// The bits of one vector's mask, straight from the compare into a general
// register where the instruction set allows (a mask register's move, or
// movemask), elsewhere through memory.
HWY_INLINE std::uint64_t maskBits(D d, hn::Mask<D> mask)
{
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    (void)d;
    return _cvtmask64_u64(mask.raw);
#elif HWY_TARGET == HWY_AVX2
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hn::VecFromMask(d, mask).raw));
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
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
HWY_INLINE std::uint64_t unitBits(D d, const std::uint8_t* p, std::uint8_t c)
{
    const std::size_t lanes = hn::Lanes(d);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += lanes) {
        bits |= maskBits(d, hn::Eq(hn::LoadU(d, p + k), hn::Set(d, c))) << k;
    }
    return bits;
}

// Bit k is set when byte k of a unit with these spaces is kept by the
// whole-text rule: it is no space, or the byte before it is no space.
// prevSpace is that "before" for byte 0, and becomes the unit's last byte.
HWY_INLINE std::uint64_t keepBits(std::uint64_t spaces, std::uint64_t& prevSpace)
{
    const std::uint64_t keep = ~(spaces & (spaces << 1 | prevSpace));
    prevSpace = spaces >> (unit - 1);
    return keep;
}

// A unit's kept bytes may be stored a whole vector at a time, junk behind
// them included, only where later output is sure to overwrite that junk: at
// least a unit of bytes other than spaces, which every rule keeps, must
// follow from the unit's start (one more for a CR that the stream may hold
// back). Otherwise junk would land behind the result, where the old bytes
// must stay. Returns the start of the first full unit in [i, n) where that
// no longer holds; usually only the last one or two units of n.
HWY_INLINE std::size_t wholeStoresBelow(D d, const std::uint8_t* s, std::size_t i, std::size_t n)
{
    std::size_t words = 0;
    for (std::size_t a = i + (n - i) / unit * unit; a > i;) {
        a -= unit;
        words += unit - hwy::PopCount(unitBits(d, s + a, ' '));
        if (words > unit + 1) {
            return a + unit;
        }
    }
    return i;
}

#if HWY_TARGET == HWY_AVX3_DL

// A native byte compress (AVX512-VBMI2): a unit is one vector, packed in a
// register and stored whole, or just its kept bytes near the end. No
// compress straight to memory: on AMD's Zen 4 that form is microcoded and
// many times slower than this.
HWY_INLINE void storeKept(D d, hn::Vec<D> bytes, hn::Mask<D> keep, std::size_t count, bool whole,
                          std::uint8_t* to)
{
    static_assert(hn::MaxLanes(D()) == unit, "one vector per unit");
    const auto packed = hn::Compress(bytes, keep);
    if (whole) {
        hn::StoreU(packed, d, to);
    } else {
        hn::BlendedStore(packed, hn::FirstN(d, count), d, to);
    }
}

HWY_INLINE void packUnit(D d, std::uint8_t* s, std::size_t i, std::size_t& j, std::uint64_t keep,
                         bool whole)
{
    hn::Mask<D> mask;
    mask.raw = _cvtu64_mask64(keep);
    const std::size_t count = hwy::PopCount(keep);
    storeKept(d, hn::LoadU(d, s + i), mask, count, whole, s + j);
    j += count;
}

// For the byte shuffle that moves a unit up by one byte and fills byte 0 with
// the last byte of the unit before: byte k of the result is byte k - 1 of the
// text, so one masked compare finds the spaces that follow a space.
alignas(64) constexpr std::array<std::uint8_t, unit> byteBefore = [] {
    std::array<std::uint8_t, unit> index{};
    index[0] = 2 * unit - 1;
    for (std::size_t k = 1; k < unit; ++k) {
        index[k] = static_cast<std::uint8_t>(k - 1);
    }
    return index;
}();

// The whole-text rule's drop mask of a unit, in a mask register: the spaces
// whose byte before is a space, before's last byte standing before byte 0.
HWY_INLINE __mmask64 dropMask(D d, hn::Vec<D> bytes, hn::Vec<D> before)
{
    const auto space = hn::Set(d, ' ');
    return _mm512_mask_cmpeq_epi8_mask(
        hn::Eq(bytes, space).raw,
        _mm512_permutex2var_epi8(bytes.raw, hn::Load(d, byteBefore.data()).raw, before.raw),
        space.raw);
}

#elif HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3

// The first count bytes of a block, and no more.
HWY_INLINE void storeSome(__m128i block, std::size_t count, std::uint8_t* to)
{
    std::uint8_t bytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), block);
    std::memcpy(to, bytes, count);
}

// No native byte compress, 32 bytes at a time: one byte shuffle packs the
// four 8-byte quarters through their tables, a second joins each 16-byte
// lane's halves (the shuffles work within a lane), and the two lanes are
// stored one behind the other at the write position, which then advances by
// the kept bytes only. A store at j <= i + b reaches no further than the end
// of the bytes at b, which are already loaded, so nothing is overwritten
// before it is read.
HWY_INLINE void packUnit(D /*d*/, std::uint8_t* s, std::size_t i, std::size_t& j,
                         std::uint64_t keep, bool whole)
{
    for (std::size_t b = 0; b < unit; b += 32) {
        const unsigned k0 = (keep >> b) & 0xFFFF;
        const unsigned k1 = (keep >> (b + 16)) & 0xFFFF;
        const __m256i index = _mm256_set_epi64x(static_cast<long long>(highHalfTable[k1 >> 8]),
                                                static_cast<long long>(lowHalfTable[k1 & 0xFF]),
                                                static_cast<long long>(highHalfTable[k0 >> 8]),
                                                static_cast<long long>(lowHalfTable[k0 & 0xFF]));
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + b));
        const __m256i join = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(
                reinterpret_cast<const __m128i*>(joinTable[hwy::PopCount(k0 & 0xFF)].data()))),
            _mm_load_si128(
                reinterpret_cast<const __m128i*>(joinTable[hwy::PopCount(k1 & 0xFF)].data())),
            1);
        const __m256i joined = _mm256_shuffle_epi8(_mm256_shuffle_epi8(bytes, index), join);
        const std::size_t count0 = hwy::PopCount(k0);
        const std::size_t count1 = hwy::PopCount(k1);
        const __m128i lane0 = _mm256_castsi256_si128(joined);
        const __m128i lane1 = _mm256_extracti128_si256(joined, 1);
        if (whole) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s + j), lane0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s + j + count0), lane1);
        } else {
            storeSome(lane0, count0, s + j);
            storeSome(lane1, count1, s + j + count0);
        }
        j += count0 + count1;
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

// No native byte compress: each 16-byte block of the unit is packed with two
// byte shuffles, one that packs each 8-byte half through its table and one
// that joins the halves, and stored at the write position, which then
// advances by the kept bytes only. A store at j <= i + b reaches no further
// than the end of block b, which is already loaded, so every block is read
// before it is overwritten.
HWY_INLINE void packUnit(D /*d*/, std::uint8_t* s, std::size_t i, std::size_t& j,
                         std::uint64_t keep, bool whole)
{
    const hn::Full128<std::uint8_t> d16;
    const hn::Full128<std::uint64_t> d64;
    for (std::size_t b = 0; b < unit; b += 16) {
        const unsigned lo = (keep >> b) & 0xFF;
        const unsigned hi = (keep >> (b + 8)) & 0xFF;
        const auto index =
            hn::InterleaveLower(hn::Set(d64, lowHalfTable[lo]), hn::Set(d64, highHalfTable[hi]));
        const auto packed =
            hn::TableLookupBytesOr0(hn::LoadU(d16, s + i + b), hn::BitCast(d16, index));
        const std::size_t low = hwy::PopCount(lo);
        const auto joined = hn::TableLookupBytesOr0(packed, hn::Load(d16, joinTable[low].data()));
        const std::size_t count = low + hwy::PopCount(hi);
        if (whole) {
            hn::StoreU(joined, d16, s + j);
        } else {
            storeSome(joined, count, s + j);
        }
        j += count;
    }
}

#endif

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
// go in one step: kept whole or skipped. Returns whether they did. Works on
// the units' bits rather than on masks combined across vectors, which not
// every target's capped vectors keep right.
HWY_INLINE bool passFourUnits(D d, std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                              std::uint64_t& prevSpace)
{
    constexpr std::size_t span = 4 * unit;
    if (i + span > n) {
        return false;
    }
    std::uint64_t any = 0;
    std::uint64_t all = ~std::uint64_t{0};
    for (std::size_t k = 0; k < span; k += unit) {
        const std::uint64_t spaces = unitBits(d, s + i + k, ' ');
        any |= spaces;
        all &= spaces;
    }
    if (any == 0) {
        keepWhole(d, s, i, j, span);
        i += span;
        prevSpace = 0;
        return true;
    }
    if (prevSpace != 0 && all == ~std::uint64_t{0}) {
        i += span;
        return true;
    }
    return false;
}

#if HWY_TARGET == HWY_AVX3_DL

// The whole-text rule on the full units of s[i, n), with the masks kept in
// mask registers: no round trip through general registers to build them,
// which costs more here than the compress itself. Uniform units go as in the
// other targets' loop below.
HWY_INLINE void wholeUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                           std::uint64_t& prevSpace)
{
    const D d;
    const std::size_t wholeBelow = wholeStoresBelow(d, s, i, n);
    const auto space = hn::Set(d, ' ');
    auto before = prevSpace != 0 ? space : hn::Zero(d);  // its last byte stands before s[i]
    while (i + unit <= n) {
        const auto bytes = hn::LoadU(d, s + i);
        const __mmask64 drop = dropMask(d, bytes, before);
        before = bytes;
        const std::uint64_t dropBits = _cvtmask64_u64(drop);
        if (dropBits == ~std::uint64_t{0}) {
            prevSpace = 1;
            i += unit;
            while (passFourUnits(d, s, n, i, j, prevSpace)) {
            }
            before = prevSpace != 0 ? space : hn::Zero(d);
            continue;
        }
        if (dropBits == 0 && j == i) {
            j += unit;  // nothing dropped yet: the bytes stay where they are
            i += unit;
            continue;
        }
        hn::Mask<D> keep;
        keep.raw = _knot_mask64(drop);
        const std::size_t count = unit - hwy::PopCount(dropBits);
        storeKept(d, bytes, keep, count, i < wholeBelow, s + j);
        j += count;
        i += unit;
    }
    prevSpace = _cvtmask64_u64(hn::Eq(before, space).raw) >> (unit - 1);
}

// The whole-text rule on the last bytes s[i, n), fewer than a unit: one
// masked load, which reads none of the bytes behind n, and one store of just
// the kept bytes, instead of a byte loop.
HWY_INLINE std::size_t tailBytes(std::uint8_t* s, std::size_t i, std::size_t n, std::size_t j,
                                 std::uint64_t prevSpace)
{
    const D d;
    const auto space = hn::Set(d, ' ');
    const auto present = hn::FirstN(d, n - i);
    const auto bytes = hn::MaskedLoad(present, d, s + i);
    const __mmask64 drop = dropMask(d, bytes, prevSpace != 0 ? space : hn::Zero(d));
    hn::Mask<D> keep;
    keep.raw = _kandn_mask64(drop, present.raw);
    const std::size_t count = hwy::PopCount(_cvtmask64_u64(keep.raw));
    storeKept(d, bytes, keep, count, false, s + j);
    return j + count;
}

#else

// The whole-text rule on the full units of s[i, n). A unit kept whole
// (keep is all ones) or dropped whole (keep is 0) may begin a long stretch,
// which passFourUnits takes in big steps; any other unit is packed.
HWY_INLINE void wholeUnits(std::uint8_t* s, std::size_t n, std::size_t& i, std::size_t& j,
                           std::uint64_t& prevSpace)
{
    const D d;
    const std::size_t wholeBelow = wholeStoresBelow(d, s, i, n);
    while (i + unit <= n) {
        const std::uint64_t spaces = unitBits(d, s + i, ' ');
        const std::uint64_t keep = keepBits(spaces, prevSpace);
        // Not on keep == all ones: in prose that is a coin toss, and a
        // mispredicted branch costs more than packing a unit that has
        // nothing to drop.
        if (spaces == 0 || keep == 0) {
            if (keep != 0) {
                keepWhole(d, s, i, j, unit);
            }
            i += unit;
            while (passFourUnits(d, s, n, i, j, prevSpace)) {
            }
            continue;
        }
        packUnit(d, s, i, j, keep, i < wholeBelow);
        i += unit;
    }
}

// The whole-text rule on the last bytes s[i, n), fewer than a unit.
HWY_INLINE std::size_t tailBytes(std::uint8_t* s, std::size_t i, std::size_t n, std::size_t j,
                                 std::uint64_t prevSpace)
{
    return keepSized(reinterpret_cast<char*>(s), i, n, j, prevSpace != 0);
}

#endif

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
        if (drop != 0 || j != i) {
            packUnit(d, s, i, j, ~drop, i < wholeBelow);
        } else {
            j += unit;  // nothing dropped so far: the bytes stay where they are
        }
        i += unit;
        spaces = nextSpaces;
        lf = nextLf;
        cr = nextCr;
    }
}

std::size_t CompactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    std::uint64_t prev = prevSpace ? 1 : 0;
    wholeUnits(reinterpret_cast<std::uint8_t*>(data), n, i, j, prev);
    return tailBytes(reinterpret_cast<std::uint8_t*>(data), i, n, j, prev);
}

// The string goes in chunks small enough to stay in the first-level cache:
// memchr finds the chunk's end (it reads no further than the terminator),
// then the units compact it. One pass from memory, no load past the
// terminator.
HWY_INLINE void chunked(char* str, std::size_t i, std::size_t j, std::uint64_t prevSpace)
{
    constexpr std::size_t chunk = 4096;
    auto* s = reinterpret_cast<std::uint8_t*>(str);
    for (;;) {
        const void* terminator = std::memchr(s + i, '\0', chunk);
        const std::size_t end =
            terminator == nullptr ? i + chunk : static_cast<const std::uint8_t*>(terminator) - s;
        wholeUnits(s, end, i, j, prevSpace);
        if (terminator != nullptr) {
            terminateAt(str, tailBytes(s, i, end, j, prevSpace));
            return;
        }
    }
}

#if HWY_TARGET == HWY_AVX3_DL && !DELSPACE_ASAN

// Four units, 256 bytes at a 256-byte boundary, so that their loads never
// reach into another page: reading the bytes behind a terminator in the same
// group is safe where reading past the string's page would not be. Each
// unit's drop mask is worked out a group ahead of its store.
struct Group {
    hn::Vec<D> bytes[4];
    std::uint64_t drop[4];
    std::size_t kept;  // bytes that the four keep
};

HWY_INLINE bool loadGroup(D d, const std::uint8_t* p, Group& g)
{
    for (std::size_t u = 0; u < 4; ++u) {
        g.bytes[u] = hn::Load(d, p + u * unit);
    }
    const auto least = hn::Min(hn::Min(g.bytes[0], g.bytes[1]), hn::Min(g.bytes[2], g.bytes[3]));
    return hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
}

HWY_INLINE void planGroup(D d, Group& g, std::size_t keptBefore, hn::Vec<D>& before)
{
    const auto space = hn::Set(d, ' ');
    // After a group that dropped nothing, one test of the least byte XOR
    // space finds a group without any space, common in long words and
    // binary data, which then needs no masks. Elsewhere the test would cost
    // more than it saves.
    if (keptBefore == 4 * unit) {
        const auto least = hn::Min(hn::Min(hn::Xor(g.bytes[0], space), hn::Xor(g.bytes[1], space)),
                                   hn::Min(hn::Xor(g.bytes[2], space), hn::Xor(g.bytes[3], space)));
        if (hn::AllFalse(d, hn::Eq(least, hn::Zero(d)))) {
            for (std::uint64_t& drop : g.drop) {
                drop = 0;
            }
            g.kept = 4 * unit;
            before = g.bytes[3];
            return;
        }
    }
    g.kept = 0;
    for (std::size_t u = 0; u < 4; ++u) {
        g.drop[u] = _cvtmask64_u64(dropMask(d, g.bytes[u], before));
        before = g.bytes[u];
        g.kept += unit - hwy::PopCount(g.drop[u]);
    }
}

// Whole-vector stores leave junk behind the kept bytes; the next group's
// kept bytes overwrite it when there are enough of them, else only the kept
// bytes are stored.
HWY_INLINE void storeGroup(D d, std::uint8_t* s, std::size_t i, std::size_t& j, const Group& g,
                           bool whole)
{
    for (std::size_t u = 0; u < 4; ++u) {
        const std::size_t count = unit - hwy::PopCount(g.drop[u]);
        if (g.drop[u] == 0 && j == i + u * unit) {
            j += unit;  // nothing dropped yet: the bytes stay where they are
            continue;
        }
        if (count == 0) {
            continue;  // spaces after a space only: nothing to store
        }
        hn::Mask<D> keep;
        keep.raw = _cvtu64_mask64(~g.drop[u]);
        storeKept(d, g.bytes[u], keep, count, whole, s + j);
        j += count;
    }
}

// Whether the group at p holds neither a space nor the terminator.
HWY_INLINE bool wordsOnly(D d, const std::uint8_t* p, hn::Vec<D> space)
{
    auto least = hn::Set(d, 0xFF);
    for (std::size_t u = 0; u < 4; ++u) {
        const auto bytes = hn::Load(d, p + u * unit);
        least = hn::Min(least, hn::Min(bytes, hn::Xor(bytes, space)));
    }
    return hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
}

// Loads the group behind a into b and plans it, then stores a, whole
// vectors where b keeps enough to cover their junk. Once b holds the
// terminator, a's kept bytes alone are stored and it returns false.
HWY_INLINE bool advance(D d, std::uint8_t* s, std::size_t& i, std::size_t& j, Group& a, Group& b,
                        hn::Vec<D>& before)
{
    constexpr std::size_t span = 4 * unit;
    if (!loadGroup(d, s + i + span, b)) {
        storeGroup(d, s, i, j, a, false);
        return false;
    }
    planGroup(d, b, a.kept, before);
    storeGroup(d, s, i, j, a, b.kept > unit + 1);
    i += span;
    return true;
}

// Finds the terminator in the compare itself, a group at a time, instead of
// in a memchr pass of its own. The bytes before the first group boundary,
// and the group that holds the terminator, go the chunked way.
void DelSpace3(char* str)
{
    const D d;
    auto* s = reinterpret_cast<std::uint8_t*>(str);
    constexpr std::size_t span = 4 * unit;
    const std::size_t head = (span - reinterpret_cast<std::uintptr_t>(s) % span) % span;
    std::size_t i = 0;
    std::size_t j = 0;
    std::uint64_t prevSpace = 1;  // the start counts as a space
    const void* terminator = std::memchr(s, '\0', head);
    if (terminator != nullptr) {
        chunked(str, i, j, prevSpace);
        return;
    }
    j = CompactWhole(str, 0, 0, head, true);
    i = head;
    prevSpace = head == 0 || s[head - 1] == ' ' ? 1 : 0;  // never written: j <= head - 1 if dropped
    // While nothing has been dropped, groups without a space or the
    // terminator stay where they are: one test each, no masks, no stores.
    if (j == i) {
        const auto space = hn::Set(d, ' ');
        while (wordsOnly(d, s + i, space)) {
            i += span;
            prevSpace = 0;
        }
        j = i;
    }
    Group current;
    if (!loadGroup(d, s + i, current)) {
        chunked(str, i, j, prevSpace);
        return;
    }
    auto before = prevSpace != 0 ? hn::Set(d, ' ') : hn::Zero(d);
    planGroup(d, current, 0, before);
    // Two groups take turns, so that neither is copied.
    Group next;
    while (advance(d, s, i, j, current, next, before) &&
           advance(d, s, i, j, next, current, before)) {
    }
    i += span;
    chunked(str, i, j, s[i - 1] == ' ' ? 1 : 0);
}

#else

void DelSpace3(char* str)
{
    chunked(str, 0, 0, 1);  // the start counts as a space
}

#endif

std::size_t WithoutTrailingSpaces(const char* data, std::size_t size)
{
    const D d;
    const auto* s = reinterpret_cast<const std::uint8_t*>(data);
    while (size >= unit && unitBits(d, s + size - unit, ' ') == ~std::uint64_t{0}) {
        size -= unit;
    }
    return trimSpaces(data, size);
}

std::size_t CompactLines(char* data, std::size_t* i, std::size_t j, std::size_t n,
                         delSpaceStream* state)
{
    const std::size_t start = *i;
    std::uint64_t prevSpace = 0;  // nothing held back: the byte before is no space
    std::uint64_t leading = state->atStart;
    auto* s = reinterpret_cast<std::uint8_t*>(data);
    lineUnits(s, n, *i, j, prevSpace, leading);
    if (*i != start) {
        // A space that ended the last unit and goes on at *i is the middle of
        // a run after a word: the byte loop holds its one space back.
        state->atStart = static_cast<unsigned char>(leading);
        state->heldSpace = leading == 0 && prevSpace != 0 && data[*i] == ' ' ? 1 : 0;
    }
    return j;
}

#else

void DelSpace3(char* str)
{
    terminateAt(str, keepLoop(str, 0, 0, true));
}

std::size_t CompactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return keepSized(data, i, n, j, prevSpace);
}

std::size_t WithoutTrailingSpaces(const char* data, std::size_t size)
{
    return trimSpaces(data, size);
}

std::size_t CompactLines(char* /*data*/, std::size_t* /*i*/, std::size_t j, std::size_t /*n*/,
                         delSpaceStream* /*state*/)
{
    return j;
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace delspace {
HWY_EXPORT(DelSpace3);
HWY_EXPORT(CompactWhole);
HWY_EXPORT(CompactLines);
HWY_EXPORT(WithoutTrailingSpaces);

std::size_t withoutTrailingSpaces(const char* data, std::size_t size)
{
    return HWY_DYNAMIC_DISPATCH(WithoutTrailingSpaces)(data, size);
}

std::size_t compactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return HWY_DYNAMIC_DISPATCH(CompactWhole)(data, i, j, n, prevSpace);
}

std::size_t compactLines(char* data, std::size_t* i, std::size_t j, std::size_t n,
                         delSpaceStream* state)
{
    return HWY_DYNAMIC_DISPATCH(CompactLines)(data, i, j, n, state);
}
}  // namespace delspace

void delSpace3(char* str)
{
    HWY_DYNAMIC_DISPATCH(delspace::DelSpace3)(str);
}
#endif
