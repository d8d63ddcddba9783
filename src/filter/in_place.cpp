#include "filter/in_place.h"

#include "del_space/del_space.h"
#include "filter/collapse_input.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"
#include "filter/messages.h"

#include <cerrno>
#include <cstddef>
#include <string>

namespace {

// errno's value, never 0: a failure must not pass for success.
int failure()
{
    return errno != 0 ? errno : EIO;
}

// Collapses input into the new file and makes it ready to take the
// original's place; returns 0, or errno's value of the failure.
int writeCollapsed(int input, int output, bool whole, char* buffer, std::size_t capacity)
{
    delSpaceStream stream;
    delSpaceStreamInit(&stream, whole ? DELSPACE_WHOLE : DELSPACE_PER_LINE);
    if (collapseInput(&stream, input, buffer, capacity, output) != collapseDone) {
        return failure();
    }
    char held[DELSPACE_STREAM_HOLD];
    if (writeAll(output, held, delSpaceStreamEnd(&stream, held)) != 0 ||
        copyOwnerAndMode(input, output) != 0 || flushToDisk(output) != 0) {
        return failure();
    }
    return 0;
}

}  // namespace

int collapseInPlace(const char* name, const FilterOptions& options, char* buffer,
                    std::size_t capacity)
{
    const bool whole = options.whole;
    const int input = openToEdit(name);
    if (input < 0) {
        reportFileError(name, errno);
        return 1;
    }
    if (!isRegularFile(input)) {
        closeInput(input);
        reportFile(name, "not a regular file");
        return 1;
    }
    std::string temporary;
    const int output = createBeside(name, &temporary);
    if (output < 0) {
        const int error = errno;
        closeInput(input);
        reportFileError(name, error);
        return 1;
    }
    int error = writeCollapsed(input, output, whole, buffer, capacity);
    if (closeOutput(output) != 0 && error == 0) {
        error = failure();
    }
    closeInput(input);  // before the rename: Windows replaces no open file
    if (error == 0 && replaceFile(temporary.c_str(), name) != 0) {
        error = failure();
    }
    if (error != 0) {
        removeFile(temporary.c_str());
        reportFileError(name, error);
        return 1;
    }
    return 0;
}
