#include "filter/filter_files.h"

#include "filter/ending_signals.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::string directoryOf(const char* name)
{
    const std::string path = name;
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string baseName(const char* name)
{
    return std::string(name).substr(directoryOf(name).size());
}

std::string directoryName(const char* name)
{
    std::string directory = directoryOf(name);
    if (directory.empty()) {
        return ".";
    }
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

#ifdef _WIN32

bool isRegularFile(int fd)
{
    struct _stat64 status = {};
    return _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool isSameFile(int /*fd*/, int /*other*/)
{
    return false;
}

bool namesFile(const char* /*path*/, int /*fd*/)
{
    return false;
}

int resolveLinks(const char* name, std::string* target)
{
    *target = name;
    return 0;
}

int fileState(int fd, FileState* state)
{
    struct _stat64 status = {};
    if (_fstat64(fd, &status) != 0) {
        return -1;
    }
    *state = {status.st_size, status.st_mtime, 0};
    return 0;
}

std::int64_t positionOf(int fd)
{
    return _lseeki64(fd, 0, SEEK_CUR);
}

int truncateTo(int fd, std::int64_t size)
{
    const errno_t error = _chsize_s(fd, size);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return _lseeki64(fd, size, SEEK_SET) < 0 ? -1 : 0;
}

int createBeside(const char* name, std::string* temporary)
{
    const std::string stem = directoryOf(name) + "collapse-spaces.";
    const unsigned long process = GetCurrentProcessId();
    for (unsigned int attempt = 0; attempt < 100; ++attempt) {
        *temporary = stem + std::to_string(process) + "." + std::to_string(attempt);
        const int fd = _open(temporary->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                             _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

int flushToDisk(int fd)
{
    return _commit(fd);
}

int closeOutput(int fd)
{
    return _close(fd);
}

int replaceFile(const char* from, const char* to)
{
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

void removeFile(const char* name)
{
    _unlink(name);
}

#else

bool isRegularFile(int fd)
{
    struct stat status = {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool isSameFile(int fd, int other)
{
    struct stat one = {};
    struct stat two = {};
    return fstat(fd, &one) == 0 && fstat(other, &two) == 0 && S_ISREG(one.st_mode) &&
           one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

bool namesFile(const char* path, int fd)
{
    struct stat named = {};
    struct stat open = {};
    return stat(path, &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

int resolveLinks(const char* name, std::string* target)
{
    *target = name;
    for (int hops = 0; hops <= 40; ++hops) {  // Linux's own limit
        struct stat status = {};
        if (lstat(target->c_str(), &status) != 0) {
            return -1;
        }
        if (!S_ISLNK(status.st_mode)) {
            return 0;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(target->c_str(), &link[0], link.size());
        if (length < 0) {
            return -1;
        }
        if (static_cast<std::size_t>(length) == link.size()) {
            errno = ENAMETOOLONG;
            return -1;
        }
        link.resize(static_cast<std::size_t>(length));
        *target = link[0] == '/' ? link : directoryOf(target->c_str()) + link;
    }
    errno = ELOOP;
    return -1;
}

int fileState(int fd, FileState* state)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0) {
        return -1;
    }
    *state = {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    return 0;
}

std::int64_t positionOf(int fd)
{
    return lseek(fd, 0, SEEK_CUR);
}

int truncateTo(int fd, std::int64_t size)
{
    int result = -1;
    do {
        result = ftruncate(fd, size);
    } while (result != 0 && errno == EINTR);
    return result != 0 || lseek(fd, size, SEEK_SET) < 0 ? -1 : 0;
}

int createBeside(const char* name, std::string* temporary)
{
    catchEndingSignals();
    *temporary = directoryOf(name) + "collapse-spaces.XXXXXX";
    const EndingSignalsBlocked blocked;
    int fd = -1;
    do {
        fd = mkstemp(&(*temporary)[0]);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        markUnfinished(temporary->c_str());
    }
    return fd;
}

int flushToDisk(int fd)
{
    int result = -1;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

int closeOutput(int fd)
{
    return close(fd);
}

int replaceFile(const char* from, const char* to)
{
    {
        const EndingSignalsBlocked blocked;
        if (rename(from, to) != 0) {
            return -1;  // still unfinished: the caller removes it
        }
        markFinished(from);
    }
    // The rename itself is on the disk once the directory is: best effort,
    // as some file systems cannot flush a directory.
    const int fd = open(directoryName(to).c_str(), O_RDONLY | O_DIRECTORY);  // NOLINT(*-vararg)
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
    return 0;
}

void removeFile(const char* name)
{
    const EndingSignalsBlocked blocked;
    unlink(name);
    markFinished(name);
}

#endif
