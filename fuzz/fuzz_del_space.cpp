// Differential fuzzer: every routine and the sized forms against a model of
// the contract written without them (tests/collapse_model.h).
//
// The first byte of the input picks how the rest is read:
//  - even: the bytes are the text itself;
//  - odd: the bytes come in pairs (b0, b1), each a stretch of the text. b0 % 8
//    is its kind: 0 varied word bytes (any but the space); 1 letters, so that
//    clean lines, where nothing goes, last long; 2, 3 spaces (3 tabs when a
//    class is drawn); 4 CR; 5 LF; 6 NUL;
//    7 no bytes but a point where the stream is split. Its length is b1 when
//    b0 / 8 < 16, else (b0 / 8 - 16) * 256 + b1, up to 4095; so a few bytes
//    make the long uniform stretches that random bytes almost never hold.
//    The custom mutator below edits such inputs a stretch at a time, with
//    lengths on and beside the sizes where SIMD code changes its step.
// delSpaceBuffer and the stream (whole and per line) get all of the text. The
// string routines get a raw text up to its first NUL, with the bytes after it
// as the guard bytes behind the terminator, and a structured one without its
// NUL bytes. The strings and buffers start at an offset within a 64-byte
// block that the first byte picks too (its bits above the lowest). The last
// byte draws a class of separators (its value mod 3: spaces, blanks, all
// whitespace), which the sized forms then run with too.
#include "collapse_model.h"
#include "del_space/del_space.h"
#include "routine_list.h"
#include "stretches.h"

#ifdef DELSPACE_HAVE_HWY
#include "del_space/cpu_targets.h"

#include <hwy/targets.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Long enough for several 4 KiB pieces, short enough for many runs a second.
constexpr std::size_t maxText = 16384;

std::size_t stretchLength(std::uint8_t b0, std::uint8_t b1)
{
    const unsigned high = b0 / 8U;
    return high < 16 ? b1 : (high - 16) * 256 + b1;
}

struct Input {
    int separators = DELSPACE_SPACES;  // the class that the sized forms also run with
    std::string text;
    std::vector<std::size_t> splits;  // ascending offsets into text
    std::string str;                  // for the string routines
    std::string guard;                // what stands behind its terminator
};

Input decode(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (size == 0) {
        return in;
    }
    const unsigned mode = data[0];
    const int classes[] = {DELSPACE_SPACES, DELSPACE_BLANKS, DELSPACE_WHITESPACE};
    in.separators = classes[data[size - 1] % 3];
    if (mode % 2 == 0) {
        in.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        // Split before the bytes that the mode and the byte pick: about one
        // byte in seven.
        for (std::size_t k = 0; k < in.text.size(); ++k) {
            if ((static_cast<unsigned char>(in.text[k]) + mode / 2 + k) % 7 == 0) {
                in.splits.push_back(k);
            }
        }
        const std::size_t nul = std::min(in.text.find('\0'), in.text.size());
        in.str = in.text.substr(0, nul);
        in.guard = in.text.substr(std::min(nul + 1, in.text.size()));
        return in;
    }
    for (std::size_t k = 1; k + 1 < size && in.text.size() < maxText; k += 2) {
        const unsigned kind = data[k] % 8;
        const std::size_t length =
            std::min(stretchLength(data[k], data[k + 1]), maxText - in.text.size());
        // With a wider class, one kind of run is tabs.
        const char kinds[] = {'w', 'a', ' ', in.separators != 0 ? '\t' : ' ', '\r', '\n', '\0'};
        if (kind == 7) {
            in.splits.push_back(in.text.size());
        } else if (kinds[kind] == 'a') {
            for (std::size_t n = 0; n < length; ++n) {
                in.text += static_cast<char>('a' + in.text.size() % 26);
            }
        } else {
            appendStretch(in.text, {kinds[kind], length}, false);
        }
    }
    std::remove_copy(in.text.begin(), in.text.end(), std::back_inserter(in.str), '\0');
    return in;
}

[[noreturn]] void fail(const char* routine, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", routine, what);
    std::abort();
}

constexpr unsigned char sentinel = 0xA5;
constexpr std::size_t guardBytes = 32;
constexpr std::size_t block = 64;

// Copies bytes into storage so that the first lands at offset within a
// 64-byte block, behind sentinels; returns where.
unsigned char* placed(std::vector<unsigned char>& storage, const unsigned char* bytes,
                      std::size_t size, std::size_t offset)
{
    storage.assign(2 * block + size, sentinel);
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(storage.data()) % block;
    unsigned char* at = storage.data() + (block - misalignment) + offset;
    std::memcpy(at, bytes, size);
    return at;
}

