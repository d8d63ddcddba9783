/*
 * Shows a delSpace function at work on a local copy of four constant rows, printed before and
 * after the calls.
 */
#include "driver/demo.h"

#include <cstring>

namespace {

constexpr int rowCount = 4;
constexpr int rowSize = 50;

// Bytes after each row's terminator are zero.
const char testTemplate[rowCount][rowSize] = {
    "Test    string    1",
    "   Test    string    2   ",
    "    ",
    "",
};

void printTable(std::FILE* out, const char* heading, const char (*rows)[rowSize])
{
    std::fputs(heading, out);
    for (int row = 0; row <= 3; ++row) {
        std::fprintf(out, "\t[%s]\n", rows[row]);
    }
    std::fputc('\n', out);
}

}  // namespace

void runDemo(delSpaceFn delSpace, std::FILE* out)
{
    char testStrings[rowCount][rowSize];
    // All 200 bytes are copied, 4 rows of 50, so the zeros behind each terminator come along.
    std::memcpy(testStrings, testTemplate, sizeof testStrings);

    printTable(out, "Before:", testStrings);
    for (int row = 0; row <= 3; ++row) {
        delSpace(testStrings[row]);
    }
    printTable(out, "After:", testStrings);
}
