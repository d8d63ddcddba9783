#include "del_space/del_space.h"
#include "filter/block_reader.h"
#include "filter/collapse_input.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"
#include "filter/filter_options.h"
#include "filter/in_place.h"
#include "filter/messages.h"

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Tests build the program with tiny reads to reach every split of the stream.
// 1 MiB reads measured fastest from the page cache (tools/filter_speed on
// Zen 4, AMD EPYC family 25 model 17): 256 KiB, 512 KiB and 4 MiB were a few
// percent slower, and posix_fadvise or mmap gained nothing (a private
// mapping costs a page copy on the first write to each page).
#ifndef COLLAPSE_SPACES_READ_SIZE
#define COLLAPSE_SPACES_READ_SIZE 1048576  // 1 MiB
#endif

namespace {

const int standardInput = 0;
const int standardOutput = 1;
const char* const standardInputName = "-";

// A block is one read; the test builds' tiny reads are gathered 64 to a
// block, so that the threads hand over many at a time.
const std::size_t readSize = COLLAPSE_SPACES_READ_SIZE;
const std::size_t blockSize = readSize < 4096 ? 64 * readSize : readSize;

// The only buffers, one read into while the other is collapsed (-i uses the
// first alone): each the room for the held-back bytes, then a block. A block
// lands on a cache line's start: the kernel's copy out of the page cache
// (rep movsb; tools/filter_speed on Zen 4, AMD EPYC family 25 model 17) runs
// four times slower into 1 to 63 bytes past a page's start, where a
// buffer's place in memory might otherwise put it.
const std::size_t frontRoom = 64;
static_assert(frontRoom >= DELSPACE_STREAM_HOLD, "room for the held-back bytes");
static_assert(blockSize % 64 == 0, "each block on a cache line's start");
alignas(64) char buffers[2][frontRoom + blockSize];
char* const blocks[2] = {buffers[0] + frontRoom, buffers[1] + frontRoom};

// A reader that has gone away (| head) needs no message: on POSIX SIGPIPE has
// already ended the program, unless it was ignored; then, and on Windows,
// EPIPE ends it as quietly.
int writeFailed()
{
    if (errno != EPIPE) {
        reportError("write error", errno);
    }
    return 1;
}

int printed(void (*print)(std::FILE*))
{
    print(stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return writeFailed();
    }
    return 0;
}

// The file that an operand of -i edits, to edit each one once: the name
// itself, or with --follow-symlinks its links' target.
bool editedFile(const char* name, const FilterOptions& options, FileId* id)
{
    std::string file = name;
    return (!options.followSymlinks || resolveLinks(name, &file) == 0) &&
           nameIdOf(file.c_str(), id) == 0;
}

// Each FILE on its own, rewritten, and a FILE given twice once (its second
// pass would back up the first one's result over the original's backup); a
// failure does not stop the others. A name of standard input is refused as
// "-" is: its link would be replaced by a regular file.
int editEach(char** names, int count, const FilterOptions& options)
{
    // Each file as it was before any edit, which gives it a new identity.
    std::vector<FileId> ids(static_cast<std::size_t>(count));
    std::vector<bool> known(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        known[i] = editedFile(names[i], options, &ids[i]);
    }
    int status = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        bool again = false;
        for (std::size_t j = 0; j < i && known[i] && !again; ++j) {
            again = known[j] && ids[j] == ids[i];
        }
        if (again) {
            continue;
        }
        if (std::strcmp(names[i], standardInputName) == 0 || namesDescriptor(names[i])) {
            reportFile(names[i], "standard input cannot be edited in place");
            status = 1;
        } else if (collapseInPlace(names[i], options, blocks[0], readSize) != 0) {
            status = 1;
        }
    }
    return status;
}

// The FILEs as one stream to standard output.
int filterAll(char** names, int count, const FilterOptions& options)
{
    delSpaceStream stream;
    if (delSpaceStreamInitWith(&stream, streamFlags(options)) != 0) {
        report("the library refused the options' stream");
        return 1;
    }
    const int fileCount = count > 0 ? count : 1;
    int status = 0;
    for (int i = 0; i < fileCount; ++i) {
        const char* name = count > 0 ? names[i] : standardInputName;
        const bool isStandardInput = std::strcmp(name, standardInputName) == 0;
        const int fd = isStandardInput ? standardInput : openInput(name);
        if (fd < 0) {
            reportFileError(name, errno);
            status = 1;
            continue;
        }
        // Written to while read, a file would grow without end (f >> f).
        if (isSameFile(fd, standardOutput)) {
            if (!isStandardInput) {
                closeInput(fd);
            }
            reportFile(name, "input file is output file");
            status = 1;
            continue;
        }
        CollapseResult result = collapseDone;
        {
            BlockReader reader(fd, blocks, blockSize, readSize);
            result = collapseBlocks(&stream, reader, readSize, standardOutput);
        }
        const int error = errno;
        // Not closed: the reader, let go, may still be reading it.
        if (result == collapseWriteFailed) {
            errno = error;
            return writeFailed();
        }
        if (!isStandardInput) {
            closeInput(fd);
        }
        if (result == collapseReadFailed) {
            reportFileError(name, error);
            status = 1;
        }
    }
    char held[DELSPACE_STREAM_HOLD];
    if (writeAll(standardOutput, held, delSpaceStreamEnd(&stream, held)) != 0) {
        return writeFailed();
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    openClosedStandardDescriptors();  // first: even setlocale opens files
    std::setlocale(LC_ALL, "");       // names in messages are quoted for its encoding
    const FilterOptions options = parseOptions(argc, argv);
    if (options.action == filterHelp) {
        return printed(printUsage);
    }
    if (options.action == filterVersion) {
        return printed(printVersion);
    }
    if (options.action == filterBadOption) {
        printBadOption(stderr, options);
        return 2;
    }
    setBinaryMode();
    if (options.inPlace) {
        if (options.fileCount == 0) {
            report("--in-place needs a FILE");
            printUsageHint(stderr);
            return 2;
        }
        return editEach(argv + 1, options.fileCount, options);
    }
    return filterAll(argv + 1, options.fileCount, options);
}
