#include "del_space/del_space.h"

#include <cstddef>

void delSpace2(char* str)
{
    std::size_t i = 0;  // reader
    std::size_t j = 0;  // writer, never ahead of the reader
    while (str[i] == ' ') {
        ++i;
    }
    while (str[i] != '\0') {
        if (str[i] == ' ') {
            str[j++] = ' ';  // one space for the whole run
            while (str[i] == ' ') {
                ++i;
            }
        }
        while (str[i] != ' ' && str[i] != '\0') {
            str[j++] = str[i++];
        }
    }
    // A trailing run left one space behind the last word. With j == 0 nothing
    // was written, and the byte before the string must not be touched.
    if (j > 0 && str[j - 1] == ' ') {
        --j;
    }
    str[j] = '\0';
}
