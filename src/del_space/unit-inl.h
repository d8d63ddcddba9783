// A unit, the 64 bytes that one step of a loop judges, and its masks, bit k
// for byte k: the vector types that hold it and the arithmetic on its bits
// that every target shares. Per-target include guard.
#if defined(DELSPACE_UNIT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_UNIT_INL_H_
#undef DELSPACE_UNIT_INL_H_
#else
#define DELSPACE_UNIT_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET
namespace hn = hwy::HWY_NAMESPACE;

constexpr std::size_t unit = 64;
using D = hn::CappedTag<std::uint8_t, unit>;
using D16 = hn::Full128<std::uint8_t>;
using Block = hn::Vec<D16>;
constexpr std::uint64_t allBits = ~std::uint64_t{0};

// The bits of a compare's mask, bit k for lane k, as the target moves them
// to a general register (pack_compress-inl.h, pack_shuffle-inl.h).
template <class DV> HWY_INLINE std::uint64_t maskBits(DV d, hn::Mask<DV> mask);

// The lookup of each byte of v in a 16-byte table (repeated per 16-byte
// lane) by its low nibble, 0 or the table's byte for a byte from 0x80, as the
// target's byte shuffle gives it (pack_shuffle-inl.h).
template <class DV> HWY_INLINE hn::Vec<DV> lookUp(DV d, const std::uint8_t* table, hn::Vec<DV> v);

// Where the last bytes of a text are judged: 64 bytes that may be read, of
// which those in present (one run of bits) are the text's.
struct LastBytes {
    const std::uint8_t* at;
    std::uint64_t present;
};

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

// The bits of the first n bytes of a unit, n <= 64.
HWY_INLINE std::uint64_t firstBits(std::size_t n)
{
    return n == unit ? allBits : bitsBelow(n);
}

// The whole-text rule on a text of n bytes with these separators (n <= 64),
// leading run gone before it: the kept bytes less a trailing space.
HWY_INLINE std::uint64_t shortKeep(std::uint64_t separators, std::size_t n)
{
    const std::uint64_t present = firstBits(n);
    separators &= present;
    std::uint64_t keep = ~(separators & (separators << 1 | 1)) & present;
    // The last kept byte goes if it is a separator: the one a trailing run
    // left.
    if (keep != 0) {
        const std::size_t last = 63 - hwy::Num0BitsAboveMS1Bit_Nonzero64(keep);
        keep &= ~((separators >> last & 1) << last);
    }
    return keep;
}

// The per-line rule's runs that begin a line (after an LF, at the start, or
// carried over as "leading" from the unit before): all of such a run goes.
// Adding a run's first bit carries through the run and clears it: the runs
// that begin a line are the separators that the sum cleared. Updates
// leading for the next unit.
HWY_INLINE std::uint64_t leadingRuns(std::uint64_t separators, std::uint64_t lf,
                                     std::uint64_t& leading)
{
    const std::uint64_t seeds = separators & (lf << 1 | leading);
    const std::uint64_t runs = separators & ~(separators + seeds);
    leading = (runs | lf) >> (unit - 1);
    return runs;
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
