#ifndef DELSPACE_TESTS_COLLAPSE_MODEL_H
#define DELSPACE_TESTS_COLLAPSE_MODEL_H

// The contract written as plainly as it reads, for the tests and the fuzzer
// to compare the routines with; it shares no code with them.

#include "del_space/del_space.h"

#include <cstddef>
#include <string>

// The bytes that separate words under each class of the library.
inline const char* separatorBytes(int separators)
{
    return separators == DELSPACE_BLANKS       ? " \t"
           : separators == DELSPACE_WHITESPACE ? " \t\n\v\f\r"
                                               : " ";
}

// Split on the separators (0x20 alone by default), drop the empty pieces,
// join with one space.
inline std::string collapseModel(const std::string& text, const char* separators = " ")
{
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result += ' ';
            }
            result.append(text, start, end - start);
        }
        start = end + 1;
    }
    return result;
}

// Each line on its own: a line ends at LF, and the LF, with a CR right before
// it, is kept as its end and is no word byte; the rest of the line is
// collapsed. A last line without LF is collapsed whole, a CR at its end too.
inline std::string collapseLinesModel(const std::string& text, const char* separators = " ")
{
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            result += collapseModel(text.substr(start), separators);
            break;
        }
        const bool cr = lf > start && text[lf - 1] == '\r';
        const std::size_t contentEnd = cr ? lf - 1 : lf;
        result += collapseModel(text.substr(start, contentEnd - start), separators);
        result += cr ? "\r\n" : "\n";
        start = lf + 1;
    }
    return result;
}

// The model of a stream started with delSpaceStreamInitWith(flags).
inline std::string collapseStreamModel(const std::string& text, int flags)
{
    const char* const separators = separatorBytes(flags & ~DELSPACE_PER_LINE);
    return (flags & DELSPACE_PER_LINE) != 0 ? collapseLinesModel(text, separators)
                                            : collapseModel(text, separators);
}

#endif
