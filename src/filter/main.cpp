#include "del_space/del_space.h"
#include "filter/collapse_input.h"
#include "filter/filter_io.h"
#include "filter/filter_options.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Tests build the program with tiny reads to reach every split of the stream.
// 1 MiB reads measured fastest from the page cache: 256 KiB, 512 KiB and
// 4 MiB were slower, and posix_fadvise or mmap gained nothing (a private
// mapping costs a page copy on the first write to each page).
#ifndef COLLAPSE_SPACES_READ_SIZE
#define COLLAPSE_SPACES_READ_SIZE 1048576  // 1 MiB
#endif

namespace {

const int standardInput = 0;
const int standardOutput = 1;

// The only buffer: the room for the held-back bytes, then one read. A read
// lands on a cache line's start: the kernel copies out of the page cache four
// times slower into a few bytes past one (AMD Zen 4, rep movsb).
const std::size_t frontRoom = 64;
static_assert(frontRoom >= DELSPACE_STREAM_HOLD, "room for the held-back bytes");
alignas(64) char buffer[frontRoom + COLLAPSE_SPACES_READ_SIZE];

// A reader that has gone away (| head) needs no message: on POSIX SIGPIPE has
// already ended the program, unless it was ignored; then, and on Windows,
// EPIPE ends it as quietly.
int writeFailed()
{
    if (errno != EPIPE) {
        std::fprintf(stderr, "collapse-spaces: write error: %s\n", std::strerror(errno));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const FilterOptions options = parseOptions(argc, argv);
    if (options.action == filterHelp) {
        printUsage(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.action == filterVersion) {
        printVersion(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.action == filterBadOption) {
        std::fprintf(stderr,
                     "collapse-spaces: unknown option '%s'\n"
                     "Usage: collapse-spaces [--whole] [FILE]...  (--help for more)\n",
                     options.badOption);
        return 2;
    }

    setBinaryMode();
    delSpaceStream stream;
    delSpaceStreamInit(&stream, options.whole ? 0 : 1);
    char* const piece = buffer + frontRoom;
    const char* const standardInputName = "-";
    const int fileCount = options.fileCount > 0 ? options.fileCount : 1;
    int status = 0;
    for (int i = 0; i < fileCount; ++i) {
        const char* name = options.fileCount > 0 ? argv[1 + i] : standardInputName;
        const bool isStandardInput = std::strcmp(name, standardInputName) == 0;
        const int fd = isStandardInput ? standardInput : openInput(name);
        if (fd < 0) {
            std::fprintf(stderr, "collapse-spaces: %s: %s\n", name, std::strerror(errno));
            status = 1;
            continue;
        }
        const CollapseResult result =
            collapseInput(&stream, fd, piece, COLLAPSE_SPACES_READ_SIZE, standardOutput);
        const int error = errno;
        if (!isStandardInput) {
            closeInput(fd);
        }
        if (result == collapseWriteFailed) {
            errno = error;
            return writeFailed();
        }
        if (result == collapseReadFailed) {
            std::fprintf(stderr, "collapse-spaces: %s: %s\n", name, std::strerror(error));
            status = 1;
        }
    }
    char held[DELSPACE_STREAM_HOLD];
    if (writeAll(standardOutput, held, delSpaceStreamEnd(&stream, held)) != 0) {
        return writeFailed();
    }
    return status;
}
