#include "del_space/del_space.h"

#include <cstddef>

void delSpaceStreamInit(delSpaceStream* state, int perLine)
{
    state->perLine = perLine != 0 ? 1 : 0;
    state->atStart = 1;
    state->heldSpace = 0;
    state->heldCr = 0;
}

// The held bytes are written only once the byte after them decides them, at
// most as many as were held plus those read, so the writer, which starts the
// held count before data, never passes the reader.
char* delSpaceStreamChunk(delSpaceStream* state, char* data, std::size_t* size)
{
    char* out = data - state->heldSpace - state->heldCr;
    std::size_t j = 0;
    const std::size_t n = *size;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (state->heldCr != 0) {
            state->heldSpace = 0;
            state->heldCr = 0;
            if (c == '\n') {  // the line ends: the space before it goes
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
        } else if (state->perLine != 0 && c == '\r' && state->heldSpace != 0) {
            state->heldCr = 1;
        } else if (state->perLine != 0 && c == '\n') {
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
    *size = j;
    return out;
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
