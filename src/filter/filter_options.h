#ifndef DELSPACE_FILTER_OPTIONS_H
#define DELSPACE_FILTER_OPTIONS_H

#include <cstdio>

// What the command line asks for.
enum FilterAction { filterRun, filterHelp, filterVersion, filterBadOption };

struct FilterOptions {
    FilterAction action;
    bool whole;             // --whole: the stream is one text
    int fileCount;          // the file operands, moved to argv[1, 1 + fileCount)
    const char* badOption;  // the first unknown option, for filterBadOption
};

// Reads the options wherever they stand before "--", moving the file operands
// to the front of argv in their order; "-" is a file (standard input). The
// first of --help, --version or an unknown option decides the action.
FilterOptions parseOptions(int argc, char** argv);

void printUsage(std::FILE* to);
void printVersion(std::FILE* to);

#endif
