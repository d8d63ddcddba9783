#include "del_space/del_space.h"
#include "del_space/engine.h"
#include "del_space/rules.h"

#include <cstddef>
#include <cstring>

namespace {

// The whole-text rule on a piece: its trailing run is cut first and held
// back as one space, so that nothing is written behind the output; the held
// space goes in front of the piece only once a word follows.
char* wholePiece(delSpaceStream* state, char* data, std::size_t* size)
{
    const bool held = state->heldSpace != 0;
    const bool trailing = *size > 0 && data[*size - 1] == ' ';
    // After a held space or at the start a leading run goes.
    const std::size_t j = delspace::collapseWhole(data, *size, held || state->atStart != 0);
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
char* linePiece(delSpaceStream* state, char* data, std::size_t* size)
{
    const std::size_t held = state->heldSpace + state->heldCr;
    char* base = data - held;
    const std::size_t n = held + *size;
    delspace::Cursor at{held, 0};
    delspace::lineBytes(state, base, at, n, true);
    if (state->heldSpace == 0) {
        delspace::collapseLines(base, n, &at, state);
    }
    delspace::lineBytes(state, base, at, n, false);
    *size = at.write;
    return base;
}

}  // namespace

void delSpaceStreamInit(delSpaceStream* state, int mode)
{
    state->perLine = mode != DELSPACE_WHOLE ? 1 : 0;
    state->atStart = 1;
    state->heldSpace = 0;
    state->heldCr = 0;
}

// Either way only bytes of the returned output are written in front of data.
char* delSpaceStreamChunk(delSpaceStream* state, char* data, std::size_t* size)
{
    return state->perLine == 0 ? wholePiece(state, data, size) : linePiece(state, data, size);
}

// The piece moves to where the held bytes would end, so that the output
// begins at out: a move only when out is not already held bytes before data.
std::size_t delSpaceStreamChunkTo(delSpaceStream* state, const char* data, std::size_t size,
                                  char* out)
{
    char* piece = out + state->heldSpace + state->heldCr;
    if (piece != data) {
        std::memmove(piece, data, size);
    }
    const char* begin = delSpaceStreamChunk(state, piece, &size);
    if (begin != out) {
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
    delSpaceStreamInit(state, state->perLine);
    return j;
}
