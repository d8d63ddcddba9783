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
#include "del_space/separators-inl.h"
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
template <class Text>
HWY_INLINE Cursor inPlacePrefix(Text& text, std::uint8_t* s, std::size_t read,
                                std::size_t wholeBelow)
{
    using Sep = typename Text::Separators;
    // The unit test first: for a string it is one load, and it keeps a
    // short string from testing a span past its end.
    while (text.full(read) && text.clean(read)) {
        read += span;
    }
    for (; text.full(read); read += unit) {
        const Kept kept = judgeWhole<Sep>(s + read);
        const std::size_t count = keptCount(kept);
        if (count != unit || !onlySpace<Sep>) {  // a separator may become a space
            storeKept<Sep>(kept, s + read, read < wholeBelow);
            return {read + unit, read + count};
        }
    }
    return {read, read};
}

// The last bytes of the text from at, stored tight; returns where the
// output ends.
template <class Text> HWY_INLINE std::size_t storeLast(Text& text, std::uint8_t* s, Cursor at)
{
    return at.write + storeKept<typename Text::Separators>(text.last(at.read), s + at.write, false);
}

// One step: the unit at the reader judged and stored at the writer, whole
// or tight; the cursor moves on.
template <class Sep> HWY_INLINE Cursor wholeStep(std::uint8_t* s, Cursor at, bool whole)
{
    const Kept kept = judgeWhole<Sep>(s + at.read);
    return {at.read + unit, at.write + storeKept<Sep>(kept, s + at.write, whole)};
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
template <class Text> HWY_INLINE std::size_t heldUnits(Text& text, std::uint8_t* s, Cursor at)
{
    using Sep = typename Text::Separators;
    using Packed = decltype(pack<Sep>(Kept()));
    Packed held[storeLag];
    std::size_t counts[storeLag];
    for (std::size_t k = 0; k < storeLag; ++k) {
        const Kept kept = judgeWhole<Sep>(s + at.read + k * unit);
        held[k] = pack<Sep>(kept);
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
        const Kept kept = judgeWhole<Sep>(s + at.read + storeLag * unit);
        const std::size_t count = keptCount(kept);
        storeHeld(held[0], counts[0], coveredAfter(0, count), s + at.write);
        at.write += counts[0];
        at.read += unit;
        for (std::size_t k = 0; k + 1 < storeLag; ++k) {
            held[k] = held[k + 1];
            counts[k] = counts[k + 1];
        }
        held[storeLag - 1] = pack<Sep>(kept);
        counts[storeLag - 1] = count;
    }
    const Kept end = text.last(at.read + storeLag * unit);
    const std::size_t endCount = keptCount(end);
    for (std::size_t k = 0; k < storeLag; ++k) {
        storeHeld(held[k], counts[k], coveredAfter(k, endCount), s + at.write);
        at.write += counts[k];
    }
    storeTight(pack<Sep>(end), endCount, s + at.write);
    return at.write + endCount;
}

// The units of the text from at, once the head is done, and its last
// bytes: returns where the output ends. See wholeRule.
template <class Text> HWY_INLINE std::size_t units(Text& text, std::uint8_t* s, Cursor at)
{
    using Sep = typename Text::Separators;
    // Where whole stores must stop does not depend on where the units
    // begin, but for the reader's place: worked out once, before the prefix.
    std::size_t wholeBelow = text.wholeStoresBelow(at.read);
    if (at.write == at.read) {
        at = inPlacePrefix(text, s, at.read, wholeBelow);
        wholeBelow = wholeBelow > at.read ? wholeBelow : at.read;
    }
    // Each unit judged before the one before it is stored: the stores wait
    // on a chain from the loads through the mask and the table lookups, and
    // with the next unit's judging ahead of them the chains of two units
    // overlap. That unit's stores reach no further than its own bytes, so
    // they leave the next unit's unread bytes as they were. Where the end
    // is not known no whole stores are known ahead: the loop is left out,
    // so that it costs the held units' loop no registers.
    if (Text::endKnown && at.read < wholeBelow) {
        Kept kept = judgeWhole<Sep>(s + at.read);
        for (at.read += unit; at.read < wholeBelow; at.read += unit) {
            const Kept next = judgeWhole<Sep>(s + at.read);
            at.write += storeKept<Sep>(kept, s + at.write, true);
            kept = next;
        }
        at.write += storeKept<Sep>(kept, s + at.write, true);
    }
    // The end known, or too near for units to be held: the last unit or
    // two go with just their kept bytes.
    if (Text::endKnown || !fullUnits(text, at.read, storeLag)) {
        while (text.full(at.read)) {
            at = wholeStep<Sep>(s, at, false);
        }
        return storeLast(text, s, at);
    }
    return heldUnits(text, s, at);
}

// The whole-text rule on the text from at, which stands after a leading
// run; writes from at.write. Returns where the output ends, a trailing
// space included.
//
// The bytes before the first unit boundary go as a unit of their own, so
// that every load after them is aligned: loads that span two cache lines
// cost Zen 4 about a tenth. Then whole stores as far as later output is
// known to cover their junk (sized text: the end is known), in a loop of
// their own. Past that (a string: everywhere) a unit is stored storeLag
// units late, once their counts show whether they cover its junk, else
// exactly its kept bytes.
template <class Text> HWY_INLINE std::size_t wholeRule(Text& text, std::uint8_t* s, Cursor at)
{
    using Sep = typename Text::Separators;
    if (const std::size_t head = text.head(at.read)) {
        const Kept kept = keptBelow(judgeWhole<Sep>(s + at.read), head);
        const std::size_t count = keptCount(kept);
        // Else the bytes stay where they are, but for separators that become
        // spaces.
        if (count != head || at.write != at.read || !onlySpace<Sep>) {
            storeTight(pack<Sep>(kept), count, s + at.write);
        }
        at.write += count;
        at.read += head;
    }
    return text.unitsAt(at.read) ? units(text, s, at) : storeLast(text, s, at);
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
