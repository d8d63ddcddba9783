// The judges: one for each rule and class of separators, the one place
// where the loops and the end of the text meet the class. Whatever they ask
// of a text's bytes goes to a judge, and the units it hands on hold their
// bytes as they are written, so packing, storing, the loops and the end of
// the text see spaces only. Per-target include guard.
#if defined(DELSPACE_JUDGES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_JUDGES_INL_H_
#undef DELSPACE_JUDGES_INL_H_
#else
#define DELSPACE_JUDGES_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/clean_span-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/separators-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// The whole-text rule with separators of class Sep.
template <class Sep> class WholeJudge {
  public:
    // A full unit at p, whose byte after may be read.
    HWY_INLINE Kept unitAt(const std::uint8_t* p) const
    {
        return judgeWhole<Sep>(p);
    }

    // The last bytes of the text, the byte after them a word byte.
    HWY_INLINE Kept last(LastBytes end) const
    {
        return judgeWholeLast<Sep>(end.at, end.present);
    }

    // Whether the first n bytes of a unit, so judged, may stay where they
    // are as they are: all kept, and (spaces alone) none rewritten. A wider
    // class's separator becomes a space, so its units are always stored.
    HWY_INLINE bool leavesAsIs(const Kept& kept, std::size_t n) const
    {
        return onlySpace<Sep> && keptCount(kept) == n;
    }

    HWY_INLINE bool separates(std::uint8_t c) const
    {
        return Sep::is(static_cast<char>(c));
    }

    // Bit k set where byte k of the unit at p is a separator.
    HWY_INLINE std::uint64_t separatorsIn(const std::uint8_t* p) const
    {
        return separatorBits<Sep>(p);
    }

    // Where the leading run at i of the n bytes at p ends.
    HWY_INLINE std::size_t runEndAt(const std::uint8_t* p, std::size_t n, std::size_t i) const
    {
        return runEnd<Sep>(p, n, i);
    }

    // Whether the span at p, whose byte after may be read, is clean; nulEnds:
    // a NUL in it counts as a change.
    HWY_INLINE bool clean(const std::uint8_t* p, bool nulEnds = false) const
    {
        return dropsNothing<false, Sep>(p, nulEnds);
    }
};

// The per-line rule with separators of class Sep (spaces or blanks), which
// judges each unit with the one after it and carries from one to the next
// the state of its line: leading, the next unit begins a line or goes on
// with its leading run.
template <class Sep> class LineJudge {
  public:
    static_assert(!Sep::is('\n') && !Sep::is('\r'), "a line end is no separator");

    explicit LineJudge(std::uint64_t leading) : leading_(leading) {}

    // The state after the units judged.
    HWY_INLINE std::uint64_t leading() const
    {
        return leading_;
    }

    // The next unit to be judged is at p, after bytes that were left as
    // they are: the carry taken from p, the line state from the byte before.
    HWY_INLINE void resumeAt(const std::uint8_t* p)
    {
        leading_ = p[-1] == '\n' ? 1 : 0;
    }

    // The first unit to be judged is at p.
    HWY_INLINE void begin(const std::uint8_t* p)
    {
        carry_ = lineCarry<Sep>(p);
    }

    // The unit at p, at which the judge began or after the one it judged
    // last; reads lineReach bytes past it.
    HWY_INLINE Kept unitAt(const std::uint8_t* p)
    {
        const LineCarry next = lineCarry<Sep>(p + unit);
        Kept kept = judgeLine<Sep>(p, carry_, next, leading_);
        carry_ = next;
        return kept;
    }

    HWY_INLINE bool leavesAsIs(const Kept& kept) const
    {
        return onlySpace<Sep> && keepBits(kept) == allBits;
    }

    HWY_INLINE bool separates(std::uint8_t c) const
    {
        return Sep::is(static_cast<char>(c));
    }

    HWY_INLINE std::uint64_t separatorsIn(const std::uint8_t* p) const
    {
        return separatorBits<Sep>(p);
    }

    // Whether the span at p, whose byte after may be read, is clean.
    HWY_INLINE bool clean(const std::uint8_t* p) const
    {
        return dropsNothing<true, Sep>(p);
    }

  private:
    std::uint64_t leading_;
    LineCarry carry_;
};

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
