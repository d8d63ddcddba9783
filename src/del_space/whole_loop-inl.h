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
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Until the first byte is dropped, the bytes stay where they are: clean
// spans pass after one test each, then units are judged until one drops a
// byte, which is stored whole where it lies below wholeBelow or where the
// next unit is full and its word bytes alone cover the junk (a string's
// first units, of which wholeBelow knows nothing: a tight store there cost
// delSpace3.SSE4/strings/128-256 about 5% on Zen 3, both compilers). The
// writer steps by a whole unit here, not by a count, so that no unit's
// address waits on the count of the one before.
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
            const std::size_t next = read + unit;
            const bool whole =
                read < wholeBelow ||
                (text.full(next) &&
                 unit - hwy::PopCount(judge.separatorsIn(s + next)) > junkBehind(count) + 1);
            storeKept(kept, s + read, whole);
            return {next, read + count};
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

// Where the end is not known ahead, the units held back: storeLag of them,
// in a ring of slots with one more, which the next unit takes. The loop goes
// round the ring unrolled, so that every slot is named by a constant and no
// unit moves from slot to slot: x86 before AVX shuffles a vector in the
// register that holds it, so a held unit that moved on was copied, by g++ 12
// twice a step (delSpace3.SSE4/prose/4K on Zen 3: 127 instructions a unit
// so, 122 round the ring; clang 14: 135, 130).
constexpr std::size_t heldSlots = storeLag + 1;

// A held unit and its count. Its constructors are its own, as Kept's: an
// implicit one is not built for the target, and takes the ring's address.
template <std::size_t Slot> struct HeldSlot {
    HWY_INLINE HeldSlot() : count(0) {}

    Packed unit;
    std::size_t count;
};

// Each slot a base of its own, not an element of an array: g++ 12 builds an
// array of units in a loop over memory, and leaves the whole ring there.
template <class Slots> struct HeldRing;
template <std::size_t... Slot> struct HeldRing<std::index_sequence<Slot...>> : HeldSlot<Slot>... {
    HWY_INLINE HeldRing() {}
};
using Held = HeldRing<std::make_index_sequence<heldSlots>>;

template <std::size_t Slot> HWY_INLINE HeldSlot<Slot>& slotOf(Held& held)
{
    return held;
}

template <std::size_t Slot> HWY_INLINE const HeldSlot<Slot>& slotOf(const Held& held)
{
    return held;
}

// The slot of the i-th held unit, the oldest first, at step K round the
// ring; the next unit takes the slot after the newest.
template <std::size_t K> constexpr std::size_t heldSlot(std::size_t i)
{
    return (K + i) % heldSlots;
}

// The output that the held units after the I-th cover, next bytes after
// the last of them.
template <std::size_t K, std::size_t I, std::size_t... J>
HWY_INLINE std::size_t coveredAfter(const Held& held, std::size_t next,
                                    std::index_sequence<J...> /*after*/)
{
    return (next + ... + slotOf<heldSlot<K>(I + 1 + J)>(held).count);
}

template <std::size_t K, std::size_t I>
HWY_INLINE std::size_t coveredAfter(const Held& held, std::size_t next)
{
    return coveredAfter<K, I>(held, next, std::make_index_sequence<storeLag - 1 - I>());
}

// The I-th held unit, the oldest first, stored at the writer.
template <std::size_t K, std::size_t I>
HWY_INLINE void storeHeldAt(std::uint8_t* s, Cursor& at, const Held& held, std::size_t next)
{
    const HeldSlot<heldSlot<K>(I)>& slot = slotOf<heldSlot<K>(I)>(held);
    storeHeld(slot.unit, slot.count, coveredAfter<K, I>(held, next), s + at.write);
    at.write += slot.count;
}

template <std::size_t K, std::size_t... I>
HWY_INLINE void storeAllHeld(std::uint8_t* s, Cursor& at, const Held& held, std::size_t next,
                             std::index_sequence<I...> /*held*/)
{
    (storeHeldAt<K, I>(s, at, held, next), ...);
}

