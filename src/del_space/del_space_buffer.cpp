/*
 * Collapses separator runs of a sized buffer in place through collapseWhole and returns the new
 * length.
 */
#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/separator_class.h"

#include <cstddef>

std::size_t delSpaceBuffer(char* data, std::size_t size)
{
    return delspace::collapseWhole(data, size, true,
                                   DELSPACE_SPACES);  // the start counts as a space
}

std::size_t delSpaceBufferWith(char* data, std::size_t size, int separators)
{
    // A class that isSeparatorClass refuses leaves the bytes untouched, so size stands.
    if (!delspace::isSeparatorClass(separators)) {
        return size;
    }
    return delspace::collapseWhole(data, size, true, separators);
}
