// Many threads collapsing texts that sit back to back in one block, each
// rewritten over and over while its neighbours are: every form reads and
// writes its own bytes alone, which ThreadSanitizer watches, and each
// result is right.
#include "collapse_model.h"
#include "del_space/del_space.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t threadCount = 8;
constexpr int rounds = 300;

// Short texts, so that one load would reach the neighbours' bytes, and one
// of several units.
const std::size_t lengths[] = {7, 31, 33, 64, 65, 200};

// Text number k of a length: runs of spaces and tabs among words, different
// for each thread and round.
std::string textFor(std::size_t length, std::size_t k)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) {
        text += (i + k) % 3 == 0 ? "  \t " : (i + k) % 3 == 1 ? "ab" : " c";
    }
    text.resize(length);
    return text;
}

}  // namespace

TEST(Threads, CollapseNeighbouringTextsAtOnce)
{
    for (const std::size_t length : lengths) {
        SCOPED_TRACE("texts of " + std::to_string(length) + " bytes");
        const std::size_t stride = length + 1;  // room for a string's terminator
        std::vector<char> block(threadCount * stride);
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                char* const own = block.data() + t * stride;
                for (int round = 0; round < rounds; ++round) {
                    const std::string text = textFor(length, t + static_cast<std::size_t>(round));
                    std::memcpy(own, text.data(), length);
                    own[length] = '\0';
                    std::string result;
                    std::string expected;
                    switch (round % 3) {
                    case 0:
                        delSpace3(own);
                        result = own;
                        expected = collapseModel(text);
                        break;
                    case 1:
                        result.assign(own, delSpaceBuffer(own, length));
                        expected = collapseModel(text);
                        break;
                    default:
                        result.assign(own, delSpaceBufferWith(own, length, DELSPACE_BLANKS));
                        expected = collapseModel(text, " \t");
                        break;
                    }
                    if (result != expected) {
                        ++wrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(wrong.load(), 0);
    }
}
