#include "del_space/del_space.h"

#include <cstdlib>
#include <cstring>

namespace {

// The tokenizer with its position kept in *position, in this call's frame, not
// inside the C library: a strtok sequence of the caller's, or another thread's
// call, is left undisturbed. Windows names it strtok_s (MSVC and MinGW-w64).
char* nextWord(char* from, char** position)
{
#ifdef _WIN32
    return strtok_s(from, " ", position);
#else
    return strtok_r(from, " ", position);
#endif
}

}  // namespace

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
    char* position = nullptr;
    for (char* token = nextWord(copy, &position); token != nullptr;
         token = nextWord(nullptr, &position)) {
        if (tail != str) {
            std::strcat(tail, " ");
            ++tail;
        }
        std::strcat(tail, token);
        tail += std::strlen(tail);
    }
    std::free(copy);
}
