// The whole-text rule over units, for every target and both ends of text:
// the loop that joins judging, packing and storing. Per-target include
// guard.
#if defined(DELSPACE_WHOLE_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_WHOLE_LOOP_INL_H_
#undef DELSPACE_WHOLE_LOOP_INL_H_
#else
#define DELSPACE_WHOLE_LOOP_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/clean_span-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/store-inl.h"
#include "del_space/text_end-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Until the first byte is dropped, the bytes stay where they are: clean
// spans pass after one test each, then units are judged until one drops a
// byte, which is stored, whole where it lies below wholeBelow. The writer
// steps by a whole unit here, not by a count, so that no unit's address
// waits on the count of the one before.
template <class Text, class Judge>
HWY_INLINE Cursor inPlacePrefix(Text& text, std::uint8_t* s, std::size_t read,
                                std::size_t wholeBelow, const Judge& judge)
{
    // The unit test first: for a string it is one load, and it keeps a
    // short string from testing a span past its end.
    while (text.full(read) && text.clean(read, judge)) {
        read += span;
    }
    for (; text.full(read); read += unit) {
        Kept kept = judge.unitAt(s + read);
        if (!judge.leavesAsIs(kept, unit)) {
            const std::size_t count = keptCount(kept);
            storeKept(kept, s + read, read < wholeBelow);
            return {read + unit, read + count};
        }
    }
    return {read, read};
}

// The last bytes of the text from at, stored tight; returns where the
// output ends.
template <class Text, class Judge>
HWY_INLINE std::size_t storeLast(Text& text, std::uint8_t* s, Cursor at, const Judge& judge)
{
    return at.write + storeKept(text.last(at.read, judge), s + at.write, false);
}

// One step: the unit at the reader judged and stored at the writer, whole
// or tight; the cursor moves on.
template <class Judge>
HWY_INLINE Cursor wholeStep(std::uint8_t* s, Cursor at, const Judge& judge, bool whole)
{
    Kept kept = judge.unitAt(s + at.read);
    return {at.read + unit, at.write + storeKept(kept, s + at.write, whole)};
}

// Whether that many full units stand from i, each tested only once the one
// before is known to be full (a string may end in it).
template <class Text> HWY_INLINE bool fullUnits(const Text& text, std::size_t i, std::size_t units)
{
    for (std::size_t k = 0; k < units; ++k) {
        if (!text.full(i + k * unit)) {
            return false;
        }
    }
    return true;
}

// Where the end is not known ahead: each unit is stored storeLag units
// late, once the counts of the units after it show whether they cover its
// junk, and the last bytes decide the held units' stores. At least storeLag
// full units stand at the reader. Returns where the output ends.
template <class Text, class Judge>
HWY_INLINE std::size_t heldUnits(Text& text, std::uint8_t* s, Cursor at, const Judge& judge)
{
    Packed held[storeLag];
    std::size_t counts[storeLag];
    for (std::size_t k = 0; k < storeLag; ++k) {
        Kept kept = judge.unitAt(s + at.read + k * unit);
        held[k] = pack(kept);
        counts[k] = keptCount(kept);
    }
    // The output that the held units after the first cover.
    const auto coveredAfter = [&](std::size_t first, std::size_t next) {
        std::size_t covered = next;
        for (std::size_t k = first + 1; k < storeLag; ++k) {
            covered += counts[k];
        }
        return covered;
    };
    while (text.full(at.read + storeLag * unit)) {
        Kept kept = judge.unitAt(s + at.read + storeLag * unit);
        const std::size_t count = keptCount(kept);
        storeHeld(held[0], counts[0], coveredAfter(0, count), s + at.write);
        at.write += counts[0];
        at.read += unit;
        for (std::size_t k = 0; k + 1 < storeLag; ++k) {
            held[k] = held[k + 1];
            counts[k] = counts[k + 1];
        }
        held[storeLag - 1] = pack(kept);
        counts[storeLag - 1] = count;
    }
    Kept end = text.last(at.read + storeLag * unit, judge);
    const std::size_t endCount = keptCount(end);
    for (std::size_t k = 0; k < storeLag; ++k) {
        storeHeld(held[k], counts[k], coveredAfter(k, endCount), s + at.write);
        at.write += counts[k];
    }
    storeTight(pack(end), endCount, s + at.write);
    return at.write + endCount;
}

// The units of the text from at, once the head is done, and its last
// bytes: returns where the output ends. See wholeRule.
template <class Text, class Judge>
HWY_INLINE std::size_t units(Text& text, std::uint8_t* s, Cursor at, const Judge& judge)
{
    // Where whole stores must stop does not depend on where the units
    // begin, but for the reader's place: worked out once, before the prefix.
    std::size_t wholeBelow = text.wholeStoresBelow(at.read, judge);
    if (at.write == at.read) {
        at = inPlacePrefix(text, s, at.read, wholeBelow, judge);
        wholeBelow = wholeBelow > at.read ? wholeBelow : at.read;
    }
    while (at.read < wholeBelow) {
        at = wholeStep(s, at, judge, true);
    }
    // The end known, or too near for units to be held: the last unit or
    // two go with just their kept bytes.
    if (Text::endKnown || !fullUnits(text, at.read, storeLag)) {
        while (text.full(at.read)) {
            at = wholeStep(s, at, judge, false);
        }
        return storeLast(text, s, at, judge);
    }
    return heldUnits(text, s, at, judge);
}

// The whole-text rule on the text from at, which stands after a leading
// run, as judge judges it; writes from at.write. Returns where the output
// ends, a trailing space included.
//
// The bytes before the first unit boundary go as a unit of their own, so
// that every load after them is aligned: loads that span two cache lines
// cost Zen 4 about a tenth. Then whole stores as far as later output is
// known to cover their junk (sized text: the end is known), in a loop of
// their own. Past that (a string: everywhere) a unit is stored storeLag
// units late, once their counts show whether they cover its junk, else
// exactly its kept bytes.
template <class Text, class Judge>
HWY_INLINE std::size_t wholeRule(Text& text, std::uint8_t* s, Cursor at, const Judge& judge)
{
    if (const std::size_t head = text.head(at.read)) {
        Kept kept = keptBelow(judge.unitAt(s + at.read), head);
        const std::size_t count = keptCount(kept);
        // Else the bytes stay where they are.
        if (at.write != at.read || !judge.leavesAsIs(kept, head)) {
            storeTight(pack(kept), count, s + at.write);
        }
        at.write += count;
        at.read += head;
    }
    return text.unitsAt(at.read) ? units(text, s, at, judge) : storeLast(text, s, at, judge);
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
