// How the loops find the end of the text: a terminator found in the same
// aligned loads that make the masks, or a size. Either way a unit's bytes
// are handed over with the masks of the text's own bytes. Per-target
// include guard.
#if defined(DELSPACE_TEXT_END_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_TEXT_END_INL_H_
#undef DELSPACE_TEXT_END_INL_H_
#else
#define DELSPACE_TEXT_END_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/unit_masks-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

// One unit of text as a loop sees it.
struct Unit {
    const std::uint8_t* bytes;  // 64 readable bytes: the text's own, or a copy
    std::uint64_t spaces;       // bit k: byte k is a space, or lies before the text
    std::uint64_t present;      // bit k: byte k belongs to the text
    bool last;                  // the text ends within this unit
};

// A string whose terminator is found in the compare: the units are the
// aligned 64-byte blocks that it touches, so that no load reaches into a
// page that the string does not, and one more is loaded only when the one
// before holds no NUL. The bytes of the first block before the string count
// as spaces after a space, so the whole-text rule drops them like a leading
// run.
class Terminated {
  public:
    explicit Terminated(const std::uint8_t* str)
        : at_(str - reinterpret_cast<std::uintptr_t>(str) % unit),
          head_(bitsBelow(static_cast<std::size_t>(str - at_)))
    {
    }

    Unit next()
    {
        const D d;
        Unit u;
        bool terminated = false;
        u.bytes = at_;
        u.spaces = alignedSpaceBits(d, at_, terminated) | head_;
        u.present = ~head_;
        u.last = false;
        if (terminated) {
            const std::uint64_t nuls = unitBits(d, at_, 0) & ~head_;
            if (nuls != 0) {
                u.present &=
                    bitsBelow(static_cast<std::size_t>(hwy::Num0BitsBelowLS1Bit_Nonzero64(nuls)));
                u.last = true;
            }
        }
        head_ = 0;
        at_ += unit;
        return u;
    }

  private:
    const std::uint8_t* at_;
    std::uint64_t head_;
};

// Text of a known size: full units where they are, the last bytes loaded
// where a 64-byte load stays within their page, else (or where loads must
// be exact) copied to the stack first.
class Sized {
  public:
    Sized(const std::uint8_t* text, std::size_t i, std::size_t n, bool exact)
        : at_(text + i), end_(text + n), exact_(exact)
    {
    }

    bool empty() const
    {
        return at_ == end_;
    }

    Unit next()
    {
        const D d;
        const auto left = static_cast<std::size_t>(end_ - at_);
        Unit u;
        u.bytes = at_;
        u.present = ~std::uint64_t{0};
        u.last = left <= unit;
        if (left < unit) {
            u.present = bitsBelow(left);
            if (exact_ || !withinPage(at_, unit)) {
                for (std::size_t k = 0; k < unit; k += hn::Lanes(d)) {  // no byte left unset
                    hn::Store(hn::Set(d, ' '), d, copy_ + k);
                }
                std::memcpy(copy_, at_, left);
                u.bytes = copy_;
            }
        }
        u.spaces = unitBits(d, u.bytes, ' ');
        at_ += u.last ? left : unit;
        return u;
    }

  private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool exact_;
    alignas(64) std::uint8_t copy_[unit];
};

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
