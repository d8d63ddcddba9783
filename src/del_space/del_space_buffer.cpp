#include "del_space/del_space.h"

#include <cstddef>

std::size_t delSpaceBuffer(char* data, std::size_t size)
{
    std::size_t j = 0;      // writer, never ahead of the reader
    bool prevSpace = true;  // the start counts as a space
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != ' ' || !prevSpace) {
            data[j++] = c;
        }
        prevSpace = c == ' ';
    }
    return j > 0 && data[j - 1] == ' ' ? j - 1 : j;
}
