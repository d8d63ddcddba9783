// delSpace3 and the engine of the sized forms on Google Highway: this file is
// compiled once for every SIMD target (foreach_target.h includes it again per
// target), and the best one that the CPU supports is chosen at run time
// (cpu_targets.cpp, not Highway's library). The
// engine's concerns live in -inl.h files of their own: the masks of a unit
// (unit_masks), packing its kept bytes (pack_compress with a native byte
// compress, pack_shuffle without), finding the end (text_end) and the loops
// that join them (compress_loops, whole_loop, line_loop).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "del_space/del_space3.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/compress_loops-inl.h"
#include "del_space/cpu_targets.h"
#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/exact_loads.h"
#include "del_space/keep_loop.h"
#include "del_space/line_loop-inl.h"
#include "del_space/pack_tables.h"
#include "del_space/short_string-inl.h"
#include "del_space/unit_masks-inl.h"
#include "del_space/whole_loop-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if HWY_TARGET == HWY_AVX3_DL

void DelSpace3(char* str)
{
    if (exactLoads()) {
        chunked(str, 0, 0, 1);  // the start counts as a space
    } else if (!shortString(reinterpret_cast<std::uint8_t*>(str))) {
        compressString(str);  // out of line, so that short strings need not set up its frame
    }
}

std::size_t CompactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return compressWhole(data, i, j, n, prevSpace);
}

#elif HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

std::size_t CompactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    auto* s = reinterpret_cast<std::uint8_t*>(data);
    Sized text(s, i, n, exactLoads());
    return text.empty() ? j : wholeRule(text, s, j, prevSpace ? 1 : 0);
}

// Out of line, so that short strings need not set up its frame. Under the
// sanitizers the string goes by its length, sized.
HWY_NOINLINE void longString(char* str)
{
    if (exactLoads()) {
        terminateAt(str, CompactWhole(str, 0, 0, std::strlen(str), true));
        return;
    }
    auto* s = reinterpret_cast<std::uint8_t*>(str);
    Terminated text(s);
    terminateAt(str, wholeRule(text, s, 0, 1));  // the start counts as a space
}

void DelSpace3(char* str)
{
    if (exactLoads() || !shortString(reinterpret_cast<std::uint8_t*>(str))) {
        longString(str);
    }
}

#endif

#if HWY_TARGET != HWY_SCALAR && DELSPACE_LITTLE_ENDIAN

// size less the run of spaces that data[0, size) ends with, a unit at a time.
HWY_INLINE std::size_t withoutTrailingRun(const char* data, std::size_t size)
{
    const D d;
    const auto* s = reinterpret_cast<const std::uint8_t*>(data);
    while (size >= unit && unitBits(d, s + size - unit, ' ') == ~std::uint64_t{0}) {
        size -= unit;
    }
    return trimSpaces(data, size);
}

std::size_t CollapseWhole(char* data, std::size_t size)
{
    auto* s = reinterpret_cast<std::uint8_t*>(data);
    std::size_t length = 0;
    if (!exactLoads() && shortBuffer(s, size, length)) {
        return length;
    }
    return CompactWhole(data, 0, 0, withoutTrailingRun(data, size), true);
}

std::size_t CompactLines(char* data, std::size_t* i, std::size_t j, std::size_t n,
                         delSpaceStream* state)
{
    const std::size_t start = *i;
    std::uint64_t prevSpace = 0;  // nothing held back: the byte before is no space
    std::uint64_t leading = state->atStart;
    auto* s = reinterpret_cast<std::uint8_t*>(data);
    std::size_t at = start;  // in a register: the stores may alias *i
    lineUnits(s, n, at, j, prevSpace, leading);
    *i = at;
    if (*i != start) {
        // A space that ended the last unit and goes on at *i is the middle of
        // a run after a word: the byte loop holds its one space back.
        state->atStart = static_cast<unsigned char>(leading);
        state->heldSpace = leading == 0 && prevSpace != 0 && data[*i] == ' ' ? 1 : 0;
    }
    return j;
}

#else

void DelSpace3(char* str)
{
    terminateAt(str, keepLoop(str, 0, 0, true));
}

std::size_t CompactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return keepSized(data, i, n, j, prevSpace);
}

std::size_t CollapseWhole(char* data, std::size_t size)
{
    return collapseBytes(data, size);
}

std::size_t CompactLines(char* /*data*/, std::size_t* /*i*/, std::size_t j, std::size_t /*n*/,
                         delSpaceStream* /*state*/)
{
    return j;
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace delspace {
namespace {

// The chosen target (Highway's ChosenTarget, set from cpuTargets()): the
// best of those allowed, first made on the first call (a static's initialisation is thread-safe).
struct Chosen {
    Chosen()
    {
        target.Update(cpuTargets());
    }

    hwy::ChosenTarget target;
};

hwy::ChosenTarget& chosenTarget()
{
    static Chosen chosen;
    return chosen.target;
}

}  // namespace

// Each entry point's table as HWY_EXPORT lays it out, the targets in
// Highway's order, which ChosenTarget's index counts in; the first entry,
// Highway's own first-call chooser, is never used here.
#define DELSPACE_EXPORT(FUNC_NAME)                                                                 \
    static decltype(&HWY_STATIC_DISPATCH(FUNC_NAME)) const FUNC_NAME##Targets[] = {                \
        nullptr, HWY_CHOOSE_TARGET_LIST(FUNC_NAME), HWY_CHOOSE_FALLBACK(FUNC_NAME)}
#define DELSPACE_DISPATCH(FUNC_NAME) (*FUNC_NAME##Targets[chosenTarget().GetIndex()])

DELSPACE_EXPORT(DelSpace3);
DELSPACE_EXPORT(CompactWhole);
DELSPACE_EXPORT(CompactLines);
DELSPACE_EXPORT(CollapseWhole);

void useTargetsForTest(std::int64_t targets)
{
    const std::int64_t runs = cpuTargets();
    chosenTarget().Update(targets != 0 ? runs & targets : runs);
}

std::int64_t builtTargetBits()
{
    return cpuTargets() & HWY_TARGETS;
}

std::size_t collapseWhole(char* data, std::size_t size)
{
    return DELSPACE_DISPATCH(CollapseWhole)(data, size);
}

std::size_t compactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return DELSPACE_DISPATCH(CompactWhole)(data, i, j, n, prevSpace);
}

std::size_t compactLines(char* data, std::size_t* i, std::size_t j, std::size_t n,
                         delSpaceStream* state)
{
    return DELSPACE_DISPATCH(CompactLines)(data, i, j, n, state);
}
}  // namespace delspace

void delSpace3(char* str)
{
    using namespace delspace;
    DELSPACE_DISPATCH(DelSpace3)(str);
}
#endif
