#include "filter/filter_io.h"

#include <cerrno>
#include <climits>
#include <cstddef>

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
    return size < INT_MAX ? static_cast<unsigned int>(size) : static_cast<unsigned int>(INT_MAX);
}

}  // namespace

int openInput(const char* name)
{
    int fd = -1;
    do {
#ifdef _WIN32
        fd = _open(name, _O_RDONLY | _O_BINARY);
#else
        fd = open(name, O_RDONLY);  // NOLINT(cppcoreguidelines-pro-type-vararg)
#endif
    } while (fd < 0 && errno == EINTR);
    return fd;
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
    std::ptrdiff_t got = -1;
    do {
#ifdef _WIN32
        got = _read(fd, data, callSize(capacity));
#else
        got = read(fd, data, callSize(capacity));
#endif
    } while (got < 0 && errno == EINTR);
    return got;
}

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
#ifdef _WIN32
        const std::ptrdiff_t put = _write(fd, data, callSize(size));
#else
        const std::ptrdiff_t put = write(fd, data, callSize(size));
#endif
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

void setBinaryMode()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}
