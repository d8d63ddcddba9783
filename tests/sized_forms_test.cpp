// The sized forms: delSpaceBuffer, delSpaceString and the stream.
#include "collapse_model.h"
#include "del_space/del_space.h"
#include "sized_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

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

// What each class takes as separators, and what stays a word byte: bytes
// that share a low nibble with a separator too.
TEST(DelSpaceBufferWith, CollapsesEachClass)
{
    struct ClassCase {
        int separators;
        std::string input;
        std::string expected;
    };
    const ClassCase cases[] = {
        {DELSPACE_SPACES, " \ta  \tb \n", "\ta \tb \n"},
        {DELSPACE_BLANKS, " \ta\t\tb \n", "a b \n"},
        {DELSPACE_BLANKS, "a\tb", "a b"},
        {DELSPACE_BLANKS, "\t \t", ""},
        {DELSPACE_BLANKS, "a\n\v\f\rb\t", "a\n\v\f\rb"},
        {DELSPACE_BLANKS, "a\0\t\0"s, "a\0 \0"s},
        {DELSPACE_BLANKS, "\x89\xa0\t\x80\x19", "\x89\xa0 \x80\x19"},
        {DELSPACE_WHITESPACE, " \ta\t\tb \n", "a b"},
        {DELSPACE_WHITESPACE, "a\r\nb\n\n", "a b"},
        {DELSPACE_WHITESPACE, "\v\fa\r\v\fb", "a b"},
        {DELSPACE_WHITESPACE, "a\x08\x0e\x1f\x7f", "a\x08\x0e\x1f\x7f"},
        {DELSPACE_WHITESPACE, "a\0\n\0"s, "a\0 \0"s},
        {DELSPACE_WHITESPACE, "\x89\x8a\x8d\xa0\x29", "\x89\x8a\x8d\xa0\x29"},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE("separators " + std::to_string(c.separators) + ", input [" + c.input + "]");
        expectBufferCollapses({c.input, c.expected}, c.separators);
        std::string text = c.input;
        delSpaceString(text, c.separators);
        EXPECT_EQ(text, c.expected);
    }
}

// A value that names no class changes nothing, and says so by the size.
TEST(DelSpaceBufferWith, LeavesTextAloneForAnUnknownClass)
{
    for (const int separators : {1, 3, 6, 8, -1, int{DELSPACE_PER_LINE | DELSPACE_BLANKS}}) {
        std::string text = "  a \t b  ";
        EXPECT_EQ(delSpaceBufferWith(&text[0], text.size(), separators), text.size());
        EXPECT_EQ(text, "  a \t b  ");
        delSpace3With(&text[0], separators);
        EXPECT_EQ(text, "  a \t b  ");
        std::string out(text.size(), '#');
        EXPECT_EQ(delSpaceBufferWithTo(text.data(), text.size(), separators, &out[0]), text.size());
        EXPECT_EQ(out, text);
        EXPECT_EQ(delSpaceString(std::string_view(text), separators), text);
    }
}

// Empty input may come through a null pointer, as from an empty vector.
TEST(DelSpaceBuffer, TakesNullForEmptyInput)
{
    EXPECT_EQ(delSpaceBuffer(nullptr, 0), 0U);
    EXPECT_EQ(delSpaceBufferWith(nullptr, 0, DELSPACE_BLANKS), 0U);
    delSpaceStream state;
    delSpaceStreamInit(&state, DELSPACE_WHOLE);
    std::size_t zero = 0;
    delSpaceStreamChunk(&state, nullptr, &zero);
    char out[DELSPACE_STREAM_HOLD + 1] = "a ";
    EXPECT_EQ(delSpaceStreamChunkTo(&state, out, 2, out), 1U);
    EXPECT_EQ(delSpaceStreamChunkTo(&state, nullptr, 0, out), 0U);
    EXPECT_EQ(delSpaceStreamEnd(&state, out), 0U);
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

// Per line with blanks: a tab is a separator, CR and LF end lines as before,
// and the separators before a line's CR are trailing.
TEST(DelSpaceStream, PerLineWithBlanksKeepsLineEnds)
{
    const Case cases[] = {
        {"a \t\r\n", "a\r\n"},        {"\t a\t\tb\t\n\tc", "a b\nc"}, {"a\t\rb\n", "a \rb\n"},
        {"a\v\f\t b\r", "a\v\f b\r"}, {"\t\r\n\t\n", "\r\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input [" + c.input + "]");
        const std::size_t n = c.input.size();
        for (std::size_t a = 0; a <= n; ++a) {
            expectStreamCollapses(c.input, c.expected, {a, n - a},
                                  DELSPACE_PER_LINE | DELSPACE_BLANKS, false);
        }
    }
}

// The flags that name no stream are refused, and the state stays as it was.
TEST(DelSpaceStream, InitWithRefusesFlagsThatNameNoStream)
{
    for (const int flags :
         std::initializer_list<int>{8, 16, -1, DELSPACE_BLANKS | DELSPACE_WHITESPACE,
                                    DELSPACE_PER_LINE | DELSPACE_WHITESPACE,
                                    DELSPACE_PER_LINE | DELSPACE_BLANKS | DELSPACE_WHITESPACE}) {
        delSpaceStream state;
        std::memset(&state, 0x5A, sizeof state);
        EXPECT_NE(delSpaceStreamInitWith(&state, flags), 0) << "flags " << flags;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + sizeof state, [](unsigned char b) { return b == 0x5A; }))
            << "flags " << flags;
    }
    for (const int flags :
         std::initializer_list<int>{DELSPACE_WHOLE, DELSPACE_PER_LINE, DELSPACE_BLANKS,
                                    DELSPACE_WHITESPACE, DELSPACE_PER_LINE | DELSPACE_BLANKS}) {
        delSpaceStream state;
        EXPECT_EQ(delSpaceStreamInitWith(&state, flags), 0) << "flags " << flags;
    }
}

// The end keeps the class: the next stream separates by the same bytes.
TEST(DelSpaceStream, EndKeepsTheClass)
{
    delSpaceStream state;
    ASSERT_EQ(delSpaceStreamInitWith(&state, DELSPACE_WHITESPACE), 0);
    for (int round = 0; round < 2; ++round) {
        std::string piece = "\n a\r\tb\v";
        std::size_t size = piece.size();
        const char* out = delSpaceStreamChunk(&state, &piece[0], &size);
        char end[DELSPACE_STREAM_HOLD];
        EXPECT_EQ(std::string(out, size), "a b");
        EXPECT_EQ(delSpaceStreamEnd(&state, end), 0U);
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
