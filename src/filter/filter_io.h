#ifndef DELSPACE_FILTER_IO_H
#define DELSPACE_FILTER_IO_H

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Input and output on plain descriptors, the same on POSIX and on Windows
// (there through the C runtime's low-level calls, in binary mode). A call cut
// short by a signal is made again; failures leave errno set.

// Makes call() again for as long as a signal cuts it short (-1 with EINTR):
// the one retry loop of the filter's system calls.
template <typename Call> auto retried(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) {
            return result;
        }
    }
}

// Opens a file for reading; returns its descriptor, or -1.
int openInput(const char* name);

// Opens a file that is to be edited in place, for reading: like openInput,
// but a FIFO or a device is opened without waiting for a writer or a line,
// so that it can be refused as not a regular file.
int openToEdit(const char* name);

void closeInput(int fd);

// Reads up to capacity bytes; returns how many, 0 at the end, -1 on failure.
std::ptrdiff_t readSome(int fd, char* data, std::size_t capacity);

// Reads up to capacity bytes from offset on, wherever reading stands, which
// it leaves where it was; returns how many, 0 at the end, -1 on failure.
std::ptrdiff_t readAt(int fd, char* data, std::size_t capacity, std::int64_t offset);

// Writes all size bytes however many calls that takes; returns 0, or -1. A
// call that writes nothing fails with ENOSPC, as coreutils has it.
int writeAll(int fd, const char* data, std::size_t size);

// Takes the last count bytes written through fd off the file's end again,
// and moves the writing back with it, so that the next write follows on.
int takeBack(int fd, std::size_t count);

// Opens /dev/null for reading on each of descriptors 0, 1 and 2 that is
// closed (POSIX), so that no file opened later gets one: a file on 1 would
// take the output, one on 2 the messages. A write to a standard output that
// was closed then fails with EBADF.
void openClosedStandardDescriptors();

// Standard input and output pass every byte unchanged: on Windows no CR is
// added before LF or dropped before it, and no ^Z ends the input.
void setBinaryMode();

#endif
