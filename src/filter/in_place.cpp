#include "filter/in_place.h"

#include "del_space/del_space.h"
#include "filter/backup.h"
#include "filter/collapse_input.h"
#include "filter/file_metadata.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"
#include "filter/messages.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

void (*inPlaceStepHook)(const char* step) = nullptr;

namespace {

// errno's value, never 0: a failure must not pass for success.
int failure()
{
    return errno != 0 ? errno : EIO;
}

void reached(const char* step)
{
    if (inPlaceStepHook != nullptr) {
        inPlaceStepHook(step);
    }
}

// What the steps of one edit share.
struct Edit {
    int input;
    int output;
    delSpaceStream stream;  // as the text read so far leaves it, not ended
    std::int64_t ended;     // where that text ends in the new file; -1 before it
    FileState seen;         // the original as last found
    char* buffer;
    std::size_t capacity;
};

// Collapses the original from where reading stands to its end into the new
// file, after the text so far, and ends the text there with a copy of the
// stream, so that more can follow: the bytes that the end gave are taken
// back first. Then gives the new file the original's metadata, as a write
// may drop some, and flushes it. Returns 0, or errno's value.
int collapseRest(Edit* edit)
{
    if (edit->ended >= 0 && truncateTo(edit->output, edit->ended) != 0) {
        return failure();
    }
    if (collapseInput(&edit->stream, edit->input, edit->buffer, edit->capacity, edit->output) !=
        collapseDone) {
        return failure();
    }
    edit->ended = positionOf(edit->output);
    if (edit->ended < 0) {
        return failure();
    }
    delSpaceStream ending = edit->stream;
    char held[DELSPACE_STREAM_HOLD];
    if (writeAll(edit->output, held, delSpaceStreamEnd(&ending, held)) != 0 ||
        copyMetadata(edit->input, edit->output) != 0 || flushToDisk(edit->output) != 0) {
        return failure();
    }
    return 0;
}

enum Change { unchanged, grown, rewritten };

// How the original changed since it was last found, by its size and
// modification time: as the change time moves with a link or a rename, it
// tells nothing. A file that grew was appended to: what was read of it
// stays, and it is found anew.
int changeOf(Edit* edit, Change* change)
{
    FileState now = {};
    const std::int64_t read = positionOf(edit->input);
    if (read < 0 || fileState(edit->input, &now) != 0) {
        return failure();
    }
    if (now.size == read && now.seconds == edit->seen.seconds &&
        now.nanoseconds == edit->seen.nanoseconds) {
        *change = unchanged;
    } else if (now.size >= read && now.size > edit->seen.size) {
        edit->seen = now;
        *change = now.size == read ? unchanged : grown;
    } else {
        *change = rewritten;
    }
    return 0;
}

// Reads the original to its end, and on while it grows meanwhile. Returns
// 0, errno's value, or -1 where it changed otherwise.
int collapseAll(Edit* edit)
{
    for (;;) {
        const int error = collapseRest(edit);
        if (error != 0) {
            return error;
        }
        reached("read");
        Change change = unchanged;
        if (changeOf(edit, &change) != 0) {
            return failure();
        }
        if (change == rewritten) {
            return -1;
        }
        if (change == unchanged) {
            return 0;
        }
    }
}

// Keeps the original under its backup's name, if one is asked for and is
// not the file's own; returns 0, or errno's value, with the message given.
int keepBackup(const Edit& edit, const char* file, const char* suffix)
{
    const std::string backup = backupName(file, suffix);
    if (backup == file) {
        return 0;
    }
    std::string temporary;
    if (makeBackup(edit.input, file, backup, &temporary, edit.buffer, edit.capacity) != 0) {
        const int error = failure();
        reportInName("cannot make the backup", backup.c_str(), error);
        return error;
    }
    if (temporary.empty()) {
        return 0;
    }
    reached("backing-up");
    if (replaceFile(temporary.c_str(), backup.c_str()) != 0) {
        const int error = failure();
        removeFile(temporary.c_str());
        reportInName("cannot make the backup", backup.c_str(), error);
        return error;
    }
    return 0;
}

// Both descriptors closed; returns 0, or errno's value of a deferred write
// error.
int closeBoth(const Edit& edit)
{
    const int result = closeOutput(edit.output);
    const int error = failure();
    closeInput(edit.input);
    return result != 0 ? error : 0;
}

// The last check, after the rename: what a writer that opened the old file
// before it still appended there goes to the end of the new one.
int collapseLate(Edit* edit)
{
    FileState now = {};
    const std::int64_t read = positionOf(edit->input);
    if (read < 0 || fileState(edit->input, &now) != 0) {
        return failure();
    }
    return now.size > read ? collapseRest(edit) : 0;
}

}  // namespace

int collapseInPlace(const char* name, const FilterOptions& options, char* buffer,
                    std::size_t capacity)
{
    std::string target = name;
    if (options.followSymlinks && resolveLinks(name, &target) != 0) {
        reportFileError(name, errno);
        return 1;
    }
    const char* const file = target.c_str();
    Edit edit = {openToEdit(file), -1, {}, -1, {}, nullptr, capacity};
    edit.buffer = buffer;
    if (edit.input < 0) {
        reportFileError(name, errno);
        return 1;
    }
    if (!isRegularFile(edit.input)) {
        closeInput(edit.input);
        reportFile(name, "not a regular file");
        return 1;
    }
    if (fileState(edit.input, &edit.seen) != 0 ||
        delSpaceStreamInitWith(&edit.stream, streamFlags(options)) != 0) {
        const int error = errno != 0 ? errno : EINVAL;
        closeInput(edit.input);
        reportFileError(name, error);
        return 1;
    }
    std::string temporary;
    edit.output = createBeside(file, &temporary);
    if (edit.output < 0) {
        const int error = errno;
        closeInput(edit.input);
        reportInName("cannot create a temporary file in", directoryName(file).c_str(), error);
        return 1;
    }
    int error = collapseAll(&edit);
    if (error == -1) {
        closeBoth(edit);
        removeFile(temporary.c_str());
        reportFile(name, "changed while being edited; left as it was");
        return 1;
    }
    if (error == 0) {
        reached("checked");
    }
    if (!replacesOpenFiles) {  // Windows renames no open file, nor a link to one
        const int closed = closeBoth(edit);
        error = error != 0 ? error : closed;
    }
    bool reported = false;
    if (error == 0 && options.backupSuffix != nullptr) {
        error = keepBackup(edit, file, options.backupSuffix);
        reported = error != 0;
    }
    if (error == 0 && replaceFile(temporary.c_str(), file) != 0) {
        error = failure();
    }
    if (error != 0) {
        if (replacesOpenFiles) {
            closeBoth(edit);
        }
        removeFile(temporary.c_str());
        if (!reported) {
            reportFileError(name, error);
        }
        return 1;
    }
    reached("renamed");
    if (replacesOpenFiles) {
        error = collapseLate(&edit);
        const int closed = closeBoth(edit);
        error = error != 0 ? error : closed;
        if (error != 0) {
            reportFileError(name, error);
            return 1;
        }
    }
    return 0;
}
