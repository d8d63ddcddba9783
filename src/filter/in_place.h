#ifndef DELSPACE_IN_PLACE_H
#define DELSPACE_IN_PLACE_H

#include "filter/filter_options.h"

#include <cstddef>

// Rewrites the file name with its collapsed text (its own stream, as options
// ask), through buffer[0, capacity) with the stream's room in front of it;
// with options.followSymlinks, the file that a link finally points to,
// keeping the link.
//
// The text goes to a new file beside it, which takes the original's owner,
// permission bits, ACL and extended attributes, is flushed to the disk once
// and is renamed over name: a reader sees the old file or the new one, never
// a part. Whatever another writer writes to the file ends in it, or the edit
// is refused and the file left as that writer left it: the bytes read are
// hashed, and the file's first bytes compared with the hash tell an append,
// collapsed too, from a rewrite, refused; just before the rename the name
// must still name the file read. With options.backupSuffix, a hard link to
// the original (or a copy) takes the backup's name just before the rename.
// After it, what still reached the old file (a writer that opened it
// before) is collapsed and appended with O_APPEND (POSIX), the old file kept
// under a link until then. On any failure before the rename the file stays
// as it was, no new file is left, and a message names it; after it, the
// message names the link that keeps the old file. Returns 0, or 1 after a
// failure.
int collapseInPlace(const char* name, const FilterOptions& options, char* buffer,
                    std::size_t capacity);

// For tests alone: called with the name of each step that an edit reaches
// ("read": the new file holds the text read so far, each round; "checked":
// the rounds are done, the text not yet ended; "backing-up": the backup's
// link or copy is made, not yet named; "looking": just before the last look
// at the original's bytes and name; "renamed"; "late": before each look at
// the old file after the rename). Null in the program.
extern void (*inPlaceStepHook)(const char* step);

#endif