bool sentinelsBefore(const std::vector<unsigned char>& storage, const void* at)
{
    const auto* end = static_cast<const unsigned char*>(at);
    return std::all_of(storage.data(), end, [](unsigned char b) { return b == sentinel; });
}

// One string routine: the text up to its first NUL, at offset in its block
// between sentinels and the guard bytes, then on an exact-size heap block.
void checkString(const char* name, delSpaceFn delSpace, const std::string& input,
                 const std::string& expected, const std::vector<unsigned char>& original,
                 std::size_t offset)
{
    const std::size_t length = input.size();
    std::vector<unsigned char> buffer;
    char* str = reinterpret_cast<char*>(placed(buffer, original.data(), original.size(), offset));
    delSpace(str);
    const std::size_t resultLength = std::strlen(str);
    if (resultLength > length) {
        fail(name, "result longer than the input");
    }
    if (std::string(str, resultLength) != expected) {
        fail(name, "result differs from the model");
    }
    if (!sentinelsBefore(buffer, str)) {
        fail(name, "byte before the string written");
    }
    const std::size_t behind = resultLength + 1;
    if (std::memcmp(str + behind, &original[behind], original.size() - behind) != 0) {
        fail(name, "byte behind the new terminator changed");
    }

    // Exactly the string's bytes on the heap: any read outside them is an
    // AddressSanitizer report.
    std::vector<char> exact(input.c_str(), input.c_str() + length + 1);
    delSpace(exact.data());
    if (expected != exact.data()) {
        fail(name, "result differs from the model on an exact-size buffer");
    }
}

// delSpaceBuffer on all of the text at offset in its block: only
// data[0, result) may change.
void checkBuffer(const char* name, const std::string& text, const std::string& expected,
                 std::size_t offset, int separators = DELSPACE_SPACES)
{
    const auto collapse = [separators](char* bytes, std::size_t n) {
        return separators == DELSPACE_SPACES ? delSpaceBuffer(bytes, n)
                                             : delSpaceBufferWith(bytes, n, separators);
    };
    const std::size_t size = text.size();
    std::vector<unsigned char> original(text.begin(), text.end());
    original.resize(size + guardBytes, sentinel);
    std::vector<unsigned char> buffer;
    char* data = reinterpret_cast<char*>(placed(buffer, original.data(), original.size(), offset));
    const std::size_t length = collapse(data, size);
    if (length > size || std::string(data, length) != expected) {
        fail(name, "delSpaceBuffer differs from the model");
    }
    if (!sentinelsBefore(buffer, data) ||
        std::memcmp(data + length, &original[length], original.size() - length) != 0) {
        fail(name, "delSpaceBuffer wrote outside its result");
    }
    const std::unique_ptr<char[]> exact(new char[size]);
    std::copy(text.begin(), text.end(), exact.get());
    const std::size_t exactLength = collapse(exact.get(), size);
    if (std::string(exact.get(), exactLength) != expected) {
        fail(name, "delSpaceBuffer differs from the model on an exact-size buffer");
    }

    // The copy form from exactly the text into exactly its size: nothing at
    // or past the result written, the input unchanged.
    const std::unique_ptr<char[]> input(new char[size]);
    std::copy(text.begin(), text.end(), input.get());
    const std::unique_ptr<char[]> out(new char[size]);
    std::fill(out.get(), out.get() + size, static_cast<char>(sentinel));
    const std::size_t copied = separators == DELSPACE_SPACES
                                   ? delSpaceBufferTo(input.get(), size, out.get())
                                   : delSpaceBufferWithTo(input.get(), size, separators, out.get());
    if (std::string(out.get(), copied) != expected || std::string(input.get(), size) != text ||
        std::any_of(out.get() + copied, out.get() + size,
                    [](char b) { return b != static_cast<char>(sentinel); })) {
        fail(name, "delSpaceBufferTo differs from the model or wrote past its result");
    }
}

// Calls piece(bytes, n) for each piece of the text between the split points,
// in order.
template <class Piece> void forEachPiece(const Input& in, Piece piece)
{
    std::size_t at = 0;
    for (const std::size_t end : in.splits) {
        piece(in.text.data() + at, end - at);
        at = end;
    }
    piece(in.text.data() + at, in.text.size() - at);
}

