#ifndef DELSPACE_DEMO_H
#define DELSPACE_DEMO_H

#include "del_space/del_space.h"

#include <cstdio>

// Fills a fresh table of test strings from the constant template, prints it
// under "Before:", applies delSpace to each row in order, and prints it again
// under "After:". Every row is bracketed so that leading and trailing spaces
// show. The template itself is never changed, so every run prints the same.
void runDemo(delSpaceFn delSpace, std::FILE* out);

#endif
