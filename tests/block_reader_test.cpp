// The hand-over between the filter's reader thread and its caller, which
// ThreadSanitizer watches: the blocks, put back together, are the input,
// whatever the pieces a pipe brings; a failure comes last, after the bytes.
#include "filter/block_reader.h"
#include "filter/filter_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe()
{
    int fds[2] = {-1, -1};
#ifdef _WIN32
    EXPECT_EQ(_pipe(fds, 1 << 16, _O_BINARY), 0);
#else
    EXPECT_EQ(pipe(fds), 0);
#endif
    return Pipe{fds[0], fds[1]};
}

std::string textOf(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('a' + i % 23);
    }
    return text;
}

// Every block until the last, each checked against the buffers and the
// block's capacity.
std::string readAll(BlockReader& reader, char* const (&buffers)[2], std::size_t capacity,
                    Block* last)
{
    std::string got;
    for (;;) {
        const Block block = reader.next();
        EXPECT_TRUE(block.data == buffers[0] || block.data == buffers[1]);
        EXPECT_LE(block.size, capacity);
        got.append(block.data, block.size);
        if (block.last) {
            *last = block;
            return got;
        }
    }
}

}  // namespace

TEST(BlockReader, BlocksPutBackTogetherAreThePipesInput)
{
    struct Case {
        std::size_t size;      // of the input
        std::size_t piece;     // the writer's writes
        std::size_t capacity;  // of a block
        std::size_t readSize;
    };
    const Case cases[] = {
        {0, 1, 64, 1},
        {1, 1, 64, 1},
        {5000, 1, 64, 1},
        {5000, 7, 448, 7},
        {5000, 13, 448, 7},
        {100000, 4099, 4096, 4096},
        {300000, 65536, 65536, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, by " << c.piece << ", blocks of "
                                        << c.capacity << ", reads of " << c.readSize);
        const std::string text = textOf(c.size);
        const Pipe pipe = makePipe();
        std::thread writer([&] {
            for (std::size_t at = 0; at < text.size(); at += c.piece) {
                writeAll(pipe.write, text.data() + at, std::min(c.piece, text.size() - at));
            }
            closeInput(pipe.write);
        });
        std::vector<char> memory(2 * c.capacity);
        char* const buffers[2] = {memory.data(), memory.data() + c.capacity};
        Block last;
        {
            BlockReader reader(pipe.read, buffers, c.capacity, c.readSize);
            EXPECT_EQ(readAll(reader, buffers, c.capacity, &last), text);
            const Block after = reader.next();
            EXPECT_TRUE(after.last);
            EXPECT_EQ(after.size, 0U);
        }
        EXPECT_EQ(last.error, 0);
        writer.join();
        closeInput(pipe.read);
    }
}

TEST(BlockReader, AFailureEndsTheBlocks)
{
    char first[64];
    char second[64];
    char* const buffers[2] = {first, second};
    BlockReader reader(-1, buffers, sizeof first, sizeof first);
    const Block block = reader.next();
    EXPECT_EQ(block.size, 0U);
    EXPECT_TRUE(block.last);
    EXPECT_EQ(block.error, EBADF);
}

// A caller that stops early (its output closed) is not held by a reader
// that waits in a read on a pipe nobody writes to: the thread is let go.
TEST(BlockReader, LeftBeforeTheEndWhileTheReaderWaits)
{
    const Pipe pipe = makePipe();
    char first[64];
    char second[64];
    char* const buffers[2] = {first, second};
    {
        BlockReader reader(pipe.read, buffers, sizeof first, sizeof first);
        writeAll(pipe.write, "ab", 2);
        const Block block = reader.next();
        EXPECT_EQ(std::string(block.data, block.size), "ab");
    }
    // The reader, let go, sees the end and ends; its descriptor stays open.
    closeInput(pipe.write);
}
