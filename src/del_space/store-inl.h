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

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
