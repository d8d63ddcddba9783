#ifndef DELSPACE_TESTS_STRETCHES_H
#define DELSPACE_TESTS_STRETCHES_H

// Text built from stretches: varied word bytes, runs of spaces, runs of one
// other byte. The word bytes differ from their neighbours and cycle through
// letters, digits, punctuation, tabs, line ends and high bytes with a prime
// period, so a byte copied to the wrong place, or a stretch moved by any
// power of two, changes the text.

#include <cstddef>
#include <string>

struct Stretch {
    char kind;  // 'w': varied word bytes; any other byte: that byte repeated
    std::size_t length;
};

// The word byte at position k of a text; NUL too if nul is set.
inline char wordByte(std::size_t k, bool nul)
{
    constexpr std::size_t period = 251;  // prime, and less than the 254 bytes to choose from
    const auto b = static_cast<unsigned>((k * 97 + 11) % period) + (nul ? 0U : 1U);
    return static_cast<char>(b >= ' ' ? b + 1 : b);  // skip the space
}

inline void appendStretch(std::string& text, Stretch s, bool nul)
{
    if (s.kind != 'w') {
        text.append(s.length, s.kind);
        return;
    }
    for (std::size_t k = 0; k < s.length; ++k) {
        text += wordByte(text.size(), nul);
    }
}

#endif
