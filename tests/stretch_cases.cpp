#include "stretch_cases.h"

#include "collapse_model.h"
#include "stretches.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

// Lengths beside every vector, block, span and chunk size that a SIMD
// routine may use; the long ones cross one or two 4 KiB pieces.
constexpr std::size_t shortLengths[] = {1,  2,   15,  16,  17,  31,  32,  33,  63,  64,
                                        65, 127, 128, 129, 255, 256, 257, 511, 512, 513};
constexpr std::size_t longLengths[] = {4095, 4096, 4097, 8191, 8192, 8193};

struct Builder {
    bool nul;
    std::vector<Case> cases;
};

// One case: shift leading spaces, then the stretches.
void add(Builder& b, std::size_t shift, std::initializer_list<Stretch> stretches)
{
    std::string input(shift, ' ');
    for (const Stretch& s : stretches) {
        appendStretch(input, s, b.nul);
    }
    const std::string expected = collapseModel(input);
    b.cases.push_back({input, expected});
}

Stretch w(std::size_t length)
{
    return {'w', length};
}

Stretch s(std::size_t length)
{
    return {' ', length};
}

std::vector<Case> build(bool nul)
{
    Builder b{nul, {}};
    std::vector<std::size_t> lengths(std::begin(shortLengths), std::end(shortLengths));
    lengths.insert(lengths.end(), std::begin(longLengths), std::end(longLengths));
    for (const std::size_t n : lengths) {
        add(b, 0, {w(n)});
        add(b, 0, {s(n), w(1)});
        add(b, 0, {w(1), s(n)});
        add(b, 0, {w(1), s(n), w(1)});
        add(b, 0, {s(1), w(n), s(1)});
        add(b, 0, {s(n), w(n), s(1), w(1), s(n)});
    }
    // A run of one length after a word of another, at every shift: the
    // stretches end and begin at every offset from a boundary. Then a word,
    // a single space and a word behind a leading run.
    for (std::size_t shift = 0; shift < 4; ++shift) {
        for (const std::size_t a : shortLengths) {
            for (const std::size_t c : shortLengths) {
                add(b, shift, {w(a), s(c), w(1)});
                add(b, shift, {s(a), w(c), s(1), w(1)});
            }
        }
    }
    // Long words and runs across the 4 KiB pieces, a long word or run beside
    // short ones.
    std::size_t shift = 0;
    for (const std::size_t a : longLengths) {
        for (const std::size_t c : {1, 2, 64, 256, 257}) {
            add(b, shift++ % 4, {w(a), s(c), w(300)});
            add(b, shift++ % 4, {s(c), w(a), s(1), w(1)});
        }
        for (const std::size_t c : {1, 64, 300}) {
            add(b, shift++ % 4, {w(c), s(a), w(c)});
        }
    }
    // A run right behind a word of every length up to past two spans, and a
    // word of every length behind a run.
    for (std::size_t n = 1; n <= 600; ++n) {
        add(b, 0, {w(n), s(2), w(10)});
        add(b, 0, {s(65), w(n), s(1), w(3)});
    }
    // Many stretches in a row, so that the state carried from each to the
    // next goes through every pairing of lengths.
    for (const std::size_t step : {1, 7, 13}) {
        std::string input;
        for (std::size_t k = 0; k < 20; ++k) {
            appendStretch(input, w(shortLengths[k]), nul);
            appendStretch(input, s(shortLengths[k * step % 20]), nul);
        }
        b.cases.push_back({input, collapseModel(input)});
    }
    return b.cases;
}

std::vector<Case> buildLines()
{
    Builder b{false, {}};
    for (const std::size_t n : {0, 1, 2, 15, 16, 17, 63, 64, 65, 255, 256, 257, 4095, 4096, 4097}) {
        add(b, 0, {w(n), s(2), {'\r', 1}, {'\n', 1}, s(n), w(3), s(n), {'\n', 1}});
        add(b, 0, {s(n), {'\r', 1}, {'\n', 1}, s(n), {'\n', 1}, s(n)});
        add(b, 0, {w(3), s(n), {'\r', 1}, w(n), s(1), {'\r', 2}, {'\n', 1}, w(2), s(n), {'\r', 1}});
        add(b, 0, {w(n), {'\n', 1}, s(1), {'\r', 1}, s(n), {'\r', 1}, {'\n', 2}, w(n), s(n)});
    }
    // Clean lines (nothing in them goes) up to and past groups of units that
    // may pass untouched, then one pair that drops a byte, or a space before
    // a lone CR, which stays, at every offset around the groups' ends; clean
    // lines after it too, as far as a group reads past its end.
    const std::string clean = "ab c\nd e f\r\ng\n\nh i\r\n";
    std::string after = "z\n";
    while (after.size() < 200) {
        after += clean;
    }
    for (const std::size_t around : {256, 512}) {
        for (std::size_t n = around - 6; n <= around + 6; ++n) {
            std::string text;
            while (text.size() < n) {
                text += clean;
            }
            text.resize(n);
            for (const char* pair : {"  ", " \n", " \r\n", "\n ", " \r"}) {
                std::string input = text;
                input += pair;
                input += after;
                b.cases.push_back({input, collapseModel(input)});
            }
        }
    }
    return b.cases;
}

}  // namespace

const std::vector<Case>& stretchCases(bool nul)
{
    if (nul) {
        static const std::vector<Case> withNul = build(true);
        return withNul;
    }
    static const std::vector<Case> withoutNul = build(false);
    return withoutNul;
}

const std::vector<Case>& lineCases()
{
    static const std::vector<Case> cases = buildLines();
    return cases;
}
