// The per-line rule over units, for the stream: the loop that joins judging,
// packing and storing, for every target. Per-target include guard.
#if defined(DELSPACE_LINE_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_LINE_LOOP_INL_H_
#undef DELSPACE_LINE_LOOP_INL_H_
#else
#define DELSPACE_LINE_LOOP_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/clean_span-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/store-inl.h"
#include "del_space/text_end-inl.h"
#include "del_space/unit-inl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// The per-line rule, as judge judges it, on the units of s from at while
// what judging each reads past its end is there too, so it stops up to two
// units short of n; returns where it stopped, the judge's line state there.
// The cursor comes by value, so that it stays in registers: a store of
// bytes may alias any memory, the caller's cursor too.
template <class Judge>
HWY_INLINE Cursor lineRule(std::uint8_t* s, std::size_t n, Cursor at, Judge& judge)
{
    // While nothing has been dropped, clean spans stay where they are. A
    // separator at the first byte goes if it begins a line.
    while (at.write == at.read && n - at.read >= span + lineReach &&
           (judge.leading() == 0 || !judge.separates(s[at.read])) && judge.clean(s + at.read)) {
        at.read += span;
        at.write = at.read;
        judge.resumeAt(s + at.read);
    }
    if (n - at.read < unit + lineReach) {
        return at;
    }
    const std::size_t wholeBelow = Sized(s, n, false).wholeStoresBelow(at.read, judge);
    judge.begin(s + at.read);
    // Until the first byte is dropped, the bytes stay where they are. The
    // writer steps by a whole unit there, not by the count: as it equals the
    // reader, the compilers would take the next unit's address from the
    // count, and each unit would wait for the one before to be judged.
    while (at.write == at.read && n - at.read >= unit + lineReach) {
        Kept kept = judge.unitAt(s + at.read);
        if (!judge.leavesAsIs(kept)) {
            at.write += storeKept(kept, s + at.write, at.read < wholeBelow);
        } else {
            at.write += unit;
        }
        at.read += unit;
    }
    // Whole stores, then (the last unit or two) just the kept bytes, of the
    // units that start below judgedBelow, whose judging stays within n.
    const std::size_t judgedBelow = n - lineReach - unit + 1;
    at = wholeStores(s, at, std::min(wholeBelow, judgedBelow), judge);
    while (at.read < judgedBelow) {
        at = tightStep(s, at, judge);
    }
    return at;
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
