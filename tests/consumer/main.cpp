// A C++ program on the library, installed or as a subproject.
#include <del_space/del_space.h>

#include <cstdio>
#include <cstring>
#include <string>

int main()
{
    char text[] = "  built   from  C++ ";
    const delSpaceFn delSpace = delSpace3;
    delSpace(text);
    std::string line = "  and   a  std::string ";
    delSpaceString(line);
    std::printf("%s, %s\n", text, line.c_str());
    return std::strcmp(text, "built from C++") == 0 && line == "and a std::string" ? 0 : 1;
}
