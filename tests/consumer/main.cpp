#include <del_space/del_space.h>

#include <cstdio>
#include <cstring>

int main()
{
    char text[] = "  found    by  find_package ";
    const delSpaceFn delSpace = delSpace2;
    delSpace(text);
    std::puts(text);
    return std::strcmp(text, "found by find_package") == 0 ? 0 : 1;
}
