/*
 * Turns the command line into a FilterOptions and prints the texts that go with it: help, version
 * and the messages for bad options. parseOptions lets getopt_long walk the arguments and stops at
 * the first one that settles the action; refuse then records why an option was rejected, and
 * printBadOption later words that record. The long option table serves parsing, the diagnosis of a
 * refusal and the list of possibilities, so a new option needs an entry there, a branch in
 * parseOptions and a line in the help. getopt's global state (optind, optarg, optopt) is used
 * throughout, so a second parse would go on from where the first ended.
 */
#include "filter/filter_options.h"

#include "del_space/del_space.h"
#include "filter/messages.h"

#include <getopt.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The values of the options that have no letter: past every char.
enum { followSymlinksOption = 256, versionOption };

// The two colons make the argument of -i optional, and only text attached to it counts: "-i.bak"
// has a suffix, while in "-i .bak" the second word is a FILE.
const char* const shortOptions = "wbai::h";

// The last field is what getopt_long returns, so a long option with a letter runs the same branch
// as its letter. The all-null entry ends the table, for getopt_long and for the loops here.
const option longOptions[] = {
    {"whole", no_argument, nullptr, 'w'},
    {"blanks", no_argument, nullptr, 'b'},
    {"any-whitespace", no_argument, nullptr, 'a'},
    {"in-place", optional_argument, nullptr, 'i'},
    {"follow-symlinks", no_argument, nullptr, followSymlinksOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// Stops at the null name before comparing its value, so a value of 0 finds nothing.
const option* optionWithValue(int value)
{
    for (const option* at = longOptions; at->name != nullptr; ++at) {
        if (at->val == value) {
            return at;
        }
    }
    return nullptr;
}

// How many long options the name before any "=" of "--name" can stand for;
// an exact name stands for its option alone.
int longMatches(const char* arg)
{
    // Skips the two dashes, which arg must begin with.
    const char* name = arg + 2;
    const std::size_t length = std::strcspn(name, "=");
    int matches = 0;
    for (const option* at = longOptions; at->name != nullptr; ++at) {
        // A prefix is enough, as getopt_long accepts shortened names: "--wh=1" has length 2 and
        // matches "whole" alone. "--foo" matches nothing, and "--=x" has length 0, so it matches
        // every entry.
        if (std::strncmp(at->name, name, length) == 0) {
            if (at->name[length] == '\0') {
                return 1;
            }
            ++matches;
        }
    }
    return matches;
}

// getopt has refused an option and set optopt: 0 for a long option that it
// could not name (and optind has passed it), a known option's value for an
// argument given to an option that takes none, else the unknown letter.
void refuse(FilterOptions* found, char* const* argv)
{
    found->action = filterBadOption;
    const option* known = optionWithValue(optopt);
    // 0 has to be tested first, as it stands for no option at all. "--foo" arrives here with 0;
    // "--whole=3" arrives with 'w', which the table knows; "-x" arrives with 'x', which it does
    // not.
    if (optopt == 0) {
        // Points into argv and holds the whole argument, with any "=value", which is why
        // longMatches and printBadOption cut the name at "=".
        found->badOption = argv[optind - 1];
        found->badKind = longMatches(found->badOption) > 1 ? badAmbiguous : badUnrecognized;
    } else if (known != nullptr) {
        found->badName = known->name;
        found->badKind = badArgument;
    } else {
        found->badLetter = static_cast<char>(optopt);
        found->badKind = badInvalid;
    }
}

}  // namespace

FilterOptions parseOptions(int argc, char** argv)
{
    FilterOptions found = {};  // filterRun, nothing set
    opterr = 0;                // its messages differ between C libraries: printBadOption says them
    bool blanks = false;
    bool anyWhitespace = false;
    int value = 0;
    // The action is tested before the next option is fetched, so the first help, version or bad
    // option wins: "--help -x" gives help, "-x --help" a bad option.
    while (found.action == filterRun &&
           (value = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1) {
        if (value == 'w') {
            found.whole = true;
        } else if (value == 'b') {
            blanks = true;
        } else if (value == 'a') {
            anyWhitespace = true;
        } else if (value == 'i') {
            found.inPlace = true;
            // An empty suffix, as in "--in-place=", counts as none, so null is the one sign for no
            // backup. The last -i decides: "-i.bak -i" keeps no backup. The pointer leads into the
            // argument's own text, which must live as long as the options are used.
            found.backupSuffix = optarg != nullptr && *optarg != '\0' ? optarg : nullptr;
        } else if (value == followSymlinksOption) {
            found.followSymlinks = true;
        } else if (value == 'h') {
            found.action = filterHelp;
        } else if (value == versionOption) {
            found.action = filterVersion;
        } else {
            refuse(&found, argv);
        }
    }
    // Can only be judged after the loop, since -a and -b may come in either order and with other
    // options between them. Help, version or an earlier bad option takes precedence.
    if (found.action == filterRun && blanks && anyWhitespace) {
        found.action = filterBadOption;
        found.badKind = badConflict;
    }
    // 0 adds no separators to the space byte.
    found.separators = anyWhitespace ? DELSPACE_WHITESPACE : blanks ? DELSPACE_BLANKS : 0;
    found.whole = found.whole || anyWhitespace;  // a line end cannot also separate words
    if (found.action == filterRun) {
        // getopt_long has by now moved the FILEs behind the options, unless POSIXLY_CORRECT is
        // set, and optind is the first of them. "prog -w a -b b" becomes "prog -w -b a b" with
        // argc 5 and optind 3, which gives 2 files.
        found.fileCount = argc - optind;
        // Afterwards the files are argv[1] to argv[fileCount], and entries beyond that are
        // leftovers. The ranges can overlap, hence memmove. Only pointers move, so backupSuffix
        // still leads to its text.
        std::memmove(argv + 1, argv + optind,
                     static_cast<std::size_t>(found.fileCount) * sizeof *argv);
    }
    return found;
}

// Joins the line mode and the separators into the one flag word of the stream. DELSPACE_WHITESPACE
// comes with DELSPACE_WHOLE here, because parseOptions sets whole for -a.
int streamFlags(const FilterOptions& options)
{
    return (options.whole ? DELSPACE_WHOLE : DELSPACE_PER_LINE) | options.separators;
}

// badKind decides which field may be read: refuse sets badLetter, badOption or badName, and the
// others stay null or zero. The wording follows GNU getopt's own messages, so it is the same with
// every C library.
void printBadOption(std::FILE* to, const FilterOptions& options)
{
    std::fprintf(to, "%s: ", programName);
    if (options.badKind == badInvalid) {
        std::fprintf(to, "invalid option -- '%c'\n", options.badLetter);
    } else if (options.badKind == badUnrecognized) {
        std::fprintf(to, "unrecognized option '%s'\n", options.badOption);
    } else if (options.badKind == badAmbiguous) {
        std::fprintf(to, "option '%s' is ambiguous; possibilities:", options.badOption);
        const char* name = options.badOption + 2;
        const std::size_t length = std::strcspn(name, "=");
        // Picks names by the same prefix rule as longMatches, so that the list agrees with the
        // count that made the option ambiguous.
        for (const option* at = longOptions; at->name != nullptr; ++at) {
            if (std::strncmp(at->name, name, length) == 0) {
                std::fprintf(to, " '--%s'", at->name);
            }
        }
        std::fputc('\n', to);
    } else if (options.badKind == badArgument) {
        // badName comes from the table and has no dashes, so the format adds them; badOption above
        // already carries its own.
        std::fprintf(to, "option '--%s' doesn't allow an argument\n", options.badName);
    } else {
        // The remaining kind, badConflict, needs no field, as both options are fixed. A new kind
        // needs its own branch before this one, or it would get this message.
        std::fputs(
            "options '--blanks' and '--any-whitespace' are incompatible: "
            "each chooses the bytes that separate words\n",
            to);
    }
    printUsageHint(to);
}

void printUsageHint(std::FILE* to)
{
    std::fprintf(to, "Try '%s --help' for more information.\n", programName);
}

// Printed with fputs, so a % in the text would need no doubling. The program's name is written out
// here and not taken from programName, so a change of name has to be made in both places.
void printUsage(std::FILE* to)
{
    std::fputs(
        "Usage: collapse-spaces [OPTION]... [FILE]...\n"
        "Collapses every run of spaces in each line of the FILEs to one space and\n"
        "removes the spaces at the start and end of each line. Only the space byte\n"
        "separates words, unless -b or -a says otherwise; tabs, NULs and every other\n"
        "byte belong to words. A line ends at LF, and a CR right before it stays\n"
        "with it.\n"
        "\n"
        "The FILEs are read in order as one stream and the result goes to standard\n"
        "output. With no FILE, or where FILE is -, standard input is read. A FILE\n"
        "that is also standard output is refused.\n"
        "\n"
        "Options:\n"
        "  -w, --whole            collapse the input as one text: LF and CR are word\n"
        "                         bytes\n"
        "  -b, --blanks           tabs separate words too: a run of spaces and tabs\n"
        "                         becomes one space; per line, or with --whole\n"
        "  -a, --any-whitespace   every ASCII whitespace byte separates words (space,\n"
        "                         tab, LF, VT, FF, CR): the input becomes one line of\n"
        "                         words with no final LF (implies --whole)\n"
        "  -i[SUFFIX], --in-place[=SUFFIX]\n"
        "                         rewrite each FILE with its own collapsed text\n"
        "                         instead; nothing goes to standard output; with a\n"
        "                         SUFFIX, keep the original as FILE+SUFFIX (where\n"
        "                         SUFFIX holds a *, as SUFFIX with each * the FILE's\n"
        "                         name, in the FILE's directory: -i'bak/*')\n"
        "      --follow-symlinks  with -i, edit the file that a symbolic link names\n"
        "                         and leave the link as it is\n"
        "  -h, --help             print this help and exit\n"
        "      --version          print the version and exit\n"
        "\n"
        "As in sed, -i takes the rest of its argument as the SUFFIX: -iw keeps the\n"
        "original as FILEw; write -wi or -i -w for both options. A long option may\n"
        "be cut short where it stays unambiguous (--wh). -b and -a exclude each\n"
        "other. Beware: with -i, -a leaves each FILE one line, its line ends gone.\n"
        "\n"
        "In place, the text goes to a new file in the FILE's directory, which is\n"
        "flushed to disk and then renamed over the FILE; it takes the FILE's\n"
        "owner and group where that is allowed, its permission bits, ACL and\n"
        "extended attributes. A backup is made just before the rename. What\n"
        "others append to the FILE meanwhile is collapsed too; a FILE rewritten or\n"
        "renamed over meanwhile is left as it was, with exit status 1. On a\n"
        "failure before the rename, or a signal that ends the program, the FILE\n"
        "stays as it was and the new file is removed; after it, the message names\n"
        "where the old file is kept. Without --follow-symlinks, a symbolic link is\n"
        "replaced by a regular file with the collapsed text of its target, which\n"
        "stays as it was; a FILE with other hard links gets a new file of its\n"
        "own, and the other names keep the old text.\n"
        "\n"
        "A second run over the output with the same options changes nothing, with\n"
        "one exception per line: a CR followed by separators and then LF, where the\n"
        "CR is a word byte. \"a \\r \\n\" gives \"a \\r\\n\", where the CR now ends the\n"
        "line, and a second run gives \"a\\r\\n\".\n"
        "\n"
        "Exit status:\n"
        "  0  if all went well,\n"
        "  1  if a FILE was refused or could not be read or rewritten, or the\n"
        "     output could not be written,\n"
        "  2  for a bad option, -b with -a, or -i without a FILE.\n",
        to);
}

void printVersion(std::FILE* to)
{
    // COLLAPSE_SPACES_VERSION has to be a string, not a bare number, to suit the %s.
    std::fprintf(to, "%s %s\n", programName, COLLAPSE_SPACES_VERSION);
}
