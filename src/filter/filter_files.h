#ifndef DELSPACE_FILTER_FILES_H
#define DELSPACE_FILTER_FILES_H

#include <cstdint>
#include <string>

// What in-place editing and the input-is-output check need of the file
// system, the same on POSIX and on Windows. Failures return -1 (or false)
// with errno set.

// Whether the descriptor is a regular file.
bool isRegularFile(int fd);

// Whether two descriptors are one regular file. Windows' C runtime gives
// standard output no identity to compare: there it is always false.
bool isSameFile(int fd, int other);

// What tells one file from every other: its device (Windows: volume serial
// number) and its inode (file index).
struct FileId {
    std::uint64_t device;
    std::uint64_t index;
    bool operator==(const FileId& other) const
    {
        return device == other.device && index == other.index;
    }
};

// The file open as fd.
int fileIdOf(int fd, FileId* id);

// The file that name itself is: a symbolic link is not followed, unless
// follow asks for the file that it names (POSIX).
int nameIdOf(const char* name, FileId* id, bool follow = false);

// Whether name reaches an open descriptor's own entry, /dev/stdin,
// /dev/fd/N or /proc/PID/fd/N, itself or through its links (POSIX).
bool namesDescriptor(const char* name);

// The directory that holds name, as a message names it: "." for a bare
// name, "/" for one right under the root.
std::string directoryName(const char* name);

// The directory part of name with its last separator: "" for a bare name.
std::string directoryOf(const char* name);

// name without its directory.
std::string baseName(const char* name);

// The file that name finally stands for, its symbolic links followed one by
// one: a relative link's target is taken from the link's directory. name
// itself where it is no link, and on Windows.
int resolveLinks(const char* name, std::string* target);

// What shows that a file changed: its size and its modification time.
struct FileState {
    std::int64_t size;
    std::int64_t seconds;
    long nanoseconds;
};

int fileState(int fd, FileState* state);

// Whether a link to the file open as fd, made in the directory of name, could
// be removed again: not in a sticky directory where neither the directory
// nor the file is the process's own (POSIX; always on Windows).
bool linkRemovable(const char* name, int fd);

// From now on every write to fd goes to the file's end, after whatever
// others wrote there (POSIX).
int appendOnly(int fd);

// Whether a file may be renamed over while it is open (not on Windows): then
// the original stays open until its last check after the rename.
#ifdef _WIN32
constexpr bool replacesOpenFiles = false;
#else
constexpr bool replacesOpenFiles = true;
#endif

// Flushes the file's data to the disk.
int flushToDisk(int fd);

// Closes a file that was written: a deferred write error shows here.
int closeOutput(int fd);

#endif
