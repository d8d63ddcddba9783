// Linked into a build of collapse-spaces for the tests of in-place editing:
// at each step of an edit named in COLLAPSE_SPACES_PAUSE (names separated by
// commas), the program writes the step's name and a line feed to standard
// output and waits for a byte on standard input, neither of which -i uses.
// So a test acts at an exact point (appends, signals) and then lets it go on.

#include "filter/in_place.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool pausesAt(const char* step)
{
    const char* const steps = std::getenv("COLLAPSE_SPACES_PAUSE");
    if (steps == nullptr) {
        return false;
    }
    const std::string list = std::string(",") + steps + ",";
    return list.find(std::string(",") + step + ",") != std::string::npos;
}

void pauseAt(const char* step)
{
    if (!pausesAt(step)) {
        return;
    }
    const std::string line = std::string(step) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return;
    }
    char byte = 0;
    (void)read(STDIN_FILENO, &byte, 1);
}

const bool installed = (inPlaceStepHook = pauseAt, true);

}  // namespace
