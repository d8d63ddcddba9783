/*
 * Lets GoogleTest show a Routine by its name, both in the value it prints and in the name of a
 * parameterised test.
 */
#ifndef DELSPACE_TESTS_ROUTINES_H
#define DELSPACE_TESTS_ROUTINES_H

#include "routine_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
