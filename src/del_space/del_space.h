#ifndef DELSPACE_DEL_SPACE_H
#define DELSPACE_DEL_SPACE_H

/* Routines that remove redundant spaces in place:
 *   "   Test    string    2   "  ->  "Test string 2"
 * Every routine keeps one contract. Only the byte 0x20 separates words; tabs,
 * line feeds and every other byte belong to words (the ...With forms take a
 * wider class of separators, each run of which becomes one space). Each run of spaces between
 * two words becomes one space, spaces before the first and after the last word
 * go, and text without words becomes empty. The result is never longer than
 * the input, and only its bytes are written (for a string, its terminator
 * too): the bytes behind it keep their old values. Nothing is checked or
 * reported. Every routine is reentrant and may run on many threads at once.
 * The sized forms take empty input through any pointer, null included (as
 * an empty std::vector's data() gives), and touch no byte of it.
 * The header compiles as C and as C++; the routines have C linkage. */

#include <stddef.h>

#if defined(_WIN32) || !defined(__GNUC__)
#define DELSPACE_API
#else
#define DELSPACE_API __attribute__((visibility("default")))
#endif

/* The version of this header, the library's MAJOR.MINOR.PATCH. The shared
 * library's name carries MAJOR, which changes only where the binary
 * interface does. */
#define DELSPACE_VERSION_MAJOR 1
#define DELSPACE_VERSION_MINOR 1
#define DELSPACE_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library that runs, "MAJOR.MINOR.PATCH" (a shared
 * library newer than the header that a program was built with may differ
 * from the macros): a static string. O(1). */
DELSPACE_API const char* delSpaceVersion(void);

/* The routines over one NUL-terminated string: str must be a valid, writable,
 * NUL-terminated string, which is rewritten in place. */
typedef void (*delSpaceFn)(char* str);

/* Splits a heap copy into words with the tokenizer and joins them back into
 * str with strcat, always appending at the output's known end. The tokenizer
 * is strtok_r (strtok_s on Windows), whose position the routine keeps itself,
 * so a caller may use it inside a strtok loop of its own. O(n) time, n + 1
 * bytes of heap; if that allocation fails it collapses in place like delSpace2. */
DELSPACE_API void delSpace0(char* str);

/* Scans the words out of str with sscanf ("%*[ ]" skips a run, "%49[^ ]" reads
 * up to 49 bytes of a word) and joins them with strcat in a heap buffer that
 * is copied back at the end. Each scan sees only a small window at the cursor,
 * so the time is O(n), not O(n^2); words of any length come back whole. n + 1
 * bytes of heap; if that allocation fails it collapses in place like delSpace2. */
DELSPACE_API void delSpace1(char* str);

/* Compacts the string within its own bytes: a reader index runs ahead of a
 * writer index, so every byte is read before it can be overwritten.
 * One pass, O(n) time; takes no memory and calls no library function. */
DELSPACE_API void delSpace2(char* str);

/* Keeps every byte but a space that a space follows, after a leading run
 * that goes whole, compacting the kept bytes towards the start 64 at a time
 * with SIMD, then drops a trailing space. The best SIMD target of the CPU is
 * chosen at run time, from the library's own reading of the CPU; builds
 * without Highway run the same rule a byte at a time. A unit's kept bytes
 * are packed by a native byte compress where AVX-512 has one, elsewhere by
 * byte shuffles, 8 bytes per table lookup. The terminator is found in the
 * same aligned loads that take the bytes, so no load reaches into a page
 * that the string does not; a string that ends within 32 bytes of its start
 * takes one load checked to stay within its page and a few vector steps.
 * Bytes behind the result are never stored to, even transiently: a store
 * that leaves junk behind the kept bytes is made only where later output
 * is known to cover it. Under AddressSanitizer and valgrind the loads stay
 * within the string. O(n) time, one pass, no memory. */
DELSPACE_API void delSpace3(char* str);

/* delSpace3's technique on size bytes that need no terminator: every byte but
 * 0x20 is a word byte, NUL included. Returns the new length; only
 * data[0, result) is written, and no terminator.
 *   "  a   b\0  c  " (14 bytes)  ->  "a b\0 c" (7 bytes)
 * O(n) time, no memory. */
DELSPACE_API size_t delSpaceBuffer(char* data, size_t size);

