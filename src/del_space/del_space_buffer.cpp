#include "del_space/del_space.h"
#include "del_space/engine.h"

#include <cstddef>

// The trailing run is cut off first: compacted, it would leave one space at
// the result's end, written at data[result], which must keep its old value.
std::size_t delSpaceBuffer(char* data, std::size_t size)
{
    return delspace::compactWhole(data, 0, 0, delspace::withoutTrailingSpaces(data, size), true);
}
