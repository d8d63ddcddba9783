// The clean-span test: spans of four units that drop nothing pass after
// one test each, where no byte has been dropped yet, so that text that is
// already clean goes at the speed of its loads. Per-target include guard.
#if defined(DELSPACE_CLEAN_SPAN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_CLEAN_SPAN_INL_H_
#undef DELSPACE_CLEAN_SPAN_INL_H_
#else
#define DELSPACE_CLEAN_SPAN_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/separators-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Four units, 256 bytes.
constexpr std::size_t span = 4 * unit;

// Whether no byte of the span at p is dropped by its pair with the byte
// after it, nor changed: under the whole-text rule a separator before a
// separator; per line also one before an LF or a CR (a CR LF may follow),
// and an LF before a separator; and any separator but the space, which
// becomes one. nulEnds: a NUL in the span also counts as dropping, so that
// a string's span is tested in the same loads; found in the first pass, so
// that a string that ends in the span (every string of up to 256 bytes)
// takes no second. Reads one byte past the span.
template <bool kPerLine, class Sep = Spaces>
HWY_INLINE bool dropsNothing(const std::uint8_t* p, bool nulEnds = false)
{
    const D d;
    const auto space = hn::Set(d, ' ');
    // A span without a separator drops nothing under either rule, whatever
    // follows: long words and binary data pass after this test alone. One
    // with a separator that becomes a space is not clean at all.
    auto leastOther = hn::Set(d, 0xFF);
    auto leastChanged = leastOther;
    auto leastByte = leastOther;
    for (std::size_t k = 0; k < span; k += hn::Lanes(d)) {
        const auto bytes = hn::LoadU(d, p + k);
        const auto other = notSeparators<Sep>(d, bytes);
        leastOther = hn::Min(leastOther, other);
        if (nulEnds) {
            leastByte = hn::Min(leastByte, bytes);
        }
        if constexpr (!onlySpace<Sep>) {
            leastChanged = hn::Min(
                leastChanged, hn::Xor(bytes, lookUp(d, SeparatorTable<Sep>::others.data(), bytes)));
        }
    }
    if (!onlySpace<Sep> && !hn::AllFalse(d, hn::Eq(leastChanged, hn::Zero(d)))) {
        return false;
    }
    if (nulEnds && !hn::AllFalse(d, hn::Eq(leastByte, hn::Zero(d)))) {
        return false;
    }
    if (hn::AllFalse(d, hn::Eq(leastOther, hn::Zero(d)))) {
        return true;
    }
    // From here on every separator is a space.
    auto least = hn::Set(d, 0xFF);
    for (std::size_t k = 0; k < span; k += hn::Lanes(d)) {
        const auto bytes = hn::LoadU(d, p + k);
        const auto after = hn::LoadU(d, p + k + 1);
        const auto afterOther = notSeparators<Sep>(d, after);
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
    return hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
