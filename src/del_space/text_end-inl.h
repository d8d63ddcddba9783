// How the loops find the end of the text: its size, or a terminator found in
// the same aligned loads that take its bytes. A text tells the whole-text
// loop where its leading run ends, where units begin and end, where whole
// stores must stop, and judges its last bytes. Per-target include guard.
#if defined(DELSPACE_TEXT_END_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_TEXT_END_INL_H_
#undef DELSPACE_TEXT_END_INL_H_
#else
#define DELSPACE_TEXT_END_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/clean_span-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Text of a known size, n bytes at s: full units wherever they start; its
// last bytes are judged where they are when a unit's loads stay within their
// page, else (or where loads must be exact) in a copy. Whatever depends on
// which bytes separate words, a judge (judges-inl.h) tells.
class Sized {
  public:
    Sized(const std::uint8_t* s, std::size_t n, bool exact) : s_(s), n_(n), exact_(exact) {}

    // Where judging begins at i: after the leading run if a separator stood
    // before.
    template <class Judge>
    std::size_t start(std::size_t i, bool afterSeparator, const Judge& judge) const
    {
        return afterSeparator && i < n_ && judge.separates(s_[i]) ? judge.runEndAt(s_, n_, i) : i;
    }

    // The end is known, so whole stores may go as far as wholeStoresBelow
    // says, and the units past it are stored at once.
    static constexpr bool endKnown = true;

    // How many bytes at i come before the next unit boundary, where the
    // units begin; 0 where i is at one. A short text takes no head: its few
    // loads across cache lines cost less than the head's store, which the
    // next unit's loads would wait for.
    std::size_t head(std::size_t i) const
    {
        return n_ - i >= 8 * unit ? (unit - reinterpret_cast<std::uintptr_t>(s_ + i) % unit) % unit
                                  : 0;
    }

    // Whether units begin at i, once the head is done.
    bool unitsAt(std::size_t /*i*/) const
    {
        return true;
    }

    // Whether a full unit stands at i with its byte after it.
    bool full(std::size_t i) const
    {
        return n_ - i > unit;
    }

    // Whether a span stands at i, with its byte after it, that drops nothing.
    template <class Judge> bool clean(std::size_t i, const Judge& judge) const
    {
        return n_ - i > span && judge.clean(s_ + i);
    }

    // A unit's kept bytes may be stored whole, junk behind them included,
    // only where later output is sure to overwrite that junk: more word
    // bytes, which every rule keeps, must follow the unit than junkBehind
    // leaves for its count, which its own word bytes bound from below (one
    // more for a CR that the stream may hold back). The last bytes count
    // too, taken in the unit that ends the text. Returns the start of the
    // first unit from i where that no longer holds: usually the last full
    // unit or two with byte compress, and with shuffles, whose junk is one
    // group's, none or the last. Every unit before it is full.
    template <class Judge> std::size_t wholeStoresBelow(std::size_t i, const Judge& judge) const
    {
        if (n_ - i <= unit) {
            return i;
        }
        const std::size_t last = i + (n_ - i - 1) / unit * unit;
        const std::size_t left = n_ - last;  // 1 to 64
        std::size_t after =
            left - hwy::PopCount(judge.separatorsIn(s_ + n_ - unit) >> (unit - left));
        for (std::size_t a = last; a > i;) {
            a -= unit;
            // Enough for any count: with shuffles, usually the last bytes.
            if (after > junkBehind(0) + 1) {
                return a + unit;
            }
            const std::size_t words = unit - hwy::PopCount(judge.separatorsIn(s_ + a));
            if (after > junkBehind(words) + 1) {
                return a + unit;
            }
            after += words;
        }
        return i;
    }

    // The bytes from i to the end, at most a unit, judged.
    template <class Judge> Kept last(std::size_t i, const Judge& judge)
    {
        const std::size_t left = n_ - i;
        return judge.last({lastUnitBytes(s_ + i, left, copy_, exact_), firstBits(left)});
    }

  private:
    const std::uint8_t* s_;
    std::size_t n_;
    bool exact_;
    alignas(64) std::uint8_t copy_[unit];
};

