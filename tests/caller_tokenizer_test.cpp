// The routines inside a caller's own strtok loop: none may touch a tokenizer
// position but its own.
#include "del_space/del_space.h"
#include "routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct LinesCase {
    std::string text;
    std::vector<std::string> lines;  // every line of text, collapsed
};

const LinesCase linesCases[] = {
    {"one   line\ntwo    lines\nthree  lines", {"one line", "two lines", "three lines"}},
    {"\n\n  a  \n\n   b   c \n", {"a", "b c"}},
    {"   \nword\n  \n", {"", "word", ""}},
    {"single", {"single"}},
};

class CallerTokenizerTest : public testing::TestWithParam<Routine> {};

// Every line comes back right, and the caller's loop goes on to its end.
TEST_P(CallerTokenizerTest, CollapsesEachLineOfACallersStrtokLoop)
{
    for (const LinesCase& c : linesCases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back('\0');
        std::vector<std::string> got;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the caller's own loop is the point
        for (char* line = std::strtok(text.data(), "\n"); line != nullptr;
             line = std::strtok(nullptr, "\n")) {
            GetParam().delSpace(line);
            got.emplace_back(line);
        }
        EXPECT_EQ(got, c.lines) << "text: [" << c.text << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, CallerTokenizerTest, testing::ValuesIn(allRoutines),
                         routineName);

}  // namespace
