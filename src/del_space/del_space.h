#ifndef DELSPACE_DEL_SPACE_H
#define DELSPACE_DEL_SPACE_H

// Routines that remove redundant spaces from a string in place:
//   "   Test    string    2   "  ->  "Test string 2"
// Every routine keeps one contract. Only the byte 0x20 separates words; tabs,
// line feeds and every other byte belong to words. Each run of spaces between
// two words becomes one space, spaces before the first and after the last word
// go, and a string without words becomes "". The result is never longer than
// the input, and only its bytes and its terminator are written: the bytes of
// the array behind the new terminator keep their old values. The argument must
// be a valid, writable, NUL-terminated string; nothing is checked or reported.
using delSpaceFn = void (*)(char* str);

// Compacts the string within its own bytes: a reader index runs ahead of a
// writer index, so every byte is read before it can be overwritten.
// One pass, O(n) time; takes no memory and calls no library function.
void delSpace2(char* str);

#endif
