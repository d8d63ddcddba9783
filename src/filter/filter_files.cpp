/*
 * Answers what editing needs to know about descriptors and names, in one set of functions for
 * Windows and one for POSIX; the name-splitting functions at the top serve both. Identity is
 * always compared as a FileId, so a name and a descriptor can be matched with each other. On
 * POSIX, namesDescriptor and resolveLinks walk symbolic links one hop at a time through
 * linkTarget, which uses directoryOf to place a relative target. Nothing is remembered between
 * calls, and a FileId or FileState is filled only on success.
 */
#include "filter/filter_files.h"

#include "filter/filter_io.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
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
    // The separator stays with the directory, so that directory and base name joined give the name
    // back: "a/b.txt" splits into "a/" and "b.txt". On Windows a drive's colon counts as a
    // separator too, so "C:x" gives "C:".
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
    // At least one character is left, so "/x" gives "/" and not an empty name, while "dir//x"
    // gives "dir".
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

#ifdef _WIN32

namespace {

int handleIdOf(HANDLE handle, FileId* id)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) {
        // The Win32 call reports through GetLastError and leaves errno alone, so errno is set here
        // by hand.
        errno = EBADF;
        return -1;
    }
    *id = {information.dwVolumeSerialNumber,
           (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return 0;
}

}  // namespace

bool isRegularFile(int fd)
{
    struct _stat64 status = {};
    return _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool isSameFile(int /*fd*/, int /*other*/)
{
    return false;
}

int fileIdOf(int fd, FileId* id)
{
    return handleIdOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), id);
}

// The reparse-point flag opens a link itself rather than its target, whatever follow says; the
// backup flag lets a directory be opened as well.
int nameIdOf(const char* name, FileId* id, bool /*follow*/)
{
    // No access asked: the file's identity, also of one that another
    // process holds open without sharing.
    const HANDLE handle = CreateFileA(
        name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return -1;
    }
    const int result = handleIdOf(handle, id);
    CloseHandle(handle);
    return result;
}

bool namesDescriptor(const char* /*name*/)
{
    return false;
}

int resolveLinks(const char* name, std::string* target)
{
    *target = name;
    return 0;
}

// The time is in whole seconds here, so nanoseconds is 0 in every state.
int fileState(int fd, FileState* state)
{
    struct _stat64 status = {};
    if (_fstat64(fd, &status) != 0) {
        return -1;
    }
    *state = {status.st_size, status.st_mtime, 0};
    return 0;
}

bool linkRemovable(const char* /*name*/, int /*fd*/)
{
    return true;
}

int appendOnly(int /*fd*/)
{
    return 0;
}

int flushToDisk(int fd)
{
    return _commit(fd);
}

int closeOutput(int fd)
{
    return _close(fd);
}

#else

bool isRegularFile(int fd)
{
    struct stat status = {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool isSameFile(int fd, int other)
{
    FileId one = {};
    FileId two = {};
    // Only fd is tested for being regular, since equal ids make other the same file. Without that
    // test, a terminal or /dev/null used for both input and output would count as one file.
    return isRegularFile(fd) && fileIdOf(fd, &one) == 0 && fileIdOf(other, &two) == 0 && one == two;
}

int fileIdOf(int fd, FileId* id)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0) {
        return -1;
    }
    *id = {status.st_dev, status.st_ino};
    return 0;
}

int nameIdOf(const char* name, FileId* id, bool follow)
{
    struct stat status = {};
    if ((follow ? stat(name, &status) : lstat(name, &status)) != 0) {
        return -1;
    }
    *id = {status.st_dev, status.st_ino};
    return 0;
}