/* The flags of the sized forms, whose bits combine. The modes of a stream,
 * for delSpaceStreamInit and delSpaceStreamInitWith: DELSPACE_WHOLE,
 * DELSPACE_PER_LINE. The classes of separators, for the ...With forms and
 * delSpaceStreamInitWith: DELSPACE_SPACES, 0x20 alone (the rule of every
 * other routine); DELSPACE_BLANKS, 0x20 and tab (0x09); DELSPACE_WHITESPACE,
 * 0x20 and tab to CR (0x09 to 0x0D: tab, LF, VT, FF, CR). Every run of
 * separators between two words becomes one 0x20, whatever bytes it held, and
 * those before the first and after the last word go; every other byte is a
 * word byte, NUL included. C takes them as ints; in C++ a mode where a class
 * belongs does not compile (see the end of this header). */
enum delSpaceMode { DELSPACE_WHOLE = 0, DELSPACE_PER_LINE = 1 };
enum delSpaceClass { DELSPACE_SPACES = 0, DELSPACE_BLANKS = 2, DELSPACE_WHITESPACE = 4 };

/* delSpace3 with separators of a class: the string's length first, then the
 * sized engine of delSpaceBufferWith over it, and the terminator at the new
 * end. DELSPACE_SPACES is delSpace3 itself.
 *   " \ta\t\tb \n" with DELSPACE_BLANKS  ->  "a b \n"
 * Any other value of separators changes nothing. O(n) time, two passes
 * (strlen, then the collapse), no memory. */
DELSPACE_API void delSpace3With(char* str, int separators);

/* delSpaceBuffer with separators of a class:
 *   " \ta\t\tb \n" with DELSPACE_BLANKS       ->  "a b \n"
 *   " \ta\t\tb \n" with DELSPACE_WHITESPACE   ->  "a b"
 * Any other value of separators changes nothing and returns size. Each class
 * runs the same SIMD engine as delSpaceBuffer. O(n) time, no memory. */
DELSPACE_API size_t delSpaceBufferWith(char* data, size_t size, int separators);

/* delSpaceBuffer on const input, with the result at out, a buffer of size
 * bytes of the caller's: either data itself or memory that does not overlap
 * data[0, size). Returns the new length; only out[0, result) is written,
 * nothing at or past it. The input goes through a buffer on the stack 4 KiB
 * at a time, collapsed there by the same SIMD engine as a stream of pieces
 * and copied out in its final form, so nothing behind the result is ever
 * written; in place it is delSpaceBuffer.
 *   "  a   b  " (9 bytes)  ->  out: "a b" (3 bytes)
 * O(n) time, one pass over data and out (each piece copied twice within the
 * stack's cache lines), no heap memory. */
DELSPACE_API size_t delSpaceBufferTo(const char* data, size_t size, char* out);

/* delSpaceBufferTo with separators of a class, as delSpaceBufferWith has
 * them. Any other value of separators copies the input unchanged (in place:
 * changes nothing) and returns size. O(n) time, one pass, no heap memory. */
DELSPACE_API size_t delSpaceBufferWithTo(const char* data, size_t size, int separators, char* out);

/* A stream collapsed piece by piece, with any split giving the output of the
 * whole. The caller owns the state; nothing else is kept between calls. A
 * space after a word is held back until the next byte shows whether another
 * word follows (per line, a CR behind it too, until the next byte shows
 * whether it ends the line), so at most two bytes are held back at a time:
 * heldSpace + heldCr of them. */
typedef struct delSpaceStream {
    unsigned char flags;     /* the mode (bit 0: per line), ORed with a class */
    unsigned char atStart;   /* no word byte yet (per line: in this line) */
    unsigned char heldSpace; /* one space is held back */
    unsigned char heldCr;    /* per line: a CR behind the held space too */
} delSpaceStream;

/* The most bytes that are held back, and so the most that a piece's output
 * begins in front of it. */
#define DELSPACE_STREAM_HOLD 2

/* Starts a stream. DELSPACE_WHOLE: the whole stream is one text.
 * DELSPACE_PER_LINE (or any other nonzero mode): every line gets the contract
 * on its own; a line ends at LF, and the LF, with a CR right before it, stays
 * as its end: "  a   b  \r\n" -> "a b\r\n". A CR anywhere else is a word
 * byte, a CR at the very end of the stream too. Its output, collapsed once
 * more, stays as it is, but for a CR between separators before an LF: the
 * first pass keeps "a \r \n" as "a \r\n" (that CR is a word byte), and a
 * second makes it "a\r\n". */
DELSPACE_API void delSpaceStreamInit(delSpaceStream* state, int mode);

