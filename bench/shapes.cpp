/*
 * Builds benchmark texts from letters and gaps, with size as the total length to reach, not an
 * amount to add. Fills that append whole words can run past it. Randomness comes only from the
 * caller's generator, so an extra draw changes the text that follows.
 */
#include "shapes.h"

namespace {

char letter(std::mt19937& rng)
{
    return static_cast<char>('a' + rng() % 26);
}

}  // namespace

void fillProse(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        for (std::size_t k = 1 + rng() % 9; k > 0; --k) {
            text += letter(rng);
        }
        text.append(rng() % 100 < 85 ? 1 : 2 + rng() % 4, ' ');
    }
}

void fillColumns(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        const std::size_t length = 1 + rng() % 15;
        for (std::size_t k = 0; k < length; ++k) {
            text += letter(rng);
        }
        // The length is at most 15, so at least one space always follows: 3 letters get 13.
        text.append(16 - length, ' ');
    }
}

void fillRandom(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        text += rng() % 2 == 0 ? ' ' : letter(rng);
    }
}

void fillNoSpaces(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        text += letter(rng);
    }
}

void fillSpaces(std::string& text, std::size_t size, std::mt19937& /*rng*/)
{
    text.assign(size, ' ');
}

void fillLines(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        const std::size_t end = text.size() + 20 + rng() % 101;
        if (rng() % 2 == 0) {
            fillProse(text, end, rng);
        } else {
            text.append(rng() % 4, ' ');
            fillColumns(text, end, rng);
        }
        // The fill has reached end or passed it, so this only cuts, perhaps inside a word: 57
        // bytes become 50 when end is 50.
        text.resize(end);
        text += rng() % 2 == 0 ? "\n" : "\r\n";
    }
}

void fillGaps(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        for (std::size_t k = 1 + rng() % 9; k > 0; --k) {
            text += letter(rng);
        }
        // The gap's length is drawn once, then each byte separately, so one gap can mix both.
        for (std::size_t k = rng() % 100 < 85 ? 1 : 2 + rng() % 4; k > 0; --k) {
            text += rng() % 3 == 0 ? '\t' : ' ';
        }
    }
}
