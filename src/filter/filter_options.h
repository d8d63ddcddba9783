#ifndef DELSPACE_FILTER_OPTIONS_H
#define DELSPACE_FILTER_OPTIONS_H

#include <cstdio>

// What the command line asks for.
enum FilterAction { filterRun, filterHelp, filterVersion, filterBadOption };

// Why the command line was refused, in getopt's terms.
enum BadOption { badInvalid, badUnrecognized, badAmbiguous, badArgument, badConflict };

struct FilterOptions {
    FilterAction action;
    bool whole;                // -w, --whole (or -a): the stream is one text
    bool inPlace;              // -i, --in-place: each FILE is rewritten
    const char* backupSuffix;  // -iSUFFIX, --in-place=SUFFIX: keep FILE+SUFFIX; or null
    bool followSymlinks;       // --follow-symlinks: edit a link's target, keep the link
    int separators;            // 0, DELSPACE_BLANKS (-b) or DELSPACE_WHITESPACE (-a)
    int fileCount;             // the file operands, moved to argv[1, 1 + fileCount)
    const char* badOption;     // for filterBadOption: the argument as given,
    char badLetter;            // the short option's letter,
    const char* badName;       // or the long option's full name
    BadOption badKind;
};

// Reads the options through getopt_long, wherever they stand before "--",
// and moves the file operands to the front of argv in their order; "-" is a
// file (standard input). Short options may share one argument ("-wb"), but
// -i takes the rest of its argument as the backup's suffix, as in sed
// ("-iw" is the suffix "w"); a long option may be cut to any prefix that
// names one option alone ("--wh"). The first of --help, --version or a bad
// option decides the action; -b with -a is refused after them.
FilterOptions parseOptions(int argc, char** argv);

// The flags for delSpaceStreamInitWith that the options ask for: the mode
// ORed with the class, which the library never refuses here, as -a implies
// --whole.
int streamFlags(const FilterOptions& options);

// getopt's message for the bad option, then the hint, for standard error.
// The same words on every platform, whatever the C library's getopt says.
void printBadOption(std::FILE* to, const FilterOptions& options);

// The one line after a usage error that points to --help.
void printUsageHint(std::FILE* to);

void printUsage(std::FILE* to);
void printVersion(std::FILE* to);

#endif
