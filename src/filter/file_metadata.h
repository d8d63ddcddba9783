#ifndef DELSPACE_FILE_METADATA_H
#define DELSPACE_FILE_METADATA_H

// Gives the file fd what the file original has besides its bytes: its owner
// and group where the process may give them, its extended attributes where
// it may set them, its permission bits with the set-ID and sticky bits, and
// its access ACL exactly. A write to fd may drop some of these (the set-ID
// bits, a file capability): call it after the last write. The attributes
// and the ACL need libattr and libacl at build time; without them it keeps
// the rest. Returns 0, or -1 with errno set when something that the process
// may set could not be. Nothing on Windows.
int copyMetadata(int original, int fd);

#endif
