/*
 * Wraps the descriptor calls of both platforms so that callers see one behaviour: calls that a
 * signal can interrupt go through retried, and sizes through callSize. Reads may return fewer
 * bytes than asked, while writeAll loops until everything is out. readAt leaves the reading
 * position alone, whereas takeBack moves the writing position together with the file's end.
 */
#include "filter/filter_io.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The count of one call: Windows takes an unsigned int, POSIX a size that
// must stay within ssize_t.
unsigned int callSize(std::size_t size)
{
    // A larger request is cut to INT_MAX, not refused; the caller learns from the returned count
    // how far the call got.
    return size < INT_MAX ? static_cast<unsigned int>(size) : static_cast<unsigned int>(INT_MAX);
}

// Opens name for reading with these flags besides (POSIX), in binary mode
// (Windows).
int openReading(const char* name, int flags)
{
#ifdef _WIN32
    (void)flags;
    return retried([&] { return _open(name, _O_RDONLY | _O_BINARY); });
#else
    return retried([&] { return open(name, O_RDONLY | flags); });  // NOLINT(*-vararg)
#endif
}

}  // namespace

int openInput(const char* name)
{
    return openReading(name, 0);
}

int openToEdit(const char* name)
{
#ifdef _WIN32
    return openReading(name, 0);
#else
    // O_NOCTTY keeps a terminal opened by name from becoming the process's controlling terminal.
    // O_NONBLOCK is needed for the open alone and is cleared below, so that later reads wait as
    // usual.
    const int fd = openReading(name, O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // NOLINT(*-vararg)
    }
    return fd;
#endif
}

void closeInput(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

std::ptrdiff_t readSome(int fd, char* data, std::size_t capacity)
{
#ifdef _WIN32
    return retried([&] { return std::ptrdiff_t{_read(fd, data, callSize(capacity))}; });
#else
    return retried([&] { return read(fd, data, callSize(capacity)); });
#endif
}

std::ptrdiff_t readAt(int fd, char* data, std::size_t capacity, std::int64_t offset)
{
#ifdef _WIN32
    // With no pread here, the position is saved, moved and put back, so nothing else may use the
    // descriptor's position meanwhile.
    const std::int64_t position = _lseeki64(fd, 0, SEEK_CUR);
    if (position < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) {
        return -1;
    }
    const std::ptrdiff_t got = readSome(fd, data, capacity);
    // The seek back may change errno, so the read's own error is kept across it.
    const int error = errno;
    if (_lseeki64(fd, position, SEEK_SET) < 0) {
        return -1;
    }
    errno = error;
    return got;
#else
    return retried([&] { return pread(fd, data, callSize(capacity), offset); });
#endif
}

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
#ifdef _WIN32
        const std::ptrdiff_t put = retried([&] { return _write(fd, data, callSize(size)); });
#else
        const std::ptrdiff_t put = retried([&] { return write(fd, data, callSize(size)); });
#endif
        if (put < 0) {
            return -1;
        }
        if (put == 0) {  // no progress, and no reason: say what coreutils says
            errno = ENOSPC;
            return -1;
        }
        // A short write is continued where it stopped: for 3221225472 bytes the first call asks
        // for 2147483647, and if all of those are taken the next asks for the remaining
        // 1073741825.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

int takeBack(int fd, std::size_t count)
{
    const auto back = -static_cast<std::int64_t>(count);
#ifdef _WIN32
    const std::int64_t end = _lseeki64(fd, back, SEEK_CUR);
    return end < 0 || _chsize_s(fd, end) != 0 ? -1 : 0;
#else
    // Counts back from the current position, which must be the file's end: at 100 with count 3,
    // the file is cut to 97 and writing goes on from there. An output that cannot seek, such as a
    // pipe, fails here.
    const off_t end = lseek(fd, static_cast<off_t>(back), SEEK_CUR);
    return end < 0 ? -1 : retried([&] { return ftruncate(fd, end); });
#endif
}

void openClosedStandardDescriptors()
{
#ifndef _WIN32
    // In order, so that open takes the lowest closed one each time.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {  // NOLINT(*-vararg)
            (void)open("/dev/null", O_RDONLY);           // NOLINT(*-vararg)
        }
    }
#endif
}

void setBinaryMode()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}