// A string, at s, whose terminator is found in the same loads: its units
// are the aligned 64-byte blocks that it touches, so that no load reaches
// into a page that the string does not, and each is loaded only when the
// one before holds no NUL. Once a unit is known to hold none, the string
// goes on into the next, so the unit may be judged with the byte after it.
// Where the string ends is known only once its last unit is loaded, so no
// stretch of whole stores is known ahead (wholeStoresBelow).
class Terminated {
  public:
    explicit Terminated(const std::uint8_t* s) : s_(s) {}

    static constexpr bool endKnown = false;

    // Where judging begins: after the leading run (the start counts as a
    // separator). The terminator ends a run like a word byte.
    template <class Judge> std::size_t start(const Judge& judge) const
    {
        if (!judge.separates(s_[0])) {
            return 0;
        }
        const std::uint8_t* at = aligned(0);
        std::uint64_t others = ~judge.separatorsIn(at) & ~bitsBelow(offset(0));
        while (others == 0) {
            at += unit;
            others = ~judge.separatorsIn(at);
        }
        return static_cast<std::size_t>(at - s_) + hwy::Num0BitsBelowLS1Bit_Nonzero64(others);
    }

    // The bytes from i to the next unit boundary, judged as a unit at i,
    // whose loads stay within the next unit: 0 where i is at a boundary or
    // the string ends within a unit's length of i (last takes it all).
    std::size_t head(std::size_t i) const
    {
        const std::size_t k = offset(i);
        return k == 0 || endWithin(i) <= unit ? 0 : unit - k;
    }

    // Once the head is done, units begin at a unit boundary; elsewhere the
    // string ends within the unit.
    bool unitsAt(std::size_t i) const
    {
        return offset(i) == 0;
    }

    // Whether the unit at i, at a unit boundary, holds no NUL. Its load is
    // the one that judging takes too.
    bool full(std::size_t i) const
    {
        return !anyNul(s_ + i, unit);
    }

    // i at a unit boundary. The span and the byte after it are tested in
    // one pass where they lie within one page; where the byte after lies in
    // the next, the span's units are first tested for a NUL one by one,
    // each only if the string reaches it.
    template <class Judge> bool clean(std::size_t i, const Judge& judge) const
    {
        const std::uint8_t* p = s_ + i;
        if (withinPage(p, span + 1)) {
            return judge.clean(p, true);
        }
        for (std::size_t k = 0; k < span; k += unit) {
            if (anyNul(p + k, unit)) {
                return false;
            }
        }
        return judge.clean(p);
    }

    template <class Judge> std::size_t wholeStoresBelow(std::size_t i, const Judge& /*judge*/) const
    {
        return i;
    }

    // The bytes from i to the terminator, at most a unit: those of the unit
    // that holds i, and of the next where the terminator lies there.
    template <class Judge> Kept last(std::size_t i, const Judge& judge) const
    {
        return judge.last(stringEnd(s_ + i, offset(i), endWithin(i)));
    }

  private:
    // How far from i the terminator lies, if within the unit that holds i
    // or the next; else more than a unit.
    std::size_t endWithin(std::size_t i) const
    {
        const std::uint8_t* at = aligned(i);
        const std::size_t k = offset(i);
        const std::uint64_t here = unitBits(at, 0) >> k;
        if (here != 0) {
            return hwy::Num0BitsBelowLS1Bit_Nonzero64(here);
        }
        const std::uint64_t next = unitBits(at + unit, 0);
        return next != 0 ? unit - k + hwy::Num0BitsBelowLS1Bit_Nonzero64(next) : 2 * unit;
    }

    std::size_t offset(std::size_t i) const
    {
        return reinterpret_cast<std::uintptr_t>(s_ + i) % unit;
    }

    const std::uint8_t* aligned(std::size_t i) const
    {
        return s_ + i - offset(i);
    }

    // Whether the size bytes at p, aligned units within one page, hold a
    // NUL. Unaligned loads, so that judging the same unit can share them.
    static bool anyNul(const std::uint8_t* p, std::size_t size)
    {
        const D d;
        auto least = hn::LoadU(d, p);
        for (std::size_t k = hn::Lanes(d); k < size; k += hn::Lanes(d)) {
            least = hn::Min(least, hn::LoadU(d, p + k));
        }
        return !hn::AllFalse(d, hn::Eq(least, hn::Zero(d)));
    }

    const std::uint8_t* s_;
};

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
