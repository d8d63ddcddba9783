// delSpace3 where Highway is not available: the same technique, a byte at a time.
#include "del_space/del_space.h"
#include "del_space/keep_loop.h"

void delSpace3(char* str)
{
    terminateAt(str, keepLoop(str, 0, 0, true));
}
