#include "del_space/del_space.h"
#include "del_space/engine.h"

#include <cstddef>

std::size_t delSpaceBuffer(char* data, std::size_t size)
{
    return delspace::collapseWhole(data, size, true);  // the start counts as a space
}
