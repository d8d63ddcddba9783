#ifndef DELSPACE_TESTS_SIZED_FORMS_H
#define DELSPACE_TESTS_SIZED_FORMS_H

#include "contract.h"
#include "del_space/del_space.h"

#include <cstddef>
#include <string>
#include <vector>

// Cases with NUL bytes, which the sized forms keep as word bytes.
std::vector<Case> nulCases();

// Lines with their per-line results, written by hand.
std::vector<Case> lineExamples();

// delSpaceBuffer (delSpaceBufferWith for another class of separators) on
// c.input as size bytes with no terminator: checks the result and that
// nothing behind it, in the buffer or past it, was written; then once more on
// a heap block of exactly that size; then the copy form and, without NUL,
// delSpace3With on the same case.
void expectBufferCollapses(const Case& c, int separators = DELSPACE_SPACES);

// delSpaceBufferTo (delSpaceBufferWithTo for another class) from c.input,
// which stays as it is, into a buffer of size bytes fenced by guard bytes:
// checks the result and that nothing at or past its length was written; the
// std::string_view overload of delSpaceString; and the form in place.
void expectCopyCollapses(const Case& c, int separators);

// delSpace3With on c.input, which has no NUL, as a string with guard bytes
// behind its terminator: checks the result and that the guard bytes and the
// old bytes behind the new terminator stay.
void expectStringWithCollapses(const Case& c, int separators);

// delSpaceString on c.input, NUL bytes included.
void expectStringCollapses(const Case& c);

// Feeds input to a stream (flags as for delSpaceStreamInitWith) in pieces of
// the given lengths, each in a block of its own with the headroom in front,
// and checks the joined output against expected, and that each piece's
// output lies within its headroom and its bytes and nothing else is written,
// in the headroom no byte outside the output either. exact: each block is
// just the headroom and the piece (for the sanitizers) instead of being
// fenced by guard bytes, and has no headroom while nothing is held.
void expectStreamCollapses(const std::string& input, const std::string& expected,
                           const std::vector<std::size_t>& pieces, int flags, bool exact);

// Where delSpaceStreamChunkTo writes: a buffer apart from the piece, the
// piece's own buffer of size + DELSPACE_STREAM_HOLD bytes from its start, or
// that buffer with the piece DELSPACE_STREAM_HOLD bytes into it.
enum class StreamOutput { ownBuffer, inPlace, behindHold };

// expectStreamCollapses for delSpaceStreamChunkTo: every piece and every
// output in a heap block of exactly its size.
void expectStreamToCollapses(const std::string& input, const std::string& expected,
                             const std::vector<std::size_t>& pieces, int flags, StreamOutput where);

// Every sized form on every table: the contract, the stretch cases, the NUL
// cases and, for the stream, the line cases in both modes, split in many ways.
void expectBufferContract();
void expectStreamContract(int flags);

// A class of separators (flags as for delSpaceStreamInitWith) against the
// model: delSpaceBufferWith where the flags are whole, and the stream split
// in many ways, on texts of every separator and line end at unit edges.
void expectClassContract(int flags);

#endif
