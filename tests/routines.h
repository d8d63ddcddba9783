#ifndef DELSPACE_TESTS_ROUTINES_H
#define DELSPACE_TESTS_ROUTINES_H

#include "del_space/del_space.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Every routine of the library; each test suite over routines runs them all.
struct Routine {
    const char* name;
    delSpaceFn delSpace;
};

inline const Routine allRoutines[] = {
    {"delSpace0", delSpace0},
    {"delSpace1", delSpace1},
    {"delSpace2", delSpace2},
    {"delSpace3", delSpace3},
};

// GoogleTest prints a parameter through this overload.
inline void PrintTo(const Routine& routine,
                    std::ostream* os)  // NOLINT(readability-non-const-parameter)
{
    *os << routine.name;
}

inline std::string routineName(const testing::TestParamInfo<Routine>& info)
{
    return info.param.name;
}

#endif
