#ifndef DELSPACE_ENGINE_H
#define DELSPACE_ENGINE_H

#include "del_space/del_space.h"

#include <cstddef>

// The compaction that every sized form shares: delSpaceBuffer and the stream.
// Built on SIMD in del_space3.cpp, as byte loops in del_space3_plain.cpp.
namespace delspace {

// The whole-text rule on data[i, n): a byte is kept unless it is a space after
// a space, prevSpace saying whether data[i - 1] counts as one. The kept bytes
// move down to data + j (j <= i); returns the new write position. Nothing is
// written behind it, and a trailing space stays for the caller to judge.
std::size_t compactWhole(char* data, std::size_t i, std::size_t j, std::size_t n, bool prevSpace);

// delSpaceBuffer's rule on data[0, size), the trailing run cut first:
// compacted, it would leave one space at the result's end, written at
// data[result], which must keep its old value. Returns the new length.
std::size_t collapseWhole(char* data, std::size_t size);

// The per-line rule on as much of data[*i, n) as whole vectors can decide,
// stopping short of n by up to two units. Starts in a state that holds
// nothing back (state->heldSpace and heldCr zero) and leaves state as the byte
// loop would have it at the new *i. Returns the new write position.
std::size_t compactLines(char* data, std::size_t* i, std::size_t j, std::size_t n,
                         delSpaceStream* state);

}  // namespace delspace

#endif
