// Calls with a mode where a class belongs, or a class where a mode belongs:
// each, chosen by WRONG, must not compile; with none chosen the file does.
#include "del_space/del_space.h"

#include <string>
#include <string_view>

int main()
{
    char text[] = " a ";
    std::string line = text;
    delSpaceStream stream{};
#if WRONG == 1
    delSpaceString(line, DELSPACE_PER_LINE);
#elif WRONG == 2
    delSpaceBufferWith(text, 1, DELSPACE_PER_LINE);
#elif WRONG == 3
    delSpace3With(text, DELSPACE_WHOLE);
#elif WRONG == 4
    delSpaceBufferWithTo(text, 1, DELSPACE_PER_LINE, text);
#elif WRONG == 5
    line = delSpaceString(std::string_view(text), DELSPACE_PER_LINE);
#elif WRONG == 6
    delSpaceStreamInit(&stream, DELSPACE_BLANKS);
#endif
    return static_cast<int>(line.size()) + stream.flags + text[0];
}
