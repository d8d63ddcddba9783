#include "del_space/del_space.h"
#include "driver/demo.h"
#include "host/host_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    delSpaceFn activeDelSpace = delSpace2;
    errno = 0;
    runDemo(activeDelSpace, stdout);
    // The listing must be out before the command processor prints anything,
    // even when standard output is a file or a pipe. A listing that did not
    // all get out (a full disk, a closed descriptor) is a failed run, and the
    // error flag remembers a failed call of any of the output calls.
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        const char* reason = errno != 0 ? std::strerror(errno) : "write error";
        std::fprintf(stderr, "delspace: cannot write the listing: %s\n", reason);
    }
    (void)hostCommand("pause");  // its own result does not count
    return written ? 0 : 1;
}
