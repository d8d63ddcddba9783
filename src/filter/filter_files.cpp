#include "filter/filter_files.h"

#include <cerrno>
#include <cstddef>
#include <string>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The directory part of name, with its last separator: "" for a bare name.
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

}  // namespace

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

int copyOwnerAndMode(int /*original*/, int /*fd*/)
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

namespace {

// The new file that a terminating signal removes: set and cleared with those
// signals blocked, read only by the handler.
const char* volatile unfinished = nullptr;

constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

extern "C" void removeUnfinished(int signal)
{
    const char* const name = unfinished;
    if (name != nullptr) {
        unlink(name);
    }
    // The handler was reset on entry: the signal, blocked until it returns,
    // then ends the program as it would have.
    raise(signal);
}

// Handlers for the signals that end the program, installed once; a signal
// that was ignored when the program started (nohup) stays ignored.
void catchEndingSignals()
{
    static bool caught = false;
    if (caught) {
        return;
    }
    caught = true;
    for (const int signal : endingSignals) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
            continue;
        }
        action = {};
        action.sa_handler = removeUnfinished;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Sets the file that a terminating signal removes, with those signals held
// back meanwhile, so that none comes between the file's creation and this.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked()
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : endingSignals) {
            sigaddset(&blocked, signal);
        }
        sigprocmask(SIG_BLOCK, &blocked, &before_);
    }
    ~EndingSignalsBlocked()
    {
        sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t before_{};
};

}  // namespace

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
        unfinished = temporary->c_str();
    }
    return fd;
}

int copyOwnerAndMode(int original, int fd)
{
    struct stat status = {};
    if (fstat(original, &status) != 0) {
        return -1;
    }
    // A user may not give a file away, nor, outside the group's members, the
    // group: what is not allowed stays the user's. chown first, as it clears
    // the set-user-ID and set-group-ID bits.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
        (void)fchown(fd, static_cast<uid_t>(-1), status.st_gid);
    }
    return fchmod(fd, status.st_mode & 07777);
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
        unfinished = nullptr;
    }
    // The rename itself is on the disk once the directory is: best effort,
    // as some file systems cannot flush a directory.
    const std::string directory = directoryOf(to);
    const int fd = open(directory.empty() ? "." : directory.c_str(),  // NOLINT(*-vararg)
                        O_RDONLY | O_DIRECTORY);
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
    unfinished = nullptr;
}

#endif
