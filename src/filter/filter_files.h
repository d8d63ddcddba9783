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
// files no identity to compare: there it is always false.
bool isSameFile(int fd, int other);

// Whether path names the file open as fd (POSIX; false on Windows).
bool namesFile(const char* path, int fd);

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

// Where reading or writing stands in the file; -1 on failure.
std::int64_t positionOf(int fd);

// Cuts the file to size bytes and writes on from there.
int truncateTo(int fd, std::int64_t size);

// Whether a file may be renamed over while it is open (not on Windows): then
// the original stays open until its last check after the rename.
#ifdef _WIN32
constexpr bool replacesOpenFiles = false;
#else
constexpr bool replacesOpenFiles = true;
#endif

// Creates a new, empty file in the directory of name, readable and writable
// by its owner alone, and opens it for writing; sets temporary to its path.
// Until replaceFile or removeFile takes it, a signal that ends the program
// removes it first (POSIX), so that an edit cut short leaves only the
// original. temporary must outlive that.
int createBeside(const char* name, std::string* temporary);

// Flushes the file's data to the disk.
int flushToDisk(int fd);

// Closes a file that was written: a deferred write error shows here.
int closeOutput(int fd);

// Renames from over to, replacing it in one step, then flushes the
// directory's entry where the platform allows.
int replaceFile(const char* from, const char* to);

void removeFile(const char* name);

#endif
