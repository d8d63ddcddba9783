#include "del_space/del_space.h"
#include "del_space/engine.h"

#include <cstddef>
#include <cstring>

namespace {

// The per-line rule a byte at a time, on data[i, n) written at out + j; stops
// early, once nothing is held back, when untilClear is set. A held byte is
// written only once the byte after it decides it, so the writer, which starts
// as many bytes before data as are held, never passes the reader.
std::size_t lineBytes(delSpaceStream* state, const char* data, std::size_t& i, std::size_t n,
                      char* out, std::size_t j, bool untilClear)
{
    for (; i < n; ++i) {
        if (untilClear && state->heldSpace == 0) {
            break;
        }
        const char c = data[i];
        if (state->heldCr != 0) {
            state->heldSpace = 0;
            state->heldCr = 0;
            if (c == '\n') {  // the line ends: the space before its CR goes
                out[j++] = '\r';
                out[j++] = '\n';
                state->atStart = 1;
                continue;
            }
            out[j++] = ' ';
            out[j++] = '\r';
            state->atStart = 0;
        }
        if (c == ' ') {
            state->heldSpace = state->atStart == 0 ? 1 : 0;
        } else if (c == '\r' && state->heldSpace != 0) {
            state->heldCr = 1;
        } else if (c == '\n') {
            state->heldSpace = 0;
            state->atStart = 1;
            out[j++] = c;
        } else {
            if (state->heldSpace != 0) {
                out[j++] = ' ';
                state->heldSpace = 0;
            }
            out[j++] = c;
            state->atStart = 0;
        }
    }
    return j;
}

// The whole-text rule on a piece: compacted first, so that the held space
// goes in front of it only once a word follows.
char* wholePiece(delSpaceStream* state, char* data, std::size_t* size)
{
    const bool held = state->heldSpace != 0;
    // After a held space or at the start a leading run goes; the space left
    // behind the last word is held back again.
    std::size_t j = delspace::compactWhole(data, 0, 0, *size, held || state->atStart != 0);
    const bool trailing = j > 0 && data[j - 1] == ' ';
    j -= trailing ? 1 : 0;
    *size = j;
    if (j == 0) {
        state->heldSpace = held || trailing ? 1 : 0;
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
    std::size_t i = held;
    std::size_t j = lineBytes(state, base, i, n, base, 0, true);
    if (state->heldSpace == 0) {
        j = delspace::compactLines(base, &i, j, n, state);
    }
    *size = lineBytes(state, base, i, n, base, j, false);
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
