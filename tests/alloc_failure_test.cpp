// Linked with --wrap=malloc: every malloc of the library goes through
// __wrap_malloc, which fails on request.
#include "del_space/del_space.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {
bool failMalloc = false;
int failedMallocs = 0;
}  // namespace

// The linker gives these names; they are not ours to choose.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void* __real_malloc(std::size_t size);

extern "C" void* __wrap_malloc(std::size_t size)
{
    if (failMalloc) {
        ++failedMallocs;
        return nullptr;
    }
    return __real_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

TEST(AllocationFailure, CollapsesInPlaceInstead)
{
    for (delSpaceFn delSpace : {delSpace0, delSpace1}) {
        const char original[] = "   Test    string    2   ";
        char text[sizeof original];
        std::memcpy(text, original, sizeof original);
        failedMallocs = 0;
        failMalloc = true;
        delSpace(text);
        failMalloc = false;
        EXPECT_EQ(failedMallocs, 1);
        EXPECT_STREQ(text, "Test string 2");
        EXPECT_EQ(std::memcmp(text + 14, original + 14, sizeof original - 14), 0)
            << "bytes behind the terminator changed";
    }
}

}  // namespace
