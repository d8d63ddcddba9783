#include "contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A long string with runs of every length from 1 to 6 spaces between words of
// every length from 1 to 9, leading and trailing runs included, and its result.
Case manyRuns(std::size_t words)
{
    Case c{"      ", ""};
    for (std::size_t k = 0; k < words; ++k) {
        const std::string word(1 + k % 9, static_cast<char>('a' + k % 26));
        c.input += word + std::string(1 + k % 6, ' ');
        c.expected += (k == 0 ? "" : " ") + word;
    }
    return c;
}

}  // namespace

std::vector<Case> contractCases()
{
    const std::string w49(49, 'w');
    const std::string w50(50, 'v');
    const std::string w1000(1000, 'k');
    std::string highBytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        highBytes += static_cast<char>(b);
    }
    return {
        {"Test    string    1", "Test string 1"},
        {"   Test    string    2   ", "Test string 2"},
        {"    ", ""},
        {" ", ""},
        {"", ""},
        {"word", "word"},
        {"  word  ", "word"},
        {"a  b", "a b"},
        {"a b", "a b"},
        {" a", "a"},
        {"a ", "a"},
        {"\tx  y\t", "\tx y\t"},
        {"line\nfeed  \r\n  ends", "line\nfeed \r\n ends"},
        {"\x01\x1f  \x7f", "\x01\x1f \x7f"},
        {"  " + highBytes + "   \xA0\xFF  ", highBytes + " \xA0\xFF"},
        {"100%  %d %s  %n  [^ ]  %49[", "100% %d %s %n [^ ] %49["},
        {w49, w49},
        {"  " + w49 + "  " + w49 + " ", w49 + " " + w49},
        {w50, w50},
        {" " + w50 + "  x  " + w50, w50 + " x " + w50},
        {w1000 + "   " + w1000 + " ", w1000 + " " + w1000},
        {std::string(100, ' ') + "far", "far"},
        {std::string(4095, 'a') + "  b ", std::string(4095, 'a') + " b"},
        {std::string(5000, ' ') + "x  ", "x"},
        manyRuns(1000),
        manyRuns(12000),
    };
}

// The string sits between a sentinel byte and guard bytes, so that a write in
// front of it or behind its new terminator shows. A second run on a heap block
// of exactly the string's size lets the sanitizers catch stray reads.
void expectCollapses(delSpaceFn delSpace, const Case& c)
{
    constexpr std::size_t guardBytes = 16;
    std::vector<char> buffer(1 + c.input.size() + 1 + guardBytes, '#');
    buffer[0] = '!';
    std::memcpy(&buffer[1], c.input.c_str(), c.input.size() + 1);
    const std::vector<char> original = buffer;

    delSpace(&buffer[1]);

    const std::string result(&buffer[1]);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(buffer[0], '!') << "the byte before the string was written";
    const std::size_t untouched = 1 + result.size() + 1;
    EXPECT_TRUE(std::equal(buffer.begin() + untouched, buffer.end(), original.begin() + untouched))
        << "bytes behind the new terminator changed";

    const std::unique_ptr<char[]> exact(new char[c.input.size() + 1]);
    std::memcpy(exact.get(), c.input.c_str(), c.input.size() + 1);
    delSpace(exact.get());
    EXPECT_EQ(std::string(exact.get()), c.expected);
}

void expectCases(delSpaceFn delSpace, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE("input [" + c.input.substr(0, 60) + "] of " + std::to_string(c.input.size()) +
                     " bytes");
        expectCollapses(delSpace, c);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

void expectContract(delSpaceFn delSpace)
{
    expectCases(delSpace, contractCases());
}
