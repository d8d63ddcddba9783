#include "del_space/del_space.h"
#include "driver/demo.h"
#include "host/host_command.h"

#include <cstdio>

int main()
{
    delSpaceFn activeDelSpace = delSpace2;
    runDemo(activeDelSpace, stdout);
    // The listing must be out before the command processor prints anything,
    // even when standard output is a file or a pipe.
    std::fflush(stdout);
    (void)hostCommand("pause");
    return 0;
}
