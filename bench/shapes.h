#ifndef DELSPACE_BENCH_SHAPES_H
#define DELSPACE_BENCH_SHAPES_H

#include <cstddef>
#include <random>
#include <string>

// The input shapes of the benchmark suite. Each fill appends to text until it
// holds at least size bytes.
struct Shape {
    const char* name;
    void (*fill)(std::string& text, std::size_t size, std::mt19937& rng);
};

// Words of 1 to 9 letters; 85% of the gaps a single space, the rest 2 to 5.
void fillProse(std::string& text, std::size_t size, std::mt19937& rng);
// Words of 1 to 15 letters, each padded with spaces to 16 bytes.
void fillColumns(std::string& text, std::size_t size, std::mt19937& rng);
// Each byte a space with probability 1/2.
void fillRandom(std::string& text, std::size_t size, std::mt19937& rng);
void fillNoSpaces(std::string& text, std::size_t size, std::mt19937& rng);
void fillSpaces(std::string& text, std::size_t size, std::mt19937& rng);
// Lines of 20 to 120 bytes, half of them prose, half padded columns after a
// few spaces, each ending in LF or CR LF.
void fillLines(std::string& text, std::size_t size, std::mt19937& rng);
// Prose whose gaps are spaces and tabs: as fillProse, each gap byte a tab
// with probability 1/3.
void fillGaps(std::string& text, std::size_t size, std::mt19937& rng);

inline const Shape shapes[] = {
    {"prose", fillProse},      {"columns", fillColumns}, {"random", fillRandom},
    {"nospace", fillNoSpaces}, {"spaces", fillSpaces},   {"lines", fillLines},
};

#endif