namespace {

// The target of the link name, taken from the link's directory where it is
// relative; false where name is no link.
bool linkTarget(const std::string& name, std::string* target)
{
    // name and target may be the same string, as in both callers: the new value is complete before
    // it is assigned.
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(name.c_str(), &link[0], link.size());
    if (length < 0) {
        return false;
    }
    // readlink cuts a long target without an error and adds no NUL, so a full buffer may hold only
    // part of it and is refused.
    if (static_cast<std::size_t>(length) == link.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    link.resize(static_cast<std::size_t>(length));
    *target = link[0] == '/' ? link : directoryOf(name.c_str()) + link;
    return true;
}

// /proc/PID/fd or /proc/PID/task/TID/fd, as the directory of a path that
// has been made canonical.
bool isDescriptorFolder(const std::string& directory)
{
    const std::string proc = "/proc/";
    const std::string fd = "/fd";
    if (directory.compare(0, proc.size(), proc) != 0 ||
        directory.size() < proc.size() + fd.size() ||
        directory.compare(directory.size() - fd.size(), fd.size(), fd) != 0) {
        return false;
    }
    // What lies between "/proc/" and "/fd": "12" for /proc/12/fd, "12/task/13" for
    // /proc/12/task/13/fd. The size check above keeps this length from going below zero.
    const std::string middle =
        directory.substr(proc.size(), directory.size() - proc.size() - fd.size());
    const std::size_t task = middle.find("/task/");
    const std::string process = middle.substr(0, task);
    // The process part must be a single path component, and so must whatever follows "/task/",
    // which is 6 characters long.
    return !process.empty() && process.find('/') == std::string::npos &&
           (task == std::string::npos || middle.find('/', task + 6) == std::string::npos);
}

}  // namespace

bool namesDescriptor(const char* name)
{
    std::string path = name;
    for (int hops = 0; hops <= 40; ++hops) {  // Linux's own limit
        // Only the directory is made canonical: resolving the whole path would follow the
        // descriptor's entry on to the open file and lose the trace. /dev/fd/3 is found at once on
        // Linux, as /dev/fd leads to /proc/PID/fd; /dev/stdin is found one hop later.
        char* directory = realpath(directoryName(path.c_str()).c_str(), nullptr);
        if (directory != nullptr) {
            const bool found = isDescriptorFolder(directory);
            std::free(directory);  // NOLINT(cppcoreguidelines-no-malloc)
            if (found) {
                return true;
            }
        }
        // Also ends the walk for a name that does not exist or cannot be read.
        if (!linkTarget(path, &path)) {
            return false;
        }
    }
    return false;
}

int resolveLinks(const char* name, std::string* target)
{
    *target = name;
    // 41 passes allow 40 links: the last pass must find something that is no link. A longer chain,
    // or a loop, ends in ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {  // Linux's own limit
        struct stat status = {};
        if (lstat(target->c_str(), &status) != 0) {
            return -1;
        }
        if (!S_ISLNK(status.st_mode)) {
            return 0;
        }
        if (!linkTarget(*target, target)) {
            return -1;
        }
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

bool linkRemovable(const char* name, int fd)
{
    struct stat directory = {};
    struct stat file = {};
    if (stat(directoryName(name).c_str(), &directory) != 0 || fstat(fd, &file) != 0) {
        return false;
    }
    // The effective user is the one that the kernel checks. In a sticky directory such as /tmp,
    // with both directory and file owned by others, the result is false for anyone but root.
    const uid_t user = geteuid();
    // root may remove any entry (CAP_FOWNER)
    return (directory.st_mode & S_ISVTX) == 0 || user == 0 || directory.st_uid == user ||
           file.st_uid == user;
}

int appendOnly(int fd)
{
    const int flags = fcntl(fd, F_GETFL);                          // NOLINT(*-vararg)
    return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags | O_APPEND);  // NOLINT(*-vararg)
}

int flushToDisk(int fd)
{
    return retried([&] { return fsync(fd); });
}

// Not retried on EINTR, unlike fsync: Linux has released the descriptor by then, and a second
// close could hit one opened since.
int closeOutput(int fd)
{
    return close(fd);
}

#endif
