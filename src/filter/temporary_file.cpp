#include "filter/temporary_file.h"

#include "filter/ending_signals.h"
#include "filter/filter_files.h"
#include "filter/filter_io.h"
#include "filter/messages.h"

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

int processId()
{
    return static_cast<int>(GetCurrentProcessId());
}

int makeFile(const std::string& path)
{
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int makeLink(int /*fd*/, const char* name, const std::string& path)
{
    if (CreateHardLinkA(path.c_str(), name, nullptr) != 0) {
        return 0;
    }
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS      ? EEXIST
            : error == ERROR_ACCESS_DENIED                                   ? EACCES
            : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
            : error == ERROR_NOT_SAME_DEVICE                                 ? EXDEV
            : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL    ? ENOSPC
                                                                             : EPERM;
    return -1;
}

int renameOver(const char* from, const char* to)
{
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

int unlinkFile(const char* path)
{
    return _unlink(path);
}

void flushDirectory(const char* /*to*/) {}

#else

int processId()
{
    return static_cast<int>(getpid());
}

int makeFile(const std::string& path)
{
    return retried(
        [&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); });  // NOLINT(*-vararg)
}

// Through the descriptor's own entry in /proc where there is one: the very
// file that is open, whatever its name has become; else through its name.
int makeLink(int fd, const char* name, const std::string& path)
{
    const std::string open = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, open.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return -1;
    }
    return linkat(AT_FDCWD, name, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

int renameOver(const char* from, const char* to)
{
    return rename(from, to);
}

int unlinkFile(const char* path)
{
    return unlink(path);
}

// The rename itself is on the disk once the directory is: best effort, as
// some file systems cannot flush a directory.
void flushDirectory(const char* to)
{
    const int fd = open(directoryName(to).c_str(), O_RDONLY | O_DIRECTORY);  // NOLINT(*-vararg)
    if (fd >= 0) {
        (void)fsync(fd);
        ::close(fd);
    }
}

#endif

// Makes a file by make(path) under the first free name of the temporary
// kind in the directory of beside, and marks it for the signal handler in
// the same block of the signals, so that none comes between. make returns
// a descriptor or 0, or -1 with errno set.
template <typename Make> int makeUnique(const char* beside, std::string* path, Make make)
{
    catchEndingSignals();
    const std::string stem =
        directoryOf(beside) + programName + "." + std::to_string(processId()) + ".";
    for (unsigned int attempt = 0; attempt < 100; ++attempt) {
        *path = stem + std::to_string(attempt);
        const EndingSignalsBlocked blocked;
        const int result = make(*path);
        if (result >= 0) {
            markUnfinished(path->c_str());
            return result;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    path->clear();
    return -1;
}

}  // namespace

TemporaryFile::~TemporaryFile()
{
    remove();
}

int TemporaryFile::create(const char* beside)
{
    fd_ = makeUnique(beside, &path_, makeFile);
    return fd_ < 0 ? -1 : 0;
}

int TemporaryFile::link(int fd, const char* name, const char* beside)
{
    return makeUnique(beside, &path_,
                      [&](const std::string& path) { return makeLink(fd, name, path); });
}

int TemporaryFile::replace(const char* to)
{
    {
        const EndingSignalsBlocked blocked;
        if (renameOver(path_.c_str(), to) != 0) {
            return -1;
        }
        markFinished(path_.c_str());
    }
    flushDirectory(to);
    path_.clear();
    return 0;
}

void TemporaryFile::remove()
{
    const int error = errno;
    (void)close();
    if (made()) {
        const EndingSignalsBlocked blocked;
        if (unlinkFile(path_.c_str()) != 0 && errno != ENOENT) {
            reportInName("cannot remove the temporary file", path_.c_str(), errno);
        }
        markFinished(path_.c_str());
        path_.clear();
    }
    errno = error;
}

void TemporaryFile::keep()
{
    (void)close();
    const EndingSignalsBlocked blocked;
    markFinished(path_.c_str());
    path_.clear();
}

int TemporaryFile::close()
{
    if (fd_ < 0) {
        return 0;
    }
    const int result = closeOutput(fd_);
    fd_ = -1;
    return result;
}