// The stream over the pieces between the split points, each piece in a heap
// block of just the headroom and its bytes, so AddressSanitizer reports any
// access outside them.
void checkStream(const char* name, const Input& in, int mode, const std::string& expected)
{
    delSpaceStream state;
    if (delSpaceStreamInitWith(&state, mode) != 0) {
        fail(name, "a stream's flags refused");
    }
    std::string output;
    forEachPiece(in, [&](const char* piece, std::size_t n) {
        const std::unique_ptr<char[]> block(new char[DELSPACE_STREAM_HOLD + n]);
        std::memset(block.get(), '^', DELSPACE_STREAM_HOLD);
        char* data = block.get() + DELSPACE_STREAM_HOLD;
        std::memcpy(data, piece, n);
        std::size_t size = n;
        const char* out = delSpaceStreamChunk(&state, data, &size);
        if (out < block.get() || out > data + n ||
            size > static_cast<std::size_t>(data + n - out)) {
            fail(name, "stream output outside the headroom and the piece");
        }
        for (const char* p = block.get(); p < data; ++p) {
            if (*p != '^' && (p < out || p >= out + size)) {
                fail(name, "stream wrote in front of the piece outside its output");
            }
        }
        output.append(out, size);
    });
    char end[DELSPACE_STREAM_HOLD];
    const std::size_t held = delSpaceStreamEnd(&state, end);
    if (held > DELSPACE_STREAM_HOLD) {
        fail(name, "stream end longer than the headroom");
    }
    output.append(end, held);
    if (output != expected) {
        fail(name, (mode & DELSPACE_PER_LINE) != 0 ? "stream per line differs from the model"
                                                   : "whole stream differs from the model");
    }
}

