// The sized forms: delSpaceBuffer, delSpaceString and the stream.
#include "collapse_model.h"
#include "del_space/del_space.h"
#include "sized_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(DelSpaceBuffer, KeepsTheContract)
{
    expectBufferContract();
}

TEST(DelSpaceBuffer, WritesNothingForEmptyInput)
{
    char byte = '#';
    EXPECT_EQ(delSpaceBuffer(&byte, 0), 0U);
    EXPECT_EQ(byte, '#');
}

TEST(DelSpaceString, ResizesAcrossNulBytes)
{
    std::string text = "  a   b\0  c   d  "s;
    delSpaceString(text);
    EXPECT_EQ(text, "a b\0 c d"s);
    std::string spaces(300, ' ');
    delSpaceString(spaces);
    EXPECT_EQ(spaces, "");
    std::string empty;
    delSpaceString(empty);
    EXPECT_EQ(empty, "");
}

TEST(DelSpaceStream, WholeSplitAnywhereEqualsTheWhole)
{
    expectStreamContract(0);
}

TEST(DelSpaceStream, PerLineSplitAnywhereEqualsTheWhole)
{
    expectStreamContract(1);
}

// The model of lines against results written by hand, then the stream on them.
TEST(DelSpaceStream, PerLineKeepsLineEnds)
{
    for (const Case& c : lineExamples()) {
        SCOPED_TRACE("input [" + c.input + "]");
        EXPECT_EQ(collapseLinesModel(c.input), c.expected);
        const std::size_t n = c.input.size();
        for (std::size_t a = 0; a <= n; ++a) {
            for (std::size_t b = a; b <= n; ++b) {
                expectStreamCollapses(c.input, c.expected, {a, b - a, n - b}, 1, false);
            }
        }
    }
}

// After the end, the same state runs a new stream of the same kind.
TEST(DelSpaceStream, EndStartsANewStream)
{
    for (const int perLine : {0, 1}) {
        delSpaceStream state;
        delSpaceStreamInit(&state, perLine);
        std::string first = "^^a \r";
        std::size_t size = 3;
        const char* out = delSpaceStreamChunk(&state, &first[2], &size);
        std::string output(out, size);
        char end[DELSPACE_STREAM_HOLD];
        output.append(end, delSpaceStreamEnd(&state, end));
        EXPECT_EQ(output, "a \r");

        std::string second = "^^  b \r\n";
        size = 6;
        out = delSpaceStreamChunk(&state, &second[2], &size);
        output.assign(out, size);
        output.append(end, delSpaceStreamEnd(&state, end));
        EXPECT_EQ(output, perLine != 0 ? "b\r\n" : "b \r\n");
    }
}

}  // namespace
