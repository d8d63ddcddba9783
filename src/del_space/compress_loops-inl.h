// The loops of the whole-text rule where a native byte compress packs the
// units (AVX3_DL): sized text, and strings whose terminator is found in the
// compare. Per-target include guard; AVX3_DL only.
#if defined(DELSPACE_COMPRESS_LOOPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_COMPRESS_LOOPS_INL_H_
#undef DELSPACE_COMPRESS_LOOPS_INL_H_
#else
#define DELSPACE_COMPRESS_LOOPS_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/keep_loop.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/stretches-inl.h"
#include "del_space/unit_masks-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET == HWY_AVX3_DL

// The whole-text rule on the full units of s[i, n), with the masks kept in
// mask registers: no round trip through general registers to build them,
// which costs more here than the compress itself. Uniform units go four at
// a time (stretches-inl.h).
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

// The whole-text rule on data[i, n), written from data + j.
HWY_INLINE std::size_t compressWhole(char* data, std::size_t i, std::size_t j, std::size_t n,
                                     bool prevSpace)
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
HWY_NOINLINE void compressString(char* str)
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
    j = compressWhole(str, 0, 0, head, true);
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

#endif  // HWY_TARGET == HWY_AVX3_DL

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
