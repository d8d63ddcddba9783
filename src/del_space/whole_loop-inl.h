// The whole-text rule over units packed by byte shuffles: the loop that
// joins a unit's masks, its packing and the end of the text. Per-target
// include guard.
#if defined(DELSPACE_WHOLE_LOOP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_WHOLE_LOOP_INL_H_
#undef DELSPACE_WHOLE_LOOP_INL_H_
#else
#define DELSPACE_WHOLE_LOOP_INL_H_
#endif

#include <hwy/highway.h>

#include "del_space/pack_shuffle-inl.h"
#include "del_space/text_end-inl.h"
#include "del_space/unit_masks-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN && HWY_TARGET != HWY_AVX3_DL

// Moves the kept bytes of the text to out + j (out + j never ahead of the
// unit being read) and returns the new write position; a trailing space
// stays for the caller to judge. Each unit is stored one unit late, once
// the next one's mask shows whether its output will cover the junk that
// direct stores leave behind (up to 8 bytes); where it will not, and in the
// first and last units, which hold bytes that are not the text's, exactly
// the kept bytes are written.
template <class Text>
HWY_INLINE std::size_t wholeRule(Text& text, std::uint8_t* out, std::size_t j,
                                 std::uint64_t prevSpace)
{
    constexpr std::uint64_t all = ~std::uint64_t{0};
    Unit current = text.next();
    std::uint64_t keep = keepBits(current.spaces, prevSpace) & current.present;
    GroupOffsets offsets(keep);  // worked out once, for the count and the packing
    std::size_t count = offsets.at(8);
    // Until the first byte is dropped, the bytes stay where they are; after
    // that every unit that keeps a byte moves. (The first unit may begin
    // before the text: its own bytes start at its lowest present bit.)
    while (!current.last && keep == current.present &&
           out + j == current.bytes + hwy::Num0BitsBelowLS1Bit_Nonzero64(current.present)) {
        j += count;
        current = text.next();
        keep = keepBits(current.spaces, prevSpace) & current.present;
        offsets = GroupOffsets(keep);
        count = offsets.at(8);
    }
    while (!current.last) {
        const Unit next = text.next();
        const std::uint64_t nextKeep = keepBits(next.spaces, prevSpace) & next.present;
        const GroupOffsets nextOffsets(nextKeep);
        const std::size_t nextCount = nextOffsets.at(8);
        if (count != 0) {
            packUnit(current.bytes, keep, offsets, out + j,
                     current.present == all && nextCount > junkBehind + 1);
        }
        j += count;
        current = next;
        keep = nextKeep;
        offsets = nextOffsets;
        count = nextCount;
    }
    if (count != 0 && (keep != all || out + j != current.bytes)) {
        packUnit(current.bytes, keep, offsets, out + j, false);
    }
    return j + count;
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
