#ifndef DELSPACE_FILTER_OPTIONS_H
#define DELSPACE_FILTER_OPTIONS_H

#include <cstdio>

// What the command line asks for.
enum FilterAction { filterRun, filterHelp, filterVersion, filterBadOption };

// Why an option was refused.
enum BadOption { badUnknown, badAmbiguous, badArgument };

struct FilterOptions {
    FilterAction action;
    bool whole;             // -w, --whole: the stream is one text
    bool inPlace;           // -i, --in-place: each FILE is rewritten
    const char* backupSuffix;  // -iSUFFIX, --in-place=SUFFIX: keep FILE+SUFFIX; or null
    bool followSymlinks;    // --follow-symlinks: edit a link's target, keep the link
    int separators;         // 0, DELSPACE_BLANKS or DELSPACE_WHITESPACE
    int fileCount;          // the file operands, moved to argv[1, 1 + fileCount)
    const char* badOption;  // for filterBadOption: the argument as given
    char badLetter;         // and the letter within it, for a short option
    BadOption badKind;
};

// Reads the options wherever they stand before "--", moving the file operands
// to the front of argv in their order; "-" is a file (standard input). Short
// options may share one argument ("-wi"); a long one may be cut to any prefix
// that names one option alone ("--wh"). The first of --help, --version or a
// bad option decides the action. The same on every platform: no getopt.
FilterOptions parseOptions(int argc, char** argv);

// "unknown option '--x'" and the like, for standard error.
void printBadOption(std::FILE* to, const FilterOptions& options);

// The one line after a usage error that points to --help.
void printUsageHint(std::FILE* to);

void printUsage(std::FILE* to);
void printVersion(std::FILE* to);

#endif