// The last bytes of the text at the reader, after the held units, which
// their count decides: returns where the output ends.
template <std::size_t K, class Text, class Judge>
HWY_INLINE std::size_t heldEnd(Text& text, std::uint8_t* s, Cursor at, const Judge& judge,
                               Held& held)
{
    Kept end = text.last(at.read + storeLag * unit, judge);
    const std::size_t endCount = keptCount(end);
    storeAllHeld<K>(s, at, held, endCount, std::make_index_sequence<storeLag>());
    storeTight(pack(end), endCount, s + at.write);
    return at.write + endCount;
}

// Step K round the ring: the next unit judged into the free slot and the
// oldest stored, or, at the end of the text, the rest stored and where the
// output ends in ends. Returns whether the loop goes on.
template <std::size_t K, class Text, class Judge>
HWY_INLINE bool heldStep(Text& text, std::uint8_t* s, Cursor& at, const Judge& judge, Held& held,
                         std::size_t& ends)
{
    if (!text.full(at.read + storeLag * unit)) {
        ends = heldEnd<K>(text, s, at, judge, held);
        return false;
    }
    Kept kept = judge.unitAt(s + at.read + storeLag * unit);
    const std::size_t count = keptCount(kept);
    // Into its slot before the oldest is stored, which leaves g++ 12 fewer
    // vectors to keep at once (delSpace3.SSE4/prose/256K on Zen 3: 114.6
    // instructions a unit the other way round, 114.1 so).
    HeldSlot<heldSlot<K>(storeLag)>& next = slotOf<heldSlot<K>(storeLag)>(held);
    next.unit = pack(kept);
    next.count = count;
    storeHeldAt<K, 0>(s, at, held, count);
    at.read += unit;
    return true;
}

// The first storeLag units judged into the first slots.
template <std::size_t K, class Judge>
HWY_INLINE void heldFirst(std::uint8_t* s, Cursor at, const Judge& judge, Held& held)
{
    Kept kept = judge.unitAt(s + at.read + K * unit);
    slotOf<K>(held).unit = pack(kept);
    slotOf<K>(held).count = keptCount(kept);
}

template <class Judge, std::size_t... K>
HWY_INLINE void heldFirst(std::uint8_t* s, Cursor at, const Judge& judge, Held& held,
                          std::index_sequence<K...> /*held*/)
{
    (heldFirst<K>(s, at, judge, held), ...);
}

// Round the ring, a step for each slot, until the text ends at one of them.
template <class Text, class Judge, std::size_t... K>
HWY_INLINE std::size_t heldRing(Text& text, std::uint8_t* s, Cursor at, const Judge& judge,
                                Held& held, std::index_sequence<K...> /*steps*/)
{
    std::size_t ends = 0;
    while ((heldStep<K>(text, s, at, judge, held, ends) && ...)) {
    }
    return ends;
}

// Where the end is not known ahead: each unit is stored storeLag units
// late, once the counts of the units after it show whether they cover its
// junk, and the last bytes decide the held units' stores. At least storeLag
// full units stand at the reader. Returns where the output ends.
template <class Text, class Judge>
HWY_INLINE std::size_t heldUnits(Text& text, std::uint8_t* s, Cursor at, const Judge& judge)
{
    Held held;
    heldFirst(s, at, judge, held, std::make_index_sequence<storeLag>());
    return heldRing(text, s, at, judge, held, std::make_index_sequence<heldSlots>());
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
    // Whole stores run for strings too, where wholeBelow leaves them none:
    // left out at compile time there, their loop cost g++ 12 4 to 6% on
    // delSpace3.SSE4/prose/4K and /256K, Zen 3, in the held units' loop.
    at = wholeStores(s, at, wholeBelow, judge);
    // The end known, or too near for units to be held: the last unit or
    // two go with just their kept bytes.
    if (Text::endKnown || !fullUnits(text, at.read, storeLag)) {
        while (text.full(at.read)) {
            at = tightStep(s, at, judge);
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
// that every load after them is aligned and none spans two cache lines.
// Then whole stores as far as later output is known to cover their junk
// (sized text: the end is known), in a loop of their own. Past that (a
// string: everywhere) a unit is stored storeLag units late, once their
// counts show whether they cover its junk, else exactly its kept bytes.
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
