#ifndef DELSPACE_COLLAPSE_INPUT_H
#define DELSPACE_COLLAPSE_INPUT_H

#include "del_space/del_space.h"
#include "filter/block_reader.h"
#include "filter/content_hash.h"

#include <cstddef>

enum CollapseResult { collapseDone, collapseReadFailed, collapseWriteFailed };

// Reads fd to its end, piece by piece into buffer[0, capacity), collapses each
// piece into the stream and writes what is final to the descriptor out. The
// DELSPACE_STREAM_HOLD bytes before buffer must be writable: the bytes that the
// stream held back from the piece before are written there. Memory stays the
// buffer's however long a line or a run of spaces is. On a failure errno says
// why; what was read before it has been written.
// For an edit in place, hash, where given, takes every byte read, before it
// is collapsed.
CollapseResult collapseInput(delSpaceStream* stream, int fd, char* buffer, std::size_t capacity,
                             int out, ContentHash* hash = nullptr);

// As collapseInput, but what reader reads, collapsed piece by piece, each of
// at most pieceSize bytes (the splits of the reads that the blocks gather).
// The DELSPACE_STREAM_HOLD bytes before each block must be writable.
CollapseResult collapseBlocks(delSpaceStream* stream, BlockReader& reader, std::size_t pieceSize,
                              int out);

#endif
