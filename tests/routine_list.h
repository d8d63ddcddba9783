#ifndef DELSPACE_TESTS_ROUTINE_LIST_H
#define DELSPACE_TESTS_ROUTINE_LIST_H

#include "del_space/del_space.h"

// Every routine of the library, by name. The unit tests, the fuzzer and the
// benchmark suite each run them all, so a new routine goes here once.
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

#endif
