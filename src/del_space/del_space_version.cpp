/*
 * Joins the version numbers into one literal.
 */
#include "del_space/del_space.h"

#define DELSPACE_TEXT(x) #x
// Expands x first: # alone would quote the macro's name.
#define DELSPACE_NUMBER(x) DELSPACE_TEXT(x)

const char* delSpaceVersion(void)
{
    return DELSPACE_NUMBER(DELSPACE_VERSION_MAJOR) "." DELSPACE_NUMBER(
        DELSPACE_VERSION_MINOR) "." DELSPACE_NUMBER(DELSPACE_VERSION_PATCH);
}
