#ifndef DELSPACE_ENGINE_H
#define DELSPACE_ENGINE_H

// The engine that delSpace3 and every sized form share: built on SIMD in
// del_space3.cpp (one copy per target), as the byte loops of rules.h in
// del_space3_plain.cpp.
//
// Its words, one per idea:
//   unit    the 64 bytes that one step of a loop takes, whatever the vector
//           size, so that a unit's mask is one 64-bit word: bit k, byte k
//   rule    which bytes go: the whole-text rule (a space after a space), or
//           the per-line rule (line ends end runs too)
//   judge   work out a unit's keep mask under a rule (pack_compress-inl.h,
//           pack_shuffle-inl.h)
//   keep    the mask of the bytes that stay; kept: a judged unit, its bytes
//           and its keep mask, as the target's packing wants them
//   pack    move a unit's kept bytes together; store: write them at the
//           writer's position, "whole" (a full vector, junk behind the kept
//           bytes, where later output is sure to cover it) or "exact" (the
//           kept bytes and no byte more) (pack_compress-inl.h,
//           pack_shuffle-inl.h)
//   end     where the text stops: its terminator, found in the same aligned
//           loads as the bytes, or its size (text_end-inl.h)
//   exact   loads that touch only the caller's bytes, as the sanitizers and
//           valgrind want (exact_loads.h), against page-safe loads, which may
//           read past the end but never into another page
// The loops that join them: whole_loop-inl.h and line_loop-inl.h, one for
// each rule, shared by every target; short_string-inl.h for text of up to
// 32 bytes.

#include "del_space/del_space.h"
#include "del_space/rules.h"

#include <cstddef>

namespace delspace {

// The whole-text rule on data[0, size) with separators of a class
// (DELSPACE_SPACES, _BLANKS or _WHITESPACE), the trailing run cut first, so
// that nothing is written behind the result: afterSpace, a separator stood
// before data[0] and the leading run goes too. Returns the new length.
std::size_t collapseWhole(char* data, std::size_t size, bool afterSpace, int separators);

// The per-line rule, with the stream's class (spaces or blanks), on as much
// of data[at->read, n) as whole units can decide, stopping short of n by up
// to two units, in a state that holds nothing back (state->heldSpace and
// heldCr zero); leaves at and state as lineBytes would have them there.
void collapseLines(char* data, std::size_t n, Cursor* at, delSpaceStream* state);

}  // namespace delspace

#endif
