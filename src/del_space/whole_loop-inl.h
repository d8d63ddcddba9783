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

#include "del_space/clean_group-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/separators-inl.h"
#include "del_space/text_end-inl.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Until the first byte is dropped, the bytes stay where they are: clean
// groups pass after one test each, then units are judged until one drops a
// byte, which is stored. The writer steps by a whole unit here, not by a
// count, so that no unit's address waits on the count of the one before.
template <class Text> HWY_INLINE Cursor inPlacePrefix(Text& text, std::uint8_t* s, std::size_t read)
{
    using Sep = typename Text::Separators;
    // The unit test first: for a string it is one load, and it keeps a
    // short string from testing a group past its end.
    while (text.full(read) && text.clean(read)) {
        read += group;
    }
    for (; text.full(read); read += unit) {
        const Kept kept = judgeWhole<Sep>(s + read);
        const std::size_t count = keptCount(kept);
        if (count != unit || !onlySpace<Sep>) {  // a separator may become a space
            storeExact(pack<Sep>(kept), count, s + read);
            return {read + unit, read + count};
        }
    }
    return {read, read};
}

// The last bytes of the text from at, stored exactly; returns where the
// output ends.
template <class Text> HWY_INLINE std::size_t storeLast(Text& text, std::uint8_t* s, Cursor at)
{
    const Kept kept = text.last(at.read);
    const std::size_t count = keptCount(kept);
    storeExact(pack<typename Text::Separators>(kept), count, s + at.write);
    return at.write + count;
}

// The unit at the reader, judged and stored exactly; the cursor moves on.
template <class Sep> HWY_INLINE Cursor exactUnit(std::uint8_t* s, Cursor at)
{
    const Kept kept = judgeWhole<Sep>(s + at.read);
    const std::size_t count = keptCount(kept);
    storeExact(pack<Sep>(kept), count, s + at.write);
    return {at.read + unit, at.write + count};
}

// A held unit's store: whole where the output after it, at least covered
// bytes, covers its junk; else exactly its kept bytes.
template <class Held>
HWY_INLINE void storeHeld(const Held& held, std::size_t count, std::size_t covered,
                          std::uint8_t* to)
{
    if (covered > junkBehind(count)) {
        storeWhole(held, to);
    } else {
        storeExact(held, count, to);
    }
}

// The units of the text from at, once the head is done, and its last
// bytes: returns where the output ends. See wholeRule.
template <class Text> HWY_INLINE std::size_t units(Text& text, std::uint8_t* s, Cursor at)
{
    using Sep = typename Text::Separators;
    if (at.write == at.read) {
        at = inPlacePrefix(text, s, at.read);
    }
    const std::size_t wholeBelow = text.wholeStoresBelow(at.read);
    while (at.read < wholeBelow) {
        const Kept kept = judgeWhole<Sep>(s + at.read);
        storeWhole(pack<Sep>(kept), s + at.write);
        at.write += keptCount(kept);
        at.read += unit;
    }
    // The end known, or too near for units to be held: the last unit or
    // two go with just their kept bytes.
    if (Text::endKnown || !text.full(at.read) || (storeLag == 2 && !text.full(at.read + unit))) {
        while (text.full(at.read)) {
            at = exactUnit<Sep>(s, at);
        }
        return storeLast(text, s, at);
    }
    if constexpr (storeLag == 2) {
        // Two units are held: the next to store, and the one after it.
        const Kept first = judgeWhole<Sep>(s + at.read);
        const Kept second = judgeWhole<Sep>(s + at.read + unit);
        auto held = pack<Sep>(first);
        auto after = pack<Sep>(second);
        std::size_t heldCount = keptCount(first);
        std::size_t afterCount = keptCount(second);
        while (text.full(at.read + 2 * unit)) {
            const Kept kept = judgeWhole<Sep>(s + at.read + 2 * unit);
            const std::size_t count = keptCount(kept);
            storeHeld(held, heldCount, afterCount + count, s + at.write);
            at.write += heldCount;
            at.read += unit;
            held = after;
            heldCount = afterCount;
            after = pack<Sep>(kept);
            afterCount = count;
        }
        // The last bytes decide the two held units' stores too.
        const Kept end = text.last(at.read + 2 * unit);
        const std::size_t endCount = keptCount(end);
        storeHeld(held, heldCount, afterCount + endCount, s + at.write);
        at.write += heldCount;
        storeHeld(after, afterCount, endCount, s + at.write);
        at.write += afterCount;
        storeExact(pack<Sep>(end), endCount, s + at.write);
        return at.write + endCount;
    } else {
        // One unit is held: the next to store.
        const Kept first = judgeWhole<Sep>(s + at.read);
        auto held = pack<Sep>(first);
        std::size_t heldCount = keptCount(first);
        while (text.full(at.read + unit)) {
            const Kept kept = judgeWhole<Sep>(s + at.read + unit);
            const std::size_t count = keptCount(kept);
            storeHeld(held, heldCount, count, s + at.write);
            at.write += heldCount;
            at.read += unit;
            held = pack<Sep>(kept);
            heldCount = count;
        }
        const Kept end = text.last(at.read + unit);
        const std::size_t endCount = keptCount(end);
        storeHeld(held, heldCount, endCount, s + at.write);
        at.write += heldCount;
        storeExact(pack<Sep>(end), endCount, s + at.write);
        return at.write + endCount;
    }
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
            storeExact(pack<Sep>(kept), count, s + at.write);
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
