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

// Splits a heap copy into words with strtok and joins them back into str with
// strcat, always appending at the output's known end. O(n) time, n + 1 bytes
// of heap; if that allocation fails it collapses in place like delSpace2.
// Not reentrant: strtok keeps its position inside the C library between the
// calls of one run, so it must not run concurrently with any other strtok user.
void delSpace0(char* str);

// Scans the words out of str with sscanf ("%*[ ]" skips a run, "%49[^ ]" reads
// up to 49 bytes of a word) and joins them with strcat in a heap buffer that
// is copied back at the end. Each scan sees only a small window at the cursor,
// so the time is O(n), not O(n^2); words of any length come back whole. n + 1
// bytes of heap; if that allocation fails it collapses in place like delSpace2.
void delSpace1(char* str);

// Compacts the string within its own bytes: a reader index runs ahead of a
// writer index, so every byte is read before it can be overwritten.
// One pass, O(n) time; takes no memory and calls no library function.
void delSpace2(char* str);

// Keeps every byte but a space that follows a space (the start counts as a
// space), compacting the kept bytes towards the start many at a time with
// SIMD, then drops a trailing space. It finds the end of each 4 KiB piece
// before it loads a vector there, so no load reaches past the terminator, and
// it stores only bytes of the result. O(n) time, one pass, no memory. The
// best SIMD target of the CPU is chosen at run time (Highway); builds without
// Highway run the same technique a byte at a time.
void delSpace3(char* str);

#endif
