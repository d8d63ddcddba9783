#include "filter/filter_options.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

enum Option {
    optionNone,
    optionWhole,
    optionInPlace,
    optionFollowSymlinks,
    optionHelp,
    optionVersion
};

struct Named {
    const char* name;
    char letter;
    Option option;
};

const Named options[] = {
    {"whole", 'w', optionWhole},
    {"in-place", 'i', optionInPlace},
    {"follow-symlinks", '\0', optionFollowSymlinks},
    {"help", 'h', optionHelp},
    {"version", '\0', optionVersion},
};

void refuse(FilterOptions* found, const char* arg, char letter, BadOption kind)
{
    if (found->action == filterRun) {
        found->action = filterBadOption;
        found->badOption = arg;
        found->badLetter = letter;
        found->badKind = kind;
    }
}

void take(FilterOptions* found, Option option)
{
    if (option == optionWhole) {
        found->whole = true;
    } else if (option == optionInPlace) {
        found->inPlace = true;
    } else if (option == optionFollowSymlinks) {
        found->followSymlinks = true;
    } else if (found->action == filterRun) {
        found->action = option == optionHelp ? filterHelp : filterVersion;
    }
}

// "--name", or an unambiguous prefix of it; only --in-place takes an
// argument, the backup's suffix, and only after "=".
void takeLong(FilterOptions* found, const char* arg)
{
    const char* name = arg + 2;
    const std::size_t length = std::strcspn(name, "=");
    Option match = optionNone;
    int matches = 0;
    for (const Named& named : options) {
        if (std::strncmp(named.name, name, length) != 0) {
            continue;
        }
        if (named.name[length] == '\0') {  // the full name wins over longer ones
            match = named.option;
            matches = 1;
            break;
        }
        match = named.option;
        ++matches;
    }
    if (matches == 0 || length == 0) {
        refuse(found, arg, '\0', badUnknown);
    } else if (matches > 1) {
        refuse(found, arg, '\0', badAmbiguous);
    } else if (name[length] == '=' && match != optionInPlace) {
        refuse(found, arg, '\0', badArgument);
    } else {
        take(found, match);
        if (name[length] == '=' && name[length + 1] != '\0') {
            found->backupSuffix = name + length + 1;
        }
    }
}

void takeShort(FilterOptions* found, const char* arg)
{
    for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
        Option match = optionNone;
        for (const Named& named : options) {
            if (named.letter == *letter) {
                match = named.option;
            }
        }
        if (match == optionNone) {
            refuse(found, arg, *letter, badUnknown);
        } else {
            take(found, match);
        }
        // As in sed, -i takes the rest of the word as the backup's suffix.
        if (match == optionInPlace && letter[1] != '\0') {
            found->backupSuffix = letter + 1;
            break;
        }
    }
}

}  // namespace

FilterOptions parseOptions(int argc, char** argv)
{
    FilterOptions found = {filterRun, false, false, nullptr, false, 0, 0, nullptr, '\0', badUnknown};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            argv[1 + found.fileCount++] = arg;  // never ahead of i: nothing unread is lost
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            takeLong(&found, arg);
        } else {
            takeShort(&found, arg);
        }
    }
    return found;
}

void printBadOption(std::FILE* to, const FilterOptions& options)
{
    if (options.badLetter != '\0') {
        std::fprintf(to, "collapse-spaces: unknown option '-%c'\n", options.badLetter);
    } else if (options.badKind == badAmbiguous) {
        std::fprintf(to, "collapse-spaces: ambiguous option '%s'\n", options.badOption);
    } else if (options.badKind == badArgument) {
        std::fprintf(to, "collapse-spaces: option '%s' takes no argument\n", options.badOption);
    } else {
        std::fprintf(to, "collapse-spaces: unknown option '%s'\n", options.badOption);
    }
    printUsageHint(to);
}

void printUsageHint(std::FILE* to)
{
    std::fputs("Usage: collapse-spaces [OPTION]... [FILE]...  (--help for more)\n", to);
}

void printUsage(std::FILE* to)
{
    std::fputs(
        "Usage: collapse-spaces [OPTION]... [FILE]...\n"
        "Collapses every run of spaces in each line of the FILEs to one space and\n"
        "removes the spaces at the start and end of each line. Only the space byte\n"
        "separates words; tabs, NULs and every other byte belong to words. A line\n"
        "ends at LF, and a CR right before it stays with it.\n"
        "\n"
        "The FILEs are read in order as one stream and the result goes to standard\n"
        "output. With no FILE, or where FILE is -, standard input is read. A FILE\n"
        "that is also standard output is refused.\n"
        "\n"
        "Options:\n"
        "  -w, --whole     collapse the input as one text: LF and CR are word bytes\n"
        "  -i, --in-place  rewrite each FILE with its own collapsed text instead;\n"
        "                  nothing goes to standard output\n"
        "  -h, --help      print this help and exit\n"
        "      --version   print the version and exit\n"
        "\n"
        "A long option may be cut short where it stays unambiguous (--wh).\n"
        "\n"
        "In place, the text goes to a new file in the FILE's directory, which is\n"
        "flushed to disk and then renamed over the FILE; it takes the FILE's\n"
        "permission bits, and its owner and group where that is allowed. On a\n"
        "failure, or a signal that ends the program, the FILE stays as it was and\n"
        "the new file is removed. A symbolic link is replaced by a regular file\n"
        "with the collapsed text of its target, which stays as it was; a FILE with\n"
        "other hard links gets a new file of its own, and the other names keep the\n"
        "old text.\n"
        "\n"
        "Exit status:\n"
        "  0  if all went well,\n"
        "  1  if a FILE was refused or could not be read or rewritten, or the\n"
        "     output could not be written,\n"
        "  2  for a bad option, or -i without a FILE.\n",
        to);
}

void printVersion(std::FILE* to)
{
    std::fputs("collapse-spaces " COLLAPSE_SPACES_VERSION "\n", to);
}
