#ifndef DELSPACE_TESTS_EDGES_H
#define DELSPACE_TESTS_EDGES_H

// Every form of the contract at the edges of its memory: at every offset
// within a 64-byte block, between guard bytes, and against pages that may not
// be touched.

enum class Form {
    string,
    buffer,
    wholeStream,
    lineStream,
    blanksBuffer,
    whitespaceBuffer,
    blanksLineStream,
    whitespaceStream
};

// delSpace3, delSpaceBuffer and the stream in both modes; then the classes
// of separators: delSpaceBufferWith with each, and the streams of each mode.
constexpr Form allForms[] = {Form::string,           Form::buffer,          Form::wholeStream,
                             Form::lineStream,       Form::blanksBuffer,    Form::whitespaceBuffer,
                             Form::blanksLineStream, Form::whitespaceStream};

const char* formName(Form form);

// Every length 0 to 130 at every offset within a 64-byte block, at several
// densities of spaces, between varied guard bytes (spaces, NUL, word bytes):
// the result is right and no byte but the result's changed (a string's
// terminator too, a stream's headroom too).
void expectGuardBytesKept(Form form);

#ifndef _WIN32
// The same lengths, each ending on every byte of the last 64 of a page that
// an inaccessible page follows, and starting on every byte of the first 64
// of a page that one precedes (a stream piece behind its headroom): a load
// beyond either edge faults. The rest of the page holds varied bytes, checked.
void expectPageEdgesKept(Form form);
#endif

#endif
