#include "filter/filter_options.h"

#include <cstdio>
#include <cstring>

FilterOptions parseOptions(int argc, char** argv)
{
    FilterOptions options = {filterRun, false, 0, nullptr};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            argv[1 + options.fileCount++] = arg;  // never ahead of i: nothing unread is lost
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "--whole") == 0) {
            options.whole = true;
        } else if (options.action != filterRun) {
            continue;  // the first decision stands
        } else if (std::strcmp(arg, "--help") == 0) {
            options.action = filterHelp;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.action = filterVersion;
        } else {
            options.action = filterBadOption;
            options.badOption = arg;
        }
    }
    return options;
}

void printUsage(std::FILE* to)
{
    std::fputs(
        "Usage: collapse-spaces [--whole] [FILE]...\n"
        "Collapses every run of spaces in each line of the FILEs to one space and\n"
        "removes the spaces at the start and end of each line. Only the space byte\n"
        "separates words; tabs, NULs and every other byte belong to words. A line\n"
        "ends at LF, and a CR right before it stays with it.\n"
        "\n"
        "  --whole    collapse the input as one text: LF and CR are word bytes\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "The FILEs are read in order as one stream and the result goes to standard\n"
        "output. With no FILE, or where FILE is -, standard input is read.\n"
        "Exit status: 0 if all went well, 1 if an input could not be read or the\n"
        "output could not be written, 2 for an unknown option.\n",
        to);
}

void printVersion(std::FILE* to)
{
    std::fputs("collapse-spaces " COLLAPSE_SPACES_VERSION "\n", to);
}
