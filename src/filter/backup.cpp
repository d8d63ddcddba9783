#include "filter/backup.h"

#include "filter/ending_signals.h"
#include "filter/file_metadata.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"

#include <cerrno>
#include <cstddef>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::string backupName(const char* name, const char* suffix)
{
    const std::string pattern = suffix;
    if (pattern.find('*') == std::string::npos) {
        return name + pattern;
    }
    const std::string base = baseName(name);
    std::string backup = directoryOf(name);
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

// A name for the backup's link that no file has yet, in its directory.
std::string linkName(const std::string& backup, unsigned int attempt)
{
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const long process = getpid();
#endif
    return directoryOf(backup.c_str()) + "collapse-spaces.b" + std::to_string(process) + "." +
           std::to_string(attempt);
}

#ifdef _WIN32

int linkOrCopy(int /*input*/, const char* name, const std::string& backup, std::string* temporary,
               char* /*buffer*/, std::size_t /*capacity*/)
{
    for (unsigned int attempt = 0; attempt < 100; ++attempt) {
        *temporary = linkName(backup, attempt);
        if (CreateHardLinkA(temporary->c_str(), name, nullptr) != 0 ||
            CopyFileA(name, temporary->c_str(), TRUE) != 0) {
            return 0;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            errno = error == ERROR_ACCESS_DENIED                                     ? EACCES
                    : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
                    : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL    ? ENOSPC
                                                                                     : EIO;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

#else

// The bytes of input, all of them whatever was read of it, to output.
int copyBytes(int input, int output, char* buffer, std::size_t capacity)
{
    for (off_t offset = 0;;) {
        const ssize_t got = pread(input, buffer, capacity, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return static_cast<int>(got);
        }
        if (writeAll(output, buffer, static_cast<std::size_t>(got)) != 0) {
            return -1;
        }
        offset += got;
    }
}

int copyFile(int input, const std::string& backup, std::string* temporary, char* buffer,
             std::size_t capacity)
{
    const int output = createBeside(backup.c_str(), temporary);
    if (output < 0) {
        return -1;
    }
    int result = copyBytes(input, output, buffer, capacity);
    if (result == 0) {
        result = copyMetadata(input, output) != 0 || flushToDisk(output) != 0 ? -1 : 0;
    }
    const int error = errno;
    if (closeOutput(output) != 0 && result == 0) {
        result = -1;
    } else {
        errno = error;
    }
    if (result != 0) {
        const int failed = errno;
        removeFile(temporary->c_str());
        errno = failed;
    }
    return result;
}

// Where a hard link is refused for what the file or its file system is, not
// for want of room or permission in the directory, a copy may still be made.
bool copyInstead(int error)
{
    return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS;
}

int linkOrCopy(int input, const char* name, const std::string& backup, std::string* temporary,
               char* buffer, std::size_t capacity)
{
    catchEndingSignals();
    for (unsigned int attempt = 0; attempt < 100; ++attempt) {
        *temporary = linkName(backup, attempt);
        const EndingSignalsBlocked blocked;
        if (linkat(AT_FDCWD, name, AT_FDCWD, temporary->c_str(), 0) == 0) {
            markUnfinished(temporary->c_str());
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    if (!copyInstead(errno)) {
        return -1;
    }
    return copyFile(input, backup, temporary, buffer, capacity);
}

#endif

}  // namespace

int makeBackup(int input, const char* name, const std::string& backup, std::string* temporary,
               char* buffer, std::size_t capacity)
{
    temporary->clear();
    if (namesFile(backup.c_str(), input)) {
        return 0;
    }
    return linkOrCopy(input, name, backup, temporary, buffer, capacity);
}
