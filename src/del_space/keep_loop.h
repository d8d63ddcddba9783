#ifndef DELSPACE_KEEP_LOOP_H
#define DELSPACE_KEEP_LOOP_H

#include <cstddef>

// The byte-at-a-time step of the whole-text rule, for targets and builds
// without SIMD. A byte is kept unless it is a
// space that follows a space; prevSpace says whether str[i - 1] was one (true
// at the start, which drops the leading run). Moves the kept bytes of str[i..]
// down to str[j..] (j <= i) and returns the new write position.
inline std::size_t keepLoop(char* str, std::size_t i, std::size_t j, bool prevSpace)
{
    for (; str[i] != '\0'; ++i) {
        const char c = str[i];
        if (c != ' ' || !prevSpace) {
            str[j++] = c;
        }
        prevSpace = c == ' ';
    }
    return j;
}

// keepLoop up to n instead of a terminator: NUL is a byte like any other.
inline std::size_t keepSized(char* data, std::size_t i, std::size_t n, std::size_t j,
                             bool prevSpace)
{
    for (; i < n; ++i) {
        const char c = data[i];
        if (c != ' ' || !prevSpace) {
            data[j++] = c;
        }
        prevSpace = c == ' ';
    }
    return j;
}

// size less the run of spaces that data[0, size) ends with.
inline std::size_t trimSpaces(const char* data, std::size_t size)
{
    while (size > 0 && data[size - 1] == ' ') {
        --size;
    }
    return size;
}

// delSpaceBuffer's rule a byte at a time: the trailing run cut first.
inline std::size_t collapseBytes(char* data, std::size_t size)
{
    return keepSized(data, 0, trimSpaces(data, size), 0, true);
}

// The one space a trailing run leaves behind the last word goes. Without a
// branch on it: whether a text ends in a space is a coin toss.
inline void terminateAt(char* str, std::size_t j)
{
    if (j > 0) {
        j -= static_cast<std::size_t>(str[j - 1] == ' ');
    }
    str[j] = '\0';
}

#endif