// delSpaceStreamChunkTo over the same pieces, each in a heap block of just
// its bytes and the room that the output may need, written in place.
void checkStreamTo(const char* name, const Input& in, int mode, const std::string& expected)
{
    delSpaceStream state;
    if (delSpaceStreamInitWith(&state, mode) != 0) {
        fail(name, "a stream's flags refused");
    }
    std::string output;
    forEachPiece(in, [&](const char* piece, std::size_t n) {
        const std::unique_ptr<char[]> block(new char[n + DELSPACE_STREAM_HOLD]);
        std::memcpy(block.get(), piece, n);
        output.append(block.get(), delSpaceStreamChunkTo(&state, block.get(), n, block.get()));
    });
    char end[DELSPACE_STREAM_HOLD];
    output.append(end, delSpaceStreamEnd(&state, end));
    if (output != expected) {
        fail(name, "delSpaceStreamChunkTo differs from the model");
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

struct Record {
    unsigned kind;
    std::size_t length;
};

// Few stretches keep each edit likely to matter.
constexpr std::size_t maxRecords = 24;

// Words and spaces most of the time; the other kinds now and then.
unsigned pickKind(std::minstd_rand& rng)
{
    const unsigned pick = rng() % 10;
    return pick < 4 ? 0 : pick < 8 ? 2 : 4 + rng() % 4;
}

// A length beside a power of two most of the time, so that stretches start
// and end on and next to vector, block and chunk boundaries; else any.
std::size_t pickLength(std::minstd_rand& rng)
{
    const unsigned pick = rng() % 4;
    if (pick < 2) {
        const std::size_t power = std::size_t{1} << (rng() % 13);
        return std::min<std::size_t>(power + rng() % 3 - 1, 4095);
    }
    return pick == 2 ? rng() % 256 : rng() % 4096;
}

// Edits a structured input one stretch at a time: a new stretch, length or
// kind, one that ends on or beside a multiple of a power of two, one dropped,
// doubled or moved. Byte-level mutation goes on for the raw inputs and, now
// and then, for the structured ones.
std::size_t mutateStretches(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                            unsigned seed)
{
    std::minstd_rand rng(seed);
    if (size == 0 || data[0] % 2 == 0 || rng() % 8 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::vector<Record> records;
    for (std::size_t k = 1; k + 1 < size && records.size() < maxRecords; k += 2) {
        records.push_back({data[k] % 8U, stretchLength(data[k], data[k + 1])});
    }
    const std::size_t at = records.empty() ? 0 : rng() % records.size();
    // Short inputs grow more often than they change.
    const bool grow = records.empty() || (records.size() < maxRecords / 2 && rng() % 3 == 0);
    const unsigned edit = grow ? 0 : rng() % 7;
    if (edit == 0 && records.size() < maxRecords) {
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at),
                       {pickKind(rng), pickLength(rng)});
    } else if (edit == 1) {
        const std::size_t step = rng() % 5;  // -2 to +2
        std::size_t& length = records[at].length;
        length = rng() % 2 == 0 ? pickLength(rng) : length + step < 2 ? 0 : length + step - 2;
    } else if (edit == 2) {
        records[at].kind = pickKind(rng);
    } else if (edit == 3) {
        // The stretch ends one before, on or one after a multiple of 2^4..2^12.
        std::size_t start = 0;
        for (std::size_t k = 0; k < at; ++k) {
            start += records[k].kind == 7 ? 0 : records[k].length;
        }
        const std::size_t power = std::size_t{16} << (rng() % 9);
        const std::size_t end = (start / power + 1 + rng() % 2) * power + rng() % 3 - 1;
        records[at].length = end - start;
    } else if (edit == 4) {
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (edit == 5 && records.size() < maxRecords) {
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), records[at]);
    } else {
        std::swap(records[at], records[rng() % records.size()]);
    }
    std::size_t n = 1;
    for (const Record& r : records) {
        if (n + 2 > maxSize) {
            break;
        }
        const std::size_t length = std::min<std::size_t>(r.length, 4095);
        const bool isShort = length < 256;
        data[n++] = static_cast<std::uint8_t>(r.kind + 8 * (isShort ? 0 : 16 + length / 256));
        data[n++] = static_cast<std::uint8_t>(length % 256);
    }
    return n;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    return mutateStretches(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input in = decode(data, size);
    const std::string& text = in.text;
    const std::string& input = in.str;
    const std::size_t length = input.size();
    const std::string expected = collapseModel(input);

    const std::size_t offset = size > 0 ? data[0] / 2U % block : 0;

    // Behind the terminator stand the guard bytes, so that they vary too.
    std::vector<unsigned char> original(length + 1 + guardBytes, sentinel);
    std::memcpy(original.data(), input.data(), length);
    original[length] = '\0';
    std::memcpy(&original[length + 1], in.guard.data(), std::min(in.guard.size(), guardBytes));

    const std::string whole = collapseModel(text);
    const std::string lines = collapseLinesModel(text);
    // The drawn class, whole, and per line where it has that mode.
    const int separators = in.separators;
    const char* const bytes = separatorBytes(separators);
    const std::string classWhole = collapseModel(text, bytes);
    const std::string classLines = collapseLinesModel(text, bytes);
    const auto checkClass = [&](const char* name) {
        if (separators == DELSPACE_SPACES) {
            return;
        }
        checkBuffer(name, text, classWhole, offset, separators);
        checkStream(name, in, separators, classWhole);
        checkStreamTo(name, in, separators, classWhole);
        if (separators == DELSPACE_BLANKS) {
            checkStream(name, in, DELSPACE_PER_LINE | separators, classLines);
            checkStreamTo(name, in, DELSPACE_PER_LINE | separators, classLines);
        }
    };
    for (const Routine& routine : allRoutines) {
        checkString(routine.name, routine.delSpace, input, expected, original, offset);
    }
#ifdef DELSPACE_HAVE_HWY
    // Once more on each SIMD target that this CPU supports, not only on the
    // best: delSpace3, and the sized forms, which may dispatch too.
    for (const std::int64_t target : delspace::builtTargets()) {
        delspace::useTargetsForTest(target);
        const char* name = hwy::TargetName(target);
        checkString(name, delSpace3, input, expected, original, offset);
        checkBuffer(name, text, whole, offset);
        checkStream(name, in, DELSPACE_WHOLE, whole);
        checkStream(name, in, DELSPACE_PER_LINE, lines);
        checkStreamTo(name, in, DELSPACE_WHOLE, whole);
        checkStreamTo(name, in, DELSPACE_PER_LINE, lines);
        checkClass(name);
    }
    delspace::useTargetsForTest(0);
#else
    checkBuffer("delSpaceBuffer", text, whole, offset);
    checkStream("stream", in, DELSPACE_WHOLE, whole);
    checkStream("stream", in, DELSPACE_PER_LINE, lines);
    checkStreamTo("stream", in, DELSPACE_WHOLE, whole);
    checkStreamTo("stream", in, DELSPACE_PER_LINE, lines);
    checkClass("classes");
#endif
    return 0;
}
