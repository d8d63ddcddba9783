#ifndef DELSPACE_BACKUP_H
#define DELSPACE_BACKUP_H

#include "filter/temporary_file.h"

#include <cstddef>
#include <string>

// The backup's name for the file name under -iSUFFIX, as sed makes it:
// name + suffix; or, where suffix holds a '*', suffix with each '*' replaced
// by name's base name, in name's directory, so that "bak/*" puts the backup
// of dir/f at dir/bak/f (the folder must exist) and "old_*" at dir/old_f;
// a suffix that starts with '/' names its directory as it stands:
// "/keep/*" puts it at /keep/f.
std::string backupName(const char* name, const char* suffix);

// Makes a backup of the file name, open as input, as a temporary file in the
// directory of backup, for the caller to rename to backup: a hard link where
// the file system allows one that can be removed again (not in another's
// sticky directory), and then sets *linked; else a copy of its bytes through
// buffer[0, capacity) with its metadata, flushed to the disk. Returns 0, or
// -1 with errno set and nothing left behind.
int makeBackup(TemporaryFile* made, int input, const char* name, const std::string& backup,
               char* buffer, std::size_t capacity, bool* linked);

#endif
