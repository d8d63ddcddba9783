// delSpace3 and the engine of the sized forms where Highway is not available:
// the byte loops that define the rules.
#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/rules.h"

#include <cstddef>

void delSpace3(char* str)
{
    delspace::stringBytes(str);
}

namespace delspace {

std::size_t collapseWhole(char* data, std::size_t size, bool afterSeparator, int separators)
{
    return collapseBytesWith(data, size, afterSeparator, separators);
}

// No units: the stream's byte loop does all of it.
void collapseLines(char* /*data*/, std::size_t /*n*/, Cursor* /*at*/, delSpaceStream* /*state*/) {}

}  // namespace delspace
