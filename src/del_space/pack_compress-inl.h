// Packing with a native byte compress (AVX512-VBMI2): a unit is one vector,
// packed in a register as soon as it is judged, and stored whole, or just
// its kept bytes where junk must not land. Per-target include guard.
#if defined(DELSPACE_PACK_COMPRESS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_PACK_COMPRESS_INL_H_
#undef DELSPACE_PACK_COMPRESS_INL_H_
#else
#define DELSPACE_PACK_COMPRESS_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/judge-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET && DELSPACE_BYTE_COMPRESS

static_assert(hn::MaxLanes(D()) == unit, "one vector per unit");

// A unit packed in a register. No compress straight to memory: on AMD's
// Zen 4 that form is microcoded and many times slower than a compress in a
// register and a store.
// The judged bytes are already as written, separators as spaces.
using Packed = hn::Vec<D>;

template <class Sep = Spaces> HWY_INLINE Packed pack(const Kept& kept)
{
    return hn::Compress(kept.bytes, kept.keep);
}

// Where the end is not known ahead, how many units are judged before one
// is stored: two, as one unit's count alone would cover a whole vector's
// junk only now and then on text such as columns, a mispredicted branch a
// unit.
constexpr std::size_t storeLag = 2;

// How far behind count kept bytes a whole store leaves junk: the rest of
// the vector.
HWY_INLINE std::size_t junkBehind(std::size_t count)
{
    return unit - count;
}

HWY_INLINE void storeWhole(Packed packed, std::uint8_t* to)
{
    hn::StoreU(packed, D(), to);
}

HWY_INLINE void storeExact(Packed packed, std::size_t count, std::uint8_t* to)
{
    const D d;
    hn::BlendedStore(packed, hn::FirstN(d, count), d, to);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
