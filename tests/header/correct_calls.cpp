// Calls that are right, each form with the flags that it takes, as C++
// callers write them: they compile without a warning in every standard.
#include "del_space/del_space.h"

#include <string>
#include <string_view>

// Makes the calls once each and exits with 0 if the checked lengths stay within their inputs', the
// stream set-ups return 0 and both copied strings collapse as written.
int main()
{
    char text[] = "  a \t b  ";
    std::string line = text;
    const int separators = DELSPACE_BLANKS;
    delSpaceStream stream;
    int failed = 0;
    delSpace3With(text, DELSPACE_BLANKS);
    delSpace3With(text, separators);
    failed += delSpaceBufferWith(text, 1, DELSPACE_WHITESPACE) > 1;
    // line was copied before text was edited, so it still has the 9 characters; text, an array of
    // 10, has room for a result of that length.
    failed += delSpaceBufferWithTo(line.data(), line.size(), DELSPACE_SPACES, text) > line.size();
    delSpaceString(line);
    delSpaceString(line, DELSPACE_BLANKS);
    delSpaceString(line, separators);
    delSpaceStreamInit(&stream, DELSPACE_PER_LINE);
    delSpaceStreamInit(&stream, DELSPACE_WHOLE);
    failed += delSpaceStreamInitWith(&stream, DELSPACE_PER_LINE | DELSPACE_BLANKS);
    failed += delSpaceStreamInitWith(&stream, DELSPACE_BLANKS | DELSPACE_PER_LINE);
    failed += delSpaceStreamInitWith(&stream, DELSPACE_WHOLE | DELSPACE_WHITESPACE);
    failed += delSpaceStreamInitWith(&stream, DELSPACE_PER_LINE);
    failed += delSpaceStreamInitWith(&stream, DELSPACE_BLANKS);
    failed += delSpaceStreamInitWith(&stream, separators | DELSPACE_PER_LINE);
    const std::string copy = delSpaceString(std::string_view("  x  y "));
    // The leading tab goes because DELSPACE_BLANKS counts tabs as separators.
    const std::string blanks = delSpaceString(std::string_view("\tx"), DELSPACE_BLANKS);
    return failed + (copy != "x y") + (blanks != "x");
}
