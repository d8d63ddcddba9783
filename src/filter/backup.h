#ifndef DELSPACE_BACKUP_H
#define DELSPACE_BACKUP_H

#include <cstddef>
#include <string>

// The backup's name for the file name under -iSUFFIX, as sed makes it:
// name + suffix; or, where suffix holds a '*', suffix with each '*' replaced
// by name's base name, in name's directory, so that "bak/*" puts the backup
// of dir/f at dir/bak/f (the folder must exist) and "old_*" at dir/old_f.
std::string backupName(const char* name, const char* suffix);

// Makes a copy of the file name, open as input, in the directory of backup,
// and sets temporary to its path, for replaceFile to give it the backup's
// name: a hard link where the file system allows one, else a copy of its
// bytes through buffer[0, capacity) with its metadata, flushed to the disk.
// Until replaceFile or removeFile takes it, a signal that ends the program
// removes it first. Leaves temporary empty when backup is already the same
// file as name. Returns 0, or -1 with errno set and nothing left behind.
int makeBackup(int input, const char* name, const std::string& backup, std::string* temporary,
               char* buffer, std::size_t capacity);

#endif
