/*
 * Captures what runDemo prints with each routine in a temporary file and compares the whole text
 * with one fixed listing.
 */
#include "del_space/del_space.h"
#include "driver/demo.h"
#include "routines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The third string, four spaces, and the fourth, already empty, both end as [].
const char listing[] =
    "Before:\t[Test    string    1]\n"
    "\t[   Test    string    2   ]\n"
    "\t[    ]\n"
    "\t[]\n"
    "\n"
    "After:\t[Test string 1]\n"
    "\t[Test string 2]\n"
    "\t[]\n"
    "\t[]\n"
    "\n";

std::string demoOutput(delSpaceFn delSpace)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    runDemo(delSpace, file);
    // C requires a reposition between writing and reading one stream; this one also goes back to
    // the first byte.
    std::rewind(file);
    std::string text;
    // c stays an int so that a 0xFF byte is not taken for EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    std::fclose(file);
    return text;
}

class DemoTest : public testing::TestWithParam<Routine> {};

// Run twice: the second run starts from the same template.
TEST_P(DemoTest, PrintsTheListing)
{
    EXPECT_EQ(demoOutput(GetParam().delSpace), listing);
    EXPECT_EQ(demoOutput(GetParam().delSpace), listing);
}

INSTANTIATE_TEST_SUITE_P(Routines, DemoTest, testing::ValuesIn(allRoutines), routineName);

}  // namespace
