// The header's version against the one in CMakeLists.txt (PROJECT_VERSION,
// passed in), and the library's own.
#include "del_space/del_space.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, IsTheProjects)
{
    const std::string header = std::to_string(DELSPACE_VERSION_MAJOR) + "." +
                               std::to_string(DELSPACE_VERSION_MINOR) + "." +
                               std::to_string(DELSPACE_VERSION_PATCH);
    EXPECT_EQ(header, DELSPACE_PROJECT_VERSION);
    EXPECT_STREQ(delSpaceVersion(), DELSPACE_PROJECT_VERSION);
}

}  // namespace
