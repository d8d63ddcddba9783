/* A C program on the installed library: delSpace3 pulls in the SIMD code
 * and with it Highway and, linked statically, the C++ runtime it uses. */
#include <del_space/del_space.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    char text[] = "  built   from  C ";
    char data[] = "  a   b\0  c  ";
    const size_t size = delSpaceBuffer(data, sizeof data - 1);
    delSpace3(text);
    puts(text);
    const int ok =
        strcmp(text, "built from C") == 0 && size == 6 && memcmp(data, "a b\0 c", 6) == 0;
    return ok ? 0 : 1;
}
