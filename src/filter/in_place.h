#ifndef DELSPACE_IN_PLACE_H
#define DELSPACE_IN_PLACE_H

#include "filter/filter_options.h"

#include <cstddef>

// Rewrites the file name with its collapsed text (its own stream, as options
// ask), through buffer[0, capacity) with the stream's room in front of it.
// The text goes to a new file beside it, which takes the original's owner and
// permission bits, is flushed to the disk and is renamed over name: a reader
// sees the old file or the new one, never a part. On any failure the file
// stays as it was, no new file is left, and a message names it. Returns 0, or
// 1 after a failure.
int collapseInPlace(const char* name, const FilterOptions& options, char* buffer,
                    std::size_t capacity);

#endif
