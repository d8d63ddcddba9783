#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/separator_class.h"

#include <cstring>

// The string's length first: the engine of the classes goes by size, and its
// terminator is then written at the new end alone.
void delSpace3With(char* str, int separators)
{
    if (separators == DELSPACE_SPACES) {
        delSpace3(str);
    } else if (delspace::isSeparatorClass(separators)) {
        str[delspace::collapseWhole(str, std::strlen(str), true, separators)] = '\0';
    }
}
