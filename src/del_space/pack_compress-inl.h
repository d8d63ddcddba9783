// Packing with a native byte compress (AVX512-VBMI2), and the drop mask made
// in mask registers. Per-target include guard; AVX3_DL only.
#if defined(DELSPACE_PACK_COMPRESS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_PACK_COMPRESS_INL_H_
#undef DELSPACE_PACK_COMPRESS_INL_H_
#else
#define DELSPACE_PACK_COMPRESS_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/unit_masks-inl.h"

#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET == HWY_AVX3_DL

// A native byte compress (AVX512-VBMI2): a unit is one vector, packed in a
// register and stored whole, or just its kept bytes near the end. No
// compress straight to memory: on AMD's Zen 4 that form is microcoded and
// many times slower than this.
HWY_INLINE void storeKept(D d, hn::Vec<D> bytes, hn::Mask<D> keep, std::size_t count, bool whole,
                          std::uint8_t* to)
{
    static_assert(hn::MaxLanes(D()) == unit, "one vector per unit");
    const auto packed = hn::Compress(bytes, keep);
    if (whole) {
        hn::StoreU(packed, d, to);
    } else {
        hn::BlendedStore(packed, hn::FirstN(d, count), d, to);
    }
}

// For the byte shuffle that moves a unit up by one byte and fills byte 0 with
// the last byte of the unit before: byte k of the result is byte k - 1 of the
// text, so one masked compare finds the spaces that follow a space.
alignas(64) constexpr std::array<std::uint8_t, unit> byteBefore = [] {
    std::array<std::uint8_t, unit> index{};
    index[0] = 2 * unit - 1;
    for (std::size_t k = 1; k < unit; ++k) {
        index[k] = static_cast<std::uint8_t>(k - 1);
    }
    return index;
}();

// The whole-text rule's drop mask of a unit, in a mask register: the spaces
// whose byte before is a space, before's last byte standing before byte 0.
HWY_INLINE __mmask64 dropMask(D d, hn::Vec<D> bytes, hn::Vec<D> before)
{
    const auto space = hn::Set(d, ' ');
    return _mm512_mask_cmpeq_epi8_mask(
        hn::Eq(bytes, space).raw,
        _mm512_permutex2var_epi8(bytes.raw, hn::Load(d, byteBefore.data()).raw, before.raw),
        space.raw);
}

#endif  // HWY_TARGET == HWY_AVX3_DL

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
