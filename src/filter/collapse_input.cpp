#include "filter/collapse_input.h"

#include "filter/filter_io.h"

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
            hash->add(buffer, size);
        }
        const char* final = delSpaceStreamChunk(stream, buffer, &size);
        if (writeAll(out, final, size) != 0) {
            return collapseWriteFailed;
        }
    }
}
