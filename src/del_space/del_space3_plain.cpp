// delSpace3 and the engine of the sized forms where Highway is not available:
// the same techniques, a byte at a time.
#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/keep_loop.h"

#include <cstddef>

void delSpace3(char* str)
{
    terminateAt(str, keepLoop(str, 0, 0, true));
}

namespace delspace {

std::size_t compactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace)
{
    return keepSized(data, i, n, j, prevSpace);
}

std::size_t collapseWhole(char* data, std::size_t size)
{
    return collapseBytes(data, size);
}

// No vectors: the stream's byte loop does all of it.
std::size_t compactLines(char* /*data*/, std::size_t* /*i*/, std::size_t j, std::size_t /*n*/,
                         delSpaceStream* /*state*/)
{
    return j;
}

}  // namespace delspace
