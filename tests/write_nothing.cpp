// Loaded with LD_PRELOAD into collapse-spaces: a write(2) to standard output
// writes nothing and returns 0, which no real device does for long, so that
// the program's handling of it can be seen. Other descriptors write as usual.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t size)
{
    if (fd == STDOUT_FILENO) {
        return 0;
    }
    return syscall(SYS_write, fd, data, size);  // NOLINT(*-vararg)
}
