#include "del_space/del_space.h"

#include <cstdlib>
#include <cstring>

void delSpace0(char* str)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(str) + 1));
    if (copy == nullptr) {
        delSpace2(str);  // needs no memory and keeps the same contract
        return;
    }
    std::strcpy(copy, str);  // the tokenizer writes its NULs here, not into str

    str[0] = '\0';
    // strcat onto the output's end: appending to str itself would rescan
    // everything joined so far on every word, quadratic in the length.
    char* tail = str;
    for (char* token = std::strtok(copy, " "); token != nullptr;
         token = std::strtok(nullptr, " ")) {
        if (tail != str) {
            std::strcat(tail, " ");
            ++tail;
        }
        std::strcat(tail, token);
        tail += std::strlen(tail);
    }
    std::free(copy);
}
