// Loaded with LD_PRELOAD into collapse-spaces: counts its read(2) calls, and
// at its exit writes the count to the file that COUNT_READS_TO names, so that
// a test sees the size of the blocks that it reads without a clock.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned long> calls{0};

__attribute__((destructor)) void report()
{
    const char* const to = std::getenv("COUNT_READS_TO");
    if (to == nullptr) {
        return;
    }
    char text[24];
    std::size_t at = sizeof text;
    unsigned long rest = calls.load();
    do {
        text[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);  // NOLINT(*-vararg)
    if (fd >= 0) {
        (void)syscall(SYS_write, fd, text + at, sizeof text - at);  // NOLINT(*-vararg)
        close(fd);
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* data, std::size_t size)
{
    calls.fetch_add(1);
    return syscall(SYS_read, fd, data, size);  // NOLINT(*-vararg)
}
