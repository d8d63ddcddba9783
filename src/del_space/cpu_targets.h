#ifndef DELSPACE_CPU_TARGETS_H
#define DELSPACE_CPU_TARGETS_H

#include <cstdint>
#include <vector>

// The SIMD targets that delSpace3 and the sized forms choose from when first
// called, as Highway's target bits (HWY_AVX2, ...). They are chosen here, not
// by Highway's library, whose loading calibrates a timer and so costs every
// program about 6 ms at its start: only Highway's headers are used.
//
// A shared library exports these four beside the public routines, for its
// tests and the benchmark, under this internal namespace; the header is not
// installed.
#if defined(_WIN32) || !defined(__GNUC__)
#define DELSPACE_TEST_HOOK
#else
#define DELSPACE_TEST_HOOK __attribute__((visibility("default")))
#endif

namespace delspace {

// The targets that this CPU and its operating system run: each target's
// instruction set extensions, as Highway's library reads them, and the
// registers' state saved on a task switch. The portable ones always.
DELSPACE_TEST_HOOK std::int64_t cpuTargets();

// For tests and the benchmark: from now on dispatch among these targets only
// (0: among all that the CPU runs again).
DELSPACE_TEST_HOOK void useTargetsForTest(std::int64_t targets);

// The targets that are built in and that this CPU runs.
DELSPACE_TEST_HOOK std::int64_t builtTargetBits();

// The target that a plain call runs on now: the entry of the dispatch's own
// table that the routines take, so that a wrong choice shows without a clock.
DELSPACE_TEST_HOOK std::int64_t dispatchedTarget();

// The same one by one, the best first (the lowest bit).
inline std::vector<std::int64_t> builtTargets()
{
    std::vector<std::int64_t> targets;
    for (std::int64_t rest = builtTargetBits(); rest != 0; rest &= rest - 1) {
        targets.push_back(rest & -rest);
    }
    return targets;
}

}  // namespace delspace

#endif
