#ifndef DELSPACE_ENGINE_H
#define DELSPACE_ENGINE_H

// The engine that delSpace3 and every sized form share: built on SIMD in
// del_space3.cpp (one copy per target), as the byte loops of rules.h where
// no vector target runs.
//
// Its files, in the order in which they build on each other: unit-inl.h,
// separators-inl.h, clean_span-inl.h; the two files of per-target code,
// pack_compress-inl.h and pack_shuffle-inl.h, which engine_config.h's
// capabilities choose between; judges-inl.h, the one place where the class
// of separators meets the loops; store-inl.h, text_end-inl.h,
// short_string-inl.h; and the loops that join them, one for each rule,
// shared by every target: whole_loop-inl.h and line_loop-inl.h.
//
// Its words, one per idea:
//   unit       the 64 bytes that one step of a loop takes, whatever the
//              vector size, so that a unit's mask is one 64-bit word: bit k,
//              byte k
//   lane       one element of a vector; a 16-byte lane: the part of a wider
//              vector that a byte shuffle works within
//   block      16 bytes, a 128-bit vector: what the shuffle targets pack
//   group      8 bytes of a block, one table lookup's worth of kept bytes
//   window     the first 32 bytes of a short text, two blocks
//   span       four units, 256 bytes, the clean-span test's step
//   separator  a byte that separates words: 0x20, or one of a class (rules.h)
//   rule       which bytes go: the whole-text rule (a separator before a
//              separator), or the per-line rule (line ends end runs too)
//   judge      work out a unit's keep mask under a rule; judged unit, Kept:
//              its bytes as they are written (every separator that stays
//              already a space) and its keep mask, as the target's packing
//              takes them; a judge (WholeJudge, LineJudge): the one object
//              for a rule and a class through which the loops and the end
//              of the text ask everything of the bytes
//   written    as kept bytes go out: a separator becomes a space
//   keep       the mask of the bytes that stay; count: how many
//   run        bytes of separators in a row; leading run: one at the start
//              of the text or of a line, which goes; trailing run: one at
//              the end, which goes before any unit is judged
//   head       the bytes before the first unit boundary, judged as a unit of
//              their own so that every load after them is aligned
//   clean      a span that the rule leaves as it is, so nothing is stored
//   pack       move a unit's kept bytes together (the shuffle targets pack
//              as they store, from the judged unit's registers)
//   part       a vector of a judged unit's bytes on the shuffle targets, as
//              judging takes them: 32 bytes (AVX2, AVX3) or a block
//   store      write packed bytes at the writer: whole (a full vector, junk
//              behind the kept bytes) or tight (the kept bytes, no byte more)
//   junk       the bytes behind the kept ones that a whole store writes
//   covered    output that later stores write over a unit's junk: a whole
//              store is safe only where it is
//   held       units judged and packed but not yet stored, until the units
//              after them show whether they cover the junk; lag, storeLag:
//              how many are held; ring, slot: where the held units and the
//              next one stay, one slot each, none moving to another
//   end        where the text stops: its terminator, found in the same
//              aligned loads as the bytes, or its size
//   exact      loads that touch only the caller's bytes, as the sanitizers
//              and valgrind want (exact_loads.h), against page-safe loads,
//              which may read past the end but never into another page
//   reach      how far past a unit's end its judging reads
//   carry      what one unit's judging hands to the next (per line)
//
// Arguments come in one order: the bytes, their size or end, the cursor or
// position, then the state, then the choices (flags, whole, untilClear).
//
// The path of a call, delSpaceBuffer on AVX3_DL, function by function:
//   delSpaceBuffer        del_space_buffer.cpp: the start counts as a space
//   collapseWhole         del_space3.cpp, at its end: the dispatch, which
//                         calls the copy of the next built for the CPU
//   CollapseWhole         del_space3.cpp: a short text goes to shortBuffer
//                         (short_string-inl.h), the rest on
//   longBuffer            del_space3.cpp: the judge for the rule and class
//                         (WholeJudge, judges-inl.h), the trailing run cut
//                         (runStart, separators-inl.h), the end (Sized,
//                         text_end-inl.h)
//   wholeRule             whole_loop-inl.h: the head, then
//   units                 whole_loop-inl.h: inPlacePrefix, the loop of whole
//                         stores (wholeStores, store-inl.h, which the
//                         per-line rule shares), the last units (tightStep)
//                         and storeLast
//   WholeJudge::unitAt    judges-inl.h, asking judgeWhole of the target's
//                         pack file (pack_compress-inl.h)
//   storeKept             store-inl.h: pack, then storeWhole or storeTight
//                         (pack_compress-inl.h)
// The shuffle targets take the same path; only the pack file differs.

#include "del_space/del_space.h"
#include "del_space/rules.h"

#include <cstddef>

namespace delspace {

// The whole-text rule on data[0, size) with separators of a class
// (DELSPACE_SPACES, _BLANKS or _WHITESPACE), the trailing run cut first, so
// that nothing is written behind the result: afterSeparator, a separator stood
// before data[0] and the leading run goes too. Returns the new length.
std::size_t collapseWhole(char* data, std::size_t size, bool afterSeparator, int separators);

// The per-line rule, with the stream's class (spaces or blanks), on as much
// of data[at->read, n) as whole units can decide, stopping short of n by up
// to two units, in a state that holds nothing back (state->heldSpace and
// heldCr zero); leaves at and state as lineBytes would have them there.
void collapseLines(char* data, std::size_t n, Cursor* at, delSpaceStream* state);

}  // namespace delspace

#endif
