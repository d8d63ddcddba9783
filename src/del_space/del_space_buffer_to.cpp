#include "del_space/del_space.h"
#include "del_space/separator_class.h"

#include <cstddef>
#include <cstring>

namespace {

// A piece small enough to stay in the first-level cache between its copy in,
// its collapse and its copy out.
constexpr std::size_t pieceSize = 4096;

}  // namespace

// A stream of pieces on the stack: its output is final when it is copied
// out, so out gets the result's bytes and no other. The whole mode holds
// nothing back at the end.
std::size_t delSpaceBufferWithTo(const char* data, std::size_t size, int separators, char* out)
{
    if (out == data) {
        return delSpaceBufferWith(out, size, separators);
    }
    delSpaceStream stream;
    if (!delspace::isSeparatorClass(separators) ||
        delSpaceStreamInitWith(&stream, separators) != 0) {
        if (size != 0) {
            std::memcpy(out, data, size);
        }
        return size;
    }
    char room[DELSPACE_STREAM_HOLD + pieceSize];
    char* const piece = room + DELSPACE_STREAM_HOLD;
    std::size_t length = 0;
    for (std::size_t read = 0; read < size; read += pieceSize) {
        std::size_t n = size - read < pieceSize ? size - read : pieceSize;
        std::memcpy(piece, data + read, n);
        const char* const kept = delSpaceStreamChunk(&stream, piece, &n);
        std::memcpy(out + length, kept, n);
        length += n;
    }
    return length;
}

std::size_t delSpaceBufferTo(const char* data, std::size_t size, char* out)
{
    return delSpaceBufferWithTo(data, size, DELSPACE_SPACES, out);
}
