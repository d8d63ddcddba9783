// delSpace3 and the engine of the sized forms on Google Highway: this file is
// compiled once for every SIMD target (foreach_target.h includes it again per
// target), and the best one that the CPU supports is chosen at run time
// (cpu_targets.cpp, not Highway's library). The engine's concerns live in
// -inl.h files of their own, joined by the loops (engine.h names them).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "del_space/del_space3.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/cpu_targets.h"
#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/engine_config.h"
#include "del_space/exact_loads.h"
#include "del_space/judges-inl.h"
#include "del_space/line_loop-inl.h"
#include "del_space/rules.h"
#include "del_space/separators-inl.h"
#include "del_space/short_string-inl.h"
#include "del_space/text_end-inl.h"
#include "del_space/whole_loop-inl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Out of line, so that short texts need not set up its frame.
template <class Sep = Spaces>
HWY_NOINLINE std::size_t longBuffer(std::uint8_t* s, std::size_t size, bool afterSeparator)
{
    const WholeJudge<Sep> judge;
    Sized text(s, runStart<Sep>(s, size), exactLoads());
    return wholeRule(text, s, {text.start(0, afterSeparator, judge), 0}, judge);
}

// A wider class, chosen out of line: g++ 12 leaves the choosing lambda out
// of line, and its captures in memory would cost the space's short texts
// a fifth (delSpaceBuffer/strings/8-16 on Zen 3, AMD EPYC family 25 model 1).
HWY_NOINLINE std::size_t wideBuffer(std::uint8_t* s, std::size_t size, bool afterSeparator,
                                    int separators)
{
    return bySeparators(
        separators, [&](auto sep) { return longBuffer<decltype(sep)>(s, size, afterSeparator); });
}

// A wider class takes the units' loop at every size: the short forms serve
// the space alone.
std::size_t CollapseWhole(char* data, std::size_t size, bool afterSeparator, int separators)
{
    auto* s = reinterpret_cast<std::uint8_t*>(data);
    if (size == 0) {
        return 0;  // no load, and no arithmetic on a pointer that may be null
    }
    if (separators != DELSPACE_SPACES) {
        return wideBuffer(s, size, afterSeparator, separators);
    }
    std::size_t length = 0;
    if (afterSeparator && !exactLoads() && shortBuffer(s, size, length)) {
        return length;
    }
    return longBuffer(s, size, afterSeparator);
}

// Out of line, so that short strings need not set up its frame. Under the
// sanitizers the string goes by its length, sized.
HWY_NOINLINE void longString(char* str)
{
    if (exactLoads()) {
        auto* s = reinterpret_cast<std::uint8_t*>(str);
        str[longBuffer(s, std::strlen(str), true)] = '\0';
        return;
    }
    auto* s = reinterpret_cast<std::uint8_t*>(str);
    const WholeJudge<Spaces> judge;
    Terminated text(s);
    terminateAt(str, wholeRule(text, s, {text.start(judge), 0}, judge));
}

void DelSpace3(char* str)
{
    if (exactLoads() || !shortString(reinterpret_cast<std::uint8_t*>(str))) {
        longString(str);
    }
}

// The units leave the stream's state as the byte loop would: a separator
// that ended the last unit was judged with the bytes after it, so nothing
// is held; whether a line's words have begun is the judge's leading.
template <class Sep>
HWY_INLINE void collapseLinesWith(char* data, std::size_t n, Cursor* at, delSpaceStream* state)
{
    LineJudge<Sep> judge(state->atStart);
    *at = lineRule(reinterpret_cast<std::uint8_t*>(data), n, *at, judge);
    state->atStart = static_cast<unsigned char>(judge.leading());
}

void CollapseLines(char* data, std::size_t n, Cursor* at, delSpaceStream* state)
{
    const int separators = state->flags & ~DELSPACE_PER_LINE;
    if (!byWiderLineClass(
            separators, [&](auto sep) { collapseLinesWith<decltype(sep)>(data, n, at, state); })) {
        collapseLinesWith<Spaces>(data, n, at, state);
    }
}

#else

void DelSpace3(char* str)
{
    stringBytes(str);
}

std::size_t CollapseWhole(char* data, std::size_t size, bool afterSeparator, int separators)
{
    return collapseBytesWith(data, size, afterSeparator, separators);
}

// No units: the stream's byte loop does all of it.
void CollapseLines(char* /*data*/, std::size_t /*n*/, Cursor* /*at*/, delSpaceStream* /*state*/) {}

#endif

// The target that this copy of the file was built for: read through the
// dispatch's own table, it tells which copy a plain call reaches.
std::int64_t BuiltFor()
{
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace delspace {
namespace {

// The chosen target (Highway's ChosenTarget, set from cpuTargets()): the
// best of those allowed. A constant-initialised atomic, not a function's
// static, whose guard would need the C++ runtime: threads that meet it
// unset at once each read the CPU and store the same value.
hwy::ChosenTarget chosen;

hwy::ChosenTarget& chosenTarget()
{
    if (!chosen.IsInitialized()) {
        chosen.Update(cpuTargets());
    }
    return chosen;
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
DELSPACE_EXPORT(CollapseWhole);
DELSPACE_EXPORT(CollapseLines);
DELSPACE_EXPORT(BuiltFor);

void useTargetsForTest(std::int64_t targets)
{
    const std::int64_t runs = cpuTargets();
    chosenTarget().Update(targets != 0 ? runs & targets : runs);
}

std::int64_t builtTargetBits()
{
    return cpuTargets() & HWY_TARGETS;
}

std::int64_t dispatchedTarget()
{
    return DELSPACE_DISPATCH(BuiltFor)();
}

std::size_t collapseWhole(char* data, std::size_t size, bool afterSeparator, int separators)
{
    return DELSPACE_DISPATCH(CollapseWhole)(data, size, afterSeparator, separators);
}

void collapseLines(char* data, std::size_t n, Cursor* at, delSpaceStream* state)
{
    DELSPACE_DISPATCH(CollapseLines)(data, n, at, state);
}

}  // namespace delspace

void delSpace3(char* str)
{
    using namespace delspace;
    DELSPACE_DISPATCH(DelSpace3)(str);
}
#endif
