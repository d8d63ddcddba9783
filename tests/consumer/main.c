/* A C program on the installed library, linked by the C compiler, which
 * needs nothing of C++ for it, static or shared. */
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

    /* A stream per line, each piece collapsed in its own buffer. */
    delSpaceStream stream;
    char piece[16] = "x  \r";
    char end[DELSPACE_STREAM_HOLD];
    delSpaceStreamInit(&stream, DELSPACE_PER_LINE);
    const size_t first = delSpaceStreamChunkTo(&stream, piece, 4, piece);
    memcpy(piece, "\ny", 2);
    const size_t second = delSpaceStreamChunkTo(&stream, piece, 2, piece);
    const size_t last = delSpaceStreamEnd(&stream, end);

    const int ok = strcmp(text, "built from C") == 0 && size == 6 &&
                   memcmp(data, "a b\0 c", 6) == 0 && first == 1 && second == 3 &&
                   memcmp(piece, "\r\ny", 3) == 0 && last == 0;
    return ok ? 0 : 1;
}
