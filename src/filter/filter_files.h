#ifndef DELSPACE_FILTER_FILES_H
#define DELSPACE_FILTER_FILES_H

#include <string>

// What in-place editing and the input-is-output check need of the file
// system, the same on POSIX and on Windows. Failures return -1 (or false)
// with errno set.

// Whether the descriptor is a regular file.
bool isRegularFile(int fd);

// Whether two descriptors are one regular file. Windows' C runtime gives
// files no identity to compare: there it is always false.
bool isSameFile(int fd, int other);

// Creates a new, empty file in the directory of name, readable and writable
// by its owner alone, and opens it for writing; sets temporary to its path.
// Until replaceFile or removeFile takes it, a signal that ends the program
// (hang-up, interrupt, quit, terminate) removes it first (POSIX), so that an
// edit cut short leaves only the original. temporary must outlive that.
int createBeside(const char* name, std::string* temporary);

// Gives the new file the original's owner and group where that is allowed,
// then its permission bits (POSIX; nothing on Windows).
int copyOwnerAndMode(int original, int fd);

// Flushes the file's data to the disk.
int flushToDisk(int fd);

// Closes a file that was written: a deferred write error shows here.
int closeOutput(int fd);

// Renames from over to, replacing it in one step, then flushes the
// directory's entry where the platform allows.
int replaceFile(const char* from, const char* to);

void removeFile(const char* name);

#endif
