#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/rules.h"

#include <cstddef>
#include <cstring>

namespace {

const int classBits = DELSPACE_BLANKS | DELSPACE_WHITESPACE;

int separatorsOf(const delSpaceStream* state)
{
    return state->flags & classBits;
}

bool perLine(const delSpaceStream* state)
{
    return (state->flags & DELSPACE_PER_LINE) != 0;
}

// The whole-text rule on a piece: its trailing run is cut first and held
// back as one space, so that nothing is written behind the output; the held
// space goes in front of the piece only once a word follows.
template <class Sep> char* wholePiece(delSpaceStream* state, char* data, std::size_t* size)
{
    const bool held = state->heldSpace != 0;
    const bool trailing = *size > 0 && Sep::is(data[*size - 1]);
    // After a held space or at the start a leading run goes.
    const std::size_t j =
        delspace::collapseWhole(data, *size, held || state->atStart != 0, Sep::flag);
    *size = j;
    if (j == 0) {
        state->heldSpace = (held || trailing) && state->atStart == 0 ? 1 : 0;
        return data;
    }
    state->heldSpace = trailing ? 1 : 0;
    state->atStart = 0;
    if (!held) {
        return data;
    }
    *size += 1;
    data[-1] = ' ';  // a word follows: the held space is final
    return data - 1;
}

// The per-line rule on a piece: the writer starts at data - held and writes
// a held byte only once the byte after it decides it.
template <class Sep> char* linePiece(delSpaceStream* state, char* data, std::size_t* size)
{
    const std::size_t held = state->heldSpace + state->heldCr;
    char* base = data - held;
    const std::size_t n = held + *size;
    delspace::Cursor at{held, 0};
    delspace::lineBytes<Sep>(base, n, at, state, true);
    if (state->heldSpace == 0) {
        delspace::collapseLines(base, n, &at, state);
    }
    delspace::lineBytes<Sep>(base, n, at, state, false);
    *size = at.write;
    return base;
}

void start(delSpaceStream* state, int flags)
{
    state->flags = static_cast<unsigned char>(flags);
    state->atStart = 1;
    state->heldSpace = 0;
    state->heldCr = 0;
}

}  // namespace

void delSpaceStreamInit(delSpaceStream* state, int mode)
{
    start(state, mode != DELSPACE_WHOLE ? DELSPACE_PER_LINE : DELSPACE_WHOLE);
}

int delSpaceStreamInitWith(delSpaceStream* state, int flags)
{
    const int separators = flags & classBits;
    if ((flags & ~(DELSPACE_PER_LINE | classBits)) != 0 || separators == classBits ||
        (flags == (DELSPACE_PER_LINE | DELSPACE_WHITESPACE))) {
        return -1;
    }
    start(state, flags);
    return 0;
}

// Either way only bytes of the returned output are written in front of data.
char* delSpaceStreamChunk(delSpaceStream* state, char* data, std::size_t* size)
{
    const bool lines = perLine(state);
    return delspace::bySeparators(separatorsOf(state), [&](auto sep) {
        using Sep = decltype(sep);
        if constexpr (Sep::is('\n')) {
            return wholePiece<Sep>(state, data, size);  // no line mode has it
        } else {
            return lines ? linePiece<Sep>(state, data, size) : wholePiece<Sep>(state, data, size);
        }
    });
}

// The piece moves to where the held bytes would end, so that the output
// begins at out: a move only when out is not already held bytes before data,
// and none for an empty piece, whose data may be null.
std::size_t delSpaceStreamChunkTo(delSpaceStream* state, const char* data, std::size_t size,
                                  char* out)
{
    char* piece = out + state->heldSpace + state->heldCr;
    if (piece != data && size != 0) {
        std::memmove(piece, data, size);
    }
    const char* begin = delSpaceStreamChunk(state, piece, &size);
    if (begin != out && size != 0) {
        std::memmove(out, begin, size);
    }
    return size;
}

std::size_t delSpaceStreamEnd(delSpaceStream* state, char* out)
{
    std::size_t j = 0;
    if (state->heldCr != 0) {  // a CR at the very end is a word byte
        out[j++] = ' ';
        out[j++] = '\r';
    }
    start(state, state->flags);
    return j;
}
