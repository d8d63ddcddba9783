#include "filter/backup.h"

#include "filter/file_metadata.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

std::string backupName(const char* name, const char* suffix)
{
    const std::string pattern = suffix;
    if (pattern.find('*') == std::string::npos) {
        return name + pattern;
    }
    const std::string base = baseName(name);
    std::string backup = pattern[0] == '/' ? std::string() : directoryOf(name);
    for (const char letter : pattern) {
        if (letter == '*') {
            backup += base;
        } else {
            backup += letter;
        }
    }
    return backup;
}

namespace {

// The bytes of input, all of them whatever was read of it, to output.
int copyBytes(int input, int output, char* buffer, std::size_t capacity)
{
    for (std::int64_t offset = 0;;) {
        const std::ptrdiff_t got = readAt(input, buffer, capacity, offset);
        if (got <= 0) {
            return static_cast<int>(got);
        }
        if (writeAll(output, buffer, static_cast<std::size_t>(got)) != 0) {
            return -1;
        }
        offset += got;
    }
}

int copyFile(TemporaryFile* made, int input, const std::string& backup, char* buffer,
             std::size_t capacity)
{
    if (made->create(backup.c_str()) != 0) {
        return -1;
    }
    if (copyBytes(input, made->fd(), buffer, capacity) != 0 ||
        copyMetadata(input, made->fd()) != 0 || flushToDisk(made->fd()) != 0 ||
        made->close() != 0) {
        made->remove();
        return -1;
    }
    return 0;
}

// Where a hard link is refused for what the file or its file system is, not
// for want of room or permission in the directory, a copy may still be made.
bool copyInstead(int error)
{
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

int makeBackup(TemporaryFile* made, int input, const char* name, const std::string& backup,
               char* buffer, std::size_t capacity, bool* linked)
{
    *linked = false;
    if (linkRemovable(backup.c_str(), input)) {
        if (made->link(input, name, backup.c_str()) == 0) {
            *linked = true;
            return 0;
        }
        if (!copyInstead(errno)) {
            return -1;
        }
    }
    return copyFile(made, input, backup, buffer, capacity);
}
