// The sized forms: delSpaceBuffer, delSpaceString and the stream.
#include "collapse_model.h"
#include "del_space/del_space.h"
#include "sized_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    expectStreamContract(DELSPACE_WHOLE);
}

TEST(DelSpaceStream, PerLineSplitAnywhereEqualsTheWhole)
{
    expectStreamContract(DELSPACE_PER_LINE);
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
                expectStreamCollapses(c.input, c.expected, {a, b - a, n - b}, DELSPACE_PER_LINE,
                                      false);
            }
        }
    }
}

// After the end, the same state runs a new stream of the same kind.
TEST(DelSpaceStream, EndStartsANewStream)
{
    for (const int perLine : {DELSPACE_WHOLE, DELSPACE_PER_LINE}) {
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

// A held space that a piece of spaces alone leaves held is not written in
// front of that piece: the caller's bytes there stay.
TEST(DelSpaceStream, HeldSpaceNotWrittenInFrontUntilFinal)
{
    struct Step {
        const char* piece;
        const char* output;
    };
    const Step steps[] = {{"a ", "a"}, {"  ", ""}, {"", ""}, {" b", " b"}, {" ", ""}};
    for (const int mode : {DELSPACE_WHOLE, DELSPACE_PER_LINE}) {
        delSpaceStream state;
        delSpaceStreamInit(&state, mode);
        for (const Step& step : steps) {
            std::string block = std::string("XY") + step.piece;
            std::size_t size = block.size() - 2;
            const char* out = delSpaceStreamChunk(&state, &block[2], &size);
            const std::string output(out, size);
            EXPECT_EQ(output, step.output) << "mode " << mode << ", piece [" << step.piece << "]";
            const auto begin = static_cast<std::size_t>(out - block.data());
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_TRUE(block[k] == "XY"[k] || (k >= begin && k < begin + size))
                    << "mode " << mode << ", piece [" << step.piece << "], byte " << k;
            }
        }
    }
}

// Pieces that own their buffers: the output goes to out, which may be the
// piece's own buffer with room for DELSPACE_STREAM_HOLD more bytes.
TEST(DelSpaceStream, ChunkToNeedsNoRoomInFront)
{
    delSpaceStream state;
    delSpaceStreamInit(&state, DELSPACE_WHOLE);
    char buffer[8] = "a  ";
    EXPECT_EQ(std::string(buffer, delSpaceStreamChunkTo(&state, buffer, 3, buffer)), "a");
    std::copy_n("  b", 3, buffer);
    EXPECT_EQ(std::string(buffer, delSpaceStreamChunkTo(&state, buffer, 3, buffer)), " b");
    const std::string piece = " c";
    char out[2 + DELSPACE_STREAM_HOLD];
    EXPECT_EQ(std::string(out, delSpaceStreamChunkTo(&state, piece.data(), 2, out)), " c");
    EXPECT_EQ(delSpaceStreamEnd(&state, out), 0U);
}

}  // namespace
