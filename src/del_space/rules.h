#ifndef DELSPACE_RULES_H
#define DELSPACE_RULES_H

#include "del_space/del_space.h"

#include <cstddef>

// The rules a byte at a time: their one definition. The builds and targets
// without vectors run these loops, the vector loops hand them what units
// cannot decide, and the tests hold every judging function against them, for
// every class.
namespace delspace {

// Where a loop stands in a text that it rewrites in place: it reads at read
// and writes at write, which never passes read, so every byte is read before
// it can be overwritten.
struct Cursor {
    std::size_t read;
    std::size_t write;
};

// Which bytes separate words: the classes of delSpaceBufferWith and the
// stream, one type each, so that every loop is built for one class and
// tests no class at run time. Every other byte is a word byte.
struct Spaces {
    static constexpr int flag = DELSPACE_SPACES;
    static constexpr bool is(char c)
    {
        return c == ' ';
    }
};

struct Blanks {
    static constexpr int flag = DELSPACE_BLANKS;
    static constexpr bool is(char c)
    {
        return c == ' ' || c == '\t';
    }
};

// The ASCII whitespace: space, and tab to CR (tab, LF, VT, FF, CR).
struct Whitespace {
    static constexpr int flag = DELSPACE_WHITESPACE;
    static constexpr bool is(char c)
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
};

// The classes besides spaces: a class joins the library here, and with its
// flag in del_space.h.
template <class... Classes> struct ClassList {
};
using WiderClasses = ClassList<Blanks, Whitespace>;
// Those of them that the per-line rule takes: no line end among them.
using WiderLineClasses = ClassList<Blanks>;

template <class F, class... Classes> bool byClassIn(int separators, F& f, ClassList<Classes...>)
{
    return ((separators == Classes::flag && (f(Classes{}), true)) || ...);
}

// f called with the wider class that separators names, and true; false,
// and f not called, for any other value. f is called in place of a plain
// test for each class, which g++ 12 inlines where it leaves a lambda that
// returns out of line.
template <class F> bool byWiderClass(int separators, F&& f)
{
    return byClassIn(separators, f, WiderClasses{});
}

// The same for the classes that the per-line rule takes.
template <class F> bool byWiderLineClass(int separators, F&& f)
{
    return byClassIn(separators, f, WiderLineClasses{});
}

// f called with the class that separators names; any other value is spaces.
template <class F> auto bySeparators(int separators, F&& f)
{
    decltype(f(Spaces{})) result{};
    if (!byWiderClass(separators, [&](auto sep) { result = f(sep); })) {
        result = f(Spaces{});
    }
    return result;
}

// The whole-text rule, judged where each run ends: a byte stays unless it
// is a separator and the byte after it is one too. The last separator of a
// run stays, which gives the same text as keeping the first, and needs no
// carry from the bytes before; as it is written it becomes a space.
template <class Sep = Spaces> inline bool keptByWhole(char c, char after)
{
    return !Sep::is(c) || !Sep::is(after);
}

// A kept byte as it is written: a separator becomes a space.
template <class Sep = Spaces> inline char written(char c)
{
    return Sep::is(c) ? ' ' : c;
}

// The whole-text rule on data[0, n), NUL a byte like any other: every run
// of separators becomes one space. afterSeparator: a separator stood before
// data[0], so a leading run goes (true at the start of a text). The byte
// after data[n - 1] counts as a word byte. The kept bytes move down to
// data[0, result); a trailing space stays for the caller to judge.
template <class Sep = Spaces>
inline std::size_t wholeBytes(char* data, std::size_t n, bool afterSeparator)
{
    std::size_t i = 0;
    while (afterSeparator && i < n && Sep::is(data[i])) {
        ++i;
    }
    std::size_t j = 0;
    for (; i < n; ++i) {
        if (keptByWhole<Sep>(data[i], i + 1 < n ? data[i + 1] : '\0')) {
            data[j++] = written<Sep>(data[i]);
        }
    }
    return j;
}

// size less the run of separators that data[0, size) ends with.
template <class Sep = Spaces> inline std::size_t trimmedSize(const char* data, std::size_t size)
{
    while (size > 0 && Sep::is(data[size - 1])) {
        --size;
    }
    return size;
}

// The whole-text rule with the trailing run cut first, so that nothing is
// written behind the result: delSpaceBuffer's rule.
template <class Sep = Spaces>
inline std::size_t collapseBytes(char* data, std::size_t size, bool afterSeparator)
{
    return wholeBytes<Sep>(data, trimmedSize<Sep>(data, size), afterSeparator);
}

// The one space that a trailing run leaves behind the last word goes, and
// the string ends at j. Without a branch on it: whether a text ends in a
// space is a coin toss.
inline void terminateAt(char* str, std::size_t j)
{
    if (j > 0) {
        j -= static_cast<std::size_t>(str[j - 1] == ' ');
    }
    str[j] = '\0';
}

// collapseBytes for the class that separators names (any other value:
// spaces): the engine where no vector target runs.
inline std::size_t collapseBytesWith(char* data, std::size_t size, bool afterSeparator,
                                     int separators)
{
    return bySeparators(separators, [&](auto sep) {
        return collapseBytes<decltype(sep)>(data, size, afterSeparator);
    });
}

// delSpace3's rule a byte at a time, up to the terminator, which ends a run
// like a word byte.
inline void stringBytes(char* str)
{
    std::size_t i = 0;
    while (str[i] == ' ') {  // the start counts as a space
        ++i;
    }
    std::size_t j = 0;
    for (; str[i] != '\0'; ++i) {
        if (keptByWhole(str[i], str[i + 1])) {
            str[j++] = str[i];
        }
    }
    terminateAt(str, j);
}

// The per-line rule on data[at.read, n), written from data + at.write, in
// the stream's state: a line ends at LF, and a CR right before it belongs to
// the line end; separators are spaces or blanks, never a line end. A
// separator after a word is held back as a space until the next byte shows
// whether a word follows, and a CR behind it until the next byte shows
// whether it ends the line; a held byte is written only then, so the writer
// never passes the reader. untilClear: stops as soon as nothing is held.
template <class Sep = Spaces>
inline void lineBytes(char* data, std::size_t n, Cursor& at, delSpaceStream* state, bool untilClear)
{
    static_assert(!Sep::is('\n') && !Sep::is('\r'), "a line end is no separator");
    std::size_t j = at.write;
    std::size_t i = at.read;
    for (; i < n && !(untilClear && state->heldSpace == 0); ++i) {
        const char c = data[i];
        if (state->heldCr != 0) {
            state->heldSpace = 0;
            state->heldCr = 0;
            if (c == '\n') {  // the line ends: the space before its CR goes
                data[j++] = '\r';
                data[j++] = '\n';
                state->atStart = 1;
                continue;
            }
            data[j++] = ' ';
            data[j++] = '\r';
            state->atStart = 0;
        }
        if (Sep::is(c)) {
            state->heldSpace = state->atStart == 0 ? 1 : 0;
        } else if (c == '\r' && state->heldSpace != 0) {
            state->heldCr = 1;
        } else if (c == '\n') {
            state->heldSpace = 0;
            state->atStart = 1;
            data[j++] = c;
        } else {
            if (state->heldSpace != 0) {
                data[j++] = ' ';
                state->heldSpace = 0;
            }
            data[j++] = c;
            state->atStart = 0;
        }
    }
    at = {i, j};
}

}  // namespace delspace

#endif
