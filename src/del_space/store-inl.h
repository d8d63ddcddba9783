// Storing a judged unit at the writer, for every target: whole, junk behind
// its kept bytes, where later output is sure to cover that junk, else just
// its kept bytes. Per-target include guard.
#if defined(DELSPACE_STORE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_STORE_INL_H_
#undef DELSPACE_STORE_INL_H_
#else
#define DELSPACE_STORE_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/rules.h"
#include "del_space/unit-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// A judged unit packed and stored at to, whole or tight; returns how many
// bytes it keeps, the writer's step.
HWY_INLINE std::size_t storeKept(const Kept& kept, std::uint8_t* to, bool whole)
{
    const std::size_t count = keptCount(kept);
    if (whole) {
        storeWhole(pack(kept), to);
    } else {
        storeTight(pack(kept), count, to);
    }
    return count;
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
        storeTight(held, count, to);
    }
}

// One step near the end: the unit at the reader judged and stored tight at
// the writer; the cursor moves on.
template <class Judge> HWY_INLINE Cursor tightStep(std::uint8_t* s, Cursor at, Judge& judge)
{
    Kept kept = judge.unitAt(s + at.read);
    return {at.read + unit, at.write + storeKept(kept, s + at.write, false)};
}

// The units from the reader that start below below, each judged and stored
// whole, for either rule. Each unit is judged before the one before it is
// stored: the stores wait on a chain from the loads through the mask and the
// table lookups, and with the next unit's judging ahead of them the chains of
// two units overlap. That unit's stores reach no further than its own bytes, so
// they leave the next unit's bytes, and what judging reads past them, as
// they were.
template <class Judge>
HWY_INLINE Cursor wholeStores(std::uint8_t* s, Cursor at, std::size_t below, Judge& judge)
{
    if (at.read < below) {
        Kept kept = judge.unitAt(s + at.read);
        for (at.read += unit; at.read < below; at.read += unit) {
            Kept next = judge.unitAt(s + at.read);
            at.write += storeKept(kept, s + at.write, true);
            kept = next;
        }
        at.write += storeKept(kept, s + at.write, true);
    }
    return at;
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
