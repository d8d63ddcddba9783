/*
 * Runs a descriptor's bytes through a delSpaceStream and writes out what each chunk yields,
 * reading either on this thread or through a BlockReader. Both loops stop at the first failure,
 * and the result tells a failed read from a failed write.
 */
#include "filter/collapse_input.h"

#include "filter/filter_io.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

CollapseResult collapseInput(delSpaceStream* stream, int fd, char* buffer, std::size_t capacity,
                             int out, ContentHash* hash)
{
    for (;;) {
        const std::ptrdiff_t got = readSome(fd, buffer, capacity);
        if (got < 0) {
            return collapseReadFailed;
        }
        if (got == 0) {
            return collapseDone;
        }
        auto size = static_cast<std::size_t>(got);
        if (hash != nullptr) {
            // Before the chunk call, so that the hash covers the input as it was read.
            hash->add(buffer, size);
        }
        const char* final = delSpaceStreamChunk(stream, buffer, &size);
        if (writeAll(out, final, size) != 0) {
            return collapseWriteFailed;
        }
    }
}

CollapseResult collapseBlocks(delSpaceStream* stream, BlockReader& reader, std::size_t pieceSize,
                              int out)
{
    for (;;) {
        const Block block = reader.next();
        // A piece's held-back bytes go where the piece before it lay, which
        // is written by then.
        for (std::size_t at = 0; at < block.size; at += pieceSize) {
            // With pieceSize 100, a block of 250 goes as 100, 100 and 50.
            std::size_t size = std::min(pieceSize, block.size - at);
            const char* final = delSpaceStreamChunk(stream, block.data + at, &size);
            if (writeAll(out, final, size) != 0) {
                return collapseWriteFailed;
            }
        }
        if (block.last) {
            // errno is per thread, so the block carries the reader's value over; bytes read before
            // the failure are already written.
            errno = block.error;
            return block.error != 0 ? collapseReadFailed : collapseDone;
        }
    }
}