/* Starts a stream whose separators are of a class: flags is DELSPACE_WHOLE or
 * DELSPACE_PER_LINE ORed with DELSPACE_SPACES, DELSPACE_BLANKS or
 * DELSPACE_WHITESPACE. Per line with blanks, a line still ends at LF with
 * the CR right before it: "a \t\r\n" -> "a\r\n". Returns 0; or, leaving
 * *state untouched, nonzero for an unknown bit, two classes at once, or
 * DELSPACE_PER_LINE | DELSPACE_WHITESPACE, where a line end could not also
 * be a separator. */
DELSPACE_API int delSpaceStreamInitWith(delSpaceStream* state, int flags);

/* Collapses the next piece, data[0, *size), in place. Returns where the final
 * output of this call begins and sets *size to its length; it ends at or
 * before data + *size (the old size). The output begins up to as many bytes
 * before data as were held back from earlier pieces, where the held bytes go
 * once they turn out to be final. Only bytes of the returned output are
 * written in front of data: none for the first piece of a stream, none when
 * nothing is held, none that the returned output does not hold. So the
 * DELSPACE_STREAM_HOLD bytes before data must be writable memory of the
 * caller's, unless it is the stream's first piece; delSpaceStreamChunkTo
 * needs no such room.
 *   pieces "a  " and " b": "a" and then " b"
 * O(n) time, no memory. */
DELSPACE_API char* delSpaceStreamChunk(delSpaceStream* state, char* data, size_t* size);

/* delSpaceStreamChunk with the output at out, for pieces in buffers of their
 * own: out has room for size + DELSPACE_STREAM_HOLD bytes and may overlap
 * data, or be data itself. Returns the length of the output, out[0, result).
 * Where out is not held bytes before data, the piece is first moved there. */
DELSPACE_API size_t delSpaceStreamChunkTo(delSpaceStream* state, const char* data, size_t size,
                                          char* out);

/* Ends the stream: writes to out the held-back bytes that the end makes final
 * (at most DELSPACE_STREAM_HOLD: per line, a held space and the CR behind it)
 * and returns how many. The state then starts a new stream of the same kind,
 * its mode and class kept. */
DELSPACE_API size_t delSpaceStreamEnd(delSpaceStream* state, char* out);

#ifdef __cplusplus
}

#include <string>
#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#include <string_view>
#endif

/* C++ takes a mode and a class as two types: a mode where a class belongs
 * (or a class where a mode belongs) picks one of these deleted overloads
 * and does not compile, where C would take it as an int that changes
 * nothing. A mode ORed with a class is an int, as the flags of
 * delSpaceStreamInitWith. An int of any value still compiles, as in C. */
constexpr int operator|(delSpaceMode mode, delSpaceClass separators)
{
    return static_cast<int>(mode) | static_cast<int>(separators);
}
constexpr int operator|(delSpaceClass separators, delSpaceMode mode)
{
    return static_cast<int>(separators) | static_cast<int>(mode);
}
void delSpace3With(char* str, delSpaceMode) = delete;
size_t delSpaceBufferWith(char* data, size_t size, delSpaceMode) = delete;
size_t delSpaceBufferWithTo(const char* data, size_t size, delSpaceMode, char* out) = delete;
void delSpaceStreamInit(delSpaceStream* state, delSpaceClass) = delete;

/* delSpaceBuffer on a std::string, resized to the result. */
inline void delSpaceString(std::string& text)
{
    text.resize(delSpaceBuffer(&text[0], text.size()));
}

/* delSpaceBufferWith on a std::string, resized to the result. */
inline void delSpaceString(std::string& text, int separators)
{
    text.resize(delSpaceBufferWith(&text[0], text.size(), separators));
}
void delSpaceString(std::string& text, delSpaceMode) = delete;

#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
/* delSpaceBufferWithTo from a std::string_view (a literal, a const string, a
 * part of one) into a new std::string; a non-const std::string takes the
 * in-place overloads above. Its result is the only output: dropping it
 * warns.
 *   delSpaceString(std::string_view("  a   b "))  ->  "a b" */
[[nodiscard]] inline std::string delSpaceString(std::string_view text,
                                                int separators = DELSPACE_SPACES)
{
    std::string out(text.size(), '\0');
    out.resize(delSpaceBufferWithTo(text.data(), text.size(), separators, &out[0]));
    return out;
}
std::string delSpaceString(std::string_view text, delSpaceMode) = delete;
#endif
#endif

#endif
