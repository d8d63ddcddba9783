#include "del_space/del_space.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// sscanf measures its whole input first, so scanning the rest of the string
// on every call would be quadratic. Each scan sees at most this many bytes
// from the cursor; a word is read at most 49 bytes at a time anyway.
constexpr std::size_t windowSize = 64;

void fillWindow(char (&window)[windowSize + 1], const char* p)
{
    std::strncpy(window, p, windowSize);
    window[windowSize] = '\0';
}

}  // namespace

void delSpace1(char* str)
{
    char* out = static_cast<char*>(std::malloc(std::strlen(str) + 1));
    if (out == nullptr) {
        delSpace2(str);  // needs no memory and keeps the same contract
        return;
    }
    out[0] = '\0';
    char* tail = out;  // strcat onto the end, not the start: see delSpace0

    char window[windowSize + 1];
    char word[50];
    const char* p = str;
    while (*p != '\0') {
        int n = -1;
        fillWindow(window, p);
        std::sscanf(window, "%*[ ]%n", &n);
        if (n > 0) {
            p += n;
        }

        n = -1;
        fillWindow(window, p);
        const int r = std::sscanf(window, "%49[^ ]%n", word, &n);
        if (r < 0) {
            break;
        }
        if (n > 0) {
            p += n;
        }
        if (r == 0) {
            continue;
        }
        // A word longer than 49 bytes arrives in pieces with no space between
        // them; only a piece that follows a space starts a new word.
        if (tail != out && p[-n - 1] == ' ') {
            std::strcat(tail, " ");
            ++tail;
        }
        std::strcat(tail, word);
        tail += n;
    }
    std::strcpy(str, out);
    std::free(out);
}
