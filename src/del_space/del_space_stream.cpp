#include "del_space/del_space.h"
#include "del_space/engine.h"

#include <cstddef>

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

}  // namespace

void delSpaceStreamInit(delSpaceStream* state, int perLine)
{
    state->perLine = perLine != 0 ? 1 : 0;
    state->atStart = 1;
    state->heldSpace = 0;
    state->heldCr = 0;
}

// Works on base = data - held, so that the held bytes, once final, stand in
// front of the piece's own output in one run.
char* delSpaceStreamChunk(delSpaceStream* state, char* data, std::size_t* size)
{
    const std::size_t held = state->heldSpace + state->heldCr;
    char* base = data - held;
    const std::size_t n = held + *size;
    std::size_t j = 0;
    if (state->perLine == 0) {
        // The held space goes in front at once; if nothing but spaces follow,
        // it is the output's last byte and is held back again below.
        if (held != 0) {
            base[0] = ' ';
        }
        j = delspace::compactWhole(base, held, held, n, held != 0 || state->atStart != 0);
        state->heldSpace = j > 0 && base[j - 1] == ' ' ? 1 : 0;
        j -= state->heldSpace;
        state->atStart = state->atStart != 0 && j == 0 && state->heldSpace == 0 ? 1 : 0;
    } else {
        std::size_t i = held;
        j = lineBytes(state, base, i, n, base, j, true);
        if (state->heldSpace == 0) {
            j = delspace::compactLines(base, &i, j, n, state);
        }
        j = lineBytes(state, base, i, n, base, j, false);
    }
    *size = j;
    return base;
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
