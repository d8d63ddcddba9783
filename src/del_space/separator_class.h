#ifndef DELSPACE_SEPARATOR_CLASS_H
#define DELSPACE_SEPARATOR_CLASS_H

#include "del_space/del_space.h"

namespace delspace {

// Whether separators names one class, as the ...With forms take it: any
// other value, a mode or two classes at once, changes nothing.
inline bool isSeparatorClass(int separators)
{
    return separators == DELSPACE_SPACES || separators == DELSPACE_BLANKS ||
           separators == DELSPACE_WHITESPACE;
}

}  // namespace delspace

#endif
