/*
 * Runs the library's sized, copying, terminated and stream calls on a text, and checks the result
 * against an expected text and the bytes around it against what was there before. The helpers at
 * the top build texts and random splits; the checks take one text each; the three contract
 * functions at the end join the case lists, get expected texts from the cases or the models, and
 * feed the checks. A stream check sets up one state, passes it the pieces in order and ends it
 * once, and compares only the joined output. The generators have fixed seeds, so a failure comes
 * again in the next run.
 */
#include "sized_forms.h"

#include "collapse_model.h"
#include "del_space/del_space.h"
#include "stretch_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

namespace {

using namespace std::string_literals;

constexpr std::size_t guardBytes = 16;
// Bounds three things in the checks below: how far a chunk's output may begin before its piece,
// how much more than the piece delSpaceStreamChunkTo may write, and what delSpaceStreamEnd may
// write.
constexpr std::size_t hold = DELSPACE_STREAM_HOLD;

// Shows at most the first 60 bytes, with NUL, CR and LF spelled out so that a trace stays on one
// line; the size is that of the whole text.
std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text.substr(0, 60)) {
        out += c == '\0' ? "\\0"s : c == '\r' ? "\\r"s : c == '\n' ? "\\n"s : std::string(1, c);
    }
    return "input [" + out + "] of " + std::to_string(text.size()) + " bytes";
}

// Piece lengths summing to size: many empty and 1-byte pieces, short ones and
// some long enough for whole vectors and 4 KiB pieces.
std::vector<std::size_t> randomPieces(std::size_t size, std::mt19937& rng)
{
    std::vector<std::size_t> pieces;
    std::size_t left = size;
    while (left > 0) {
        const unsigned pick = rng() % 10;
        std::size_t n = pick < 2   ? 0
                        : pick < 4 ? 1
                        : pick < 5 ? 2
                        : pick < 8 ? rng() % 70
                                   : rng() % 9000;
        // The cut to what is left makes the lengths sum to exactly size. Empty pieces leave left
        // as it is, and a size of 0 gives either no piece at all or one empty piece.
        n = std::min(n, left);
        pieces.push_back(n);
        left -= n;
    }
    if (rng() % 2 == 0) {
        pieces.push_back(0);  // an empty piece at the end too
    }
    return pieces;
}

// The input in one piece and in two random splits, one of them in exact
// blocks; with everySplit, split in two at every point too, and short ones in
// three at every pair of points.
void expectStreamSplits(const std::string& input, int flags, bool everySplit, std::mt19937& rng)
{
    // One expected text serves all the splits, as where the input is cut must not show in the
    // output.
    const std::string expected = collapseStreamModel(input, flags);
    const std::size_t n = input.size();
    expectStreamCollapses(input, expected, {n}, flags, false);
    expectStreamCollapses(input, expected, randomPieces(n, rng), flags, false);
    expectStreamCollapses(input, expected, randomPieces(n, rng), flags, true);
    for (const StreamOutput where :
         {StreamOutput::ownBuffer, StreamOutput::inPlace, StreamOutput::behindHold}) {
        expectStreamToCollapses(input, expected, randomPieces(n, rng), flags, where);
    }
    if (!everySplit) {
        return;
    }
    // The cuts at 0 and n are included, so an empty first and an empty last piece are tried as
    // well.
    for (std::size_t a = 0; a <= n; ++a) {
        expectStreamCollapses(input, expected, {a, n - a}, flags, a % 2 == 0);
        // The pairs grow with the square of n: 12 bytes already give 91. As b starts at a, the
        // middle piece may be empty.
        if (n <= 12) {
            for (std::size_t b = a; b <= n; ++b) {
                expectStreamCollapses(input, expected, {a, b - a, n - b}, flags, b % 2 == 0);
            }
        }
    }
}

// Long texts of many lines whose leading and trailing runs, and line ends
// (LF, CR LF, a space or CR before them), fall on and beside every unit
// boundary: long enough that most of each lies in whole vectors, where the
// per-line rule is worked out from masks and not a byte at a time.
std::vector<std::string> longLineTexts()
{
    const char* const ends[] = {"\n", "\r\n", " \r\n", "  \r\n", "\r\r\n", " \r x\n", " \n"};
    std::vector<std::string> texts;
    for (std::size_t shift = 0; shift < 4; ++shift) {
        std::string text(shift, 'q');
        std::size_t k = 0;
        for (const std::size_t lead : {0, 1, 2, 31, 32, 33, 62, 63, 64, 65, 66, 127, 128, 129}) {
            for (const std::size_t trail : {0, 1, 2, 63, 64, 65}) {
                text += std::string(lead, ' ');
                text += std::string(1 + k % 7, static_cast<char>('a' + k % 26)) + "  x";
                text += std::string(trail, ' ');
                // There are 6 trailing lengths and 7 endings, with no common factor, so over the
                // 14 leading lengths each trailing length meets each ending twice. k must step
                // here, after the word above has used it.
                text += ends[k++ % (sizeof ends / sizeof ends[0])];
            }
        }
        texts.push_back(text);
    }
    return texts;
}

// Separators of every class, and bytes that only some classes take as
// separators (or that share a low nibble with one), on and beside unit edges;
// then random texts over those bytes.
std::vector<std::string> classTexts()
{
    // 0x89 and 0x8a end in the same nibble as tab (0x09) and line feed (0x0a), as 0xa0 below does
    // with space (0x20). The text that starts with NUL needs the s suffix, or it would be empty.
    const std::string arounds[] = {"\t\t",  " \t",    "\t ",     "\t",       "\n\v",  "\f\r\n",
                                   "\r \t", "\t\r\n", " \t\r\n", "\x89\x8a", "\0\t"s, "\t\n\t"};
    std::vector<std::string> texts;
    for (const std::size_t edge : {1, 31, 32, 63, 64, 65, 127, 128, 129, 255, 256, 257}) {
        for (const std::string& around : arounds) {
            std::string text(300, 'w');
            // Overwrites as many bytes as it puts in, so the text stays 300 long. The run starts
            // one byte before the edge: for 64, a pair lies at offsets 63 and 64, one on each
            // side.
            text.replace(edge - 1, around.size(), around);
            texts.push_back(text);
        }
    }
    std::mt19937 rng(11);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same every run
    for (const std::string& alphabet :
         {" \tx"s, "\t\t\nx"s, " \t\r\n\v\fx"s, "\t \r\nx\0"s, " \t\x89\x8a\xa0x"s}) {
        for (int k = 0; k < 40; ++k) {
            // Every fourth text may reach 1199 bytes, the others 299; a length of 0 can come up
            // too.
            std::string text(rng() % (k % 4 == 0 ? 1200 : 300), ' ');
            for (char& c : text) {
                c = alphabet[rng() % alphabet.size()];
            }
            texts.push_back(text);
        }
    }
    return texts;
}

}  // namespace

// NUL is an ordinary byte to the sized calls: it ends no text and separates no words, but spaces
// beside it still collapse, or go at either end of the text. The s suffix keeps the bytes behind a
// NUL in the literals.
std::vector<Case> nulCases()
{
    std::vector<Case> cases = {
        {"  a   b\0  c   d  "s, "a b\0 c d"s},
        {"\0"s, "\0"s},
        {" \0 "s, "\0"s},
        {"\0  \0"s, "\0 \0"s},
        {"a\0 \0b"s, "a\0 \0b"s},
        {std::string(100, '\0'), std::string(100, '\0')},
    };
    for (const std::size_t n : {15, 16, 17, 63, 64, 65, 255, 256, 257, 4095, 4096, 4097}) {
        // For n = 16, the 16 spaces in front go, the 16 between the two NULs become one, and 4
        // bytes are left.
        cases.push_back({std::string(n, ' ') + '\0' + std::string(n, ' ') + "\0x"s, "\0 \0x"s});
        cases.push_back({std::string(n, 'a') + '\0' + "  b", std::string(n, 'a') + '\0' + " b"});
    }
    return cases;
}

void expectBufferCollapses(const Case& c, int separators)
{
    // For plain spaces this takes the call without a class argument, so that both forms are run.
    const auto collapse = [separators](char* data, std::size_t size) {
        return separators == DELSPACE_SPACES ? delSpaceBuffer(data, size)
                                             : delSpaceBufferWith(data, size, separators);
    };
    const std::size_t size = c.input.size();
    std::vector<char> buffer(1 + size + guardBytes, '#');
    buffer[0] = '!';
    std::copy(c.input.begin(), c.input.end(), buffer.begin() + 1);
    const std::vector<char> original = buffer;

    const std::size_t length = collapse(&buffer[1], size);

    ASSERT_LE(length, size);
    EXPECT_EQ(std::string(&buffer[1], length), c.expected);
    EXPECT_EQ(buffer[0], '!') << "the byte before the buffer was written";
    const std::size_t untouched = 1 + length;
    // The old input behind the result counts too, not just the guard bytes. For "  a  " the result
    // is 1 byte long, and the 4 bytes after it must still be the input's last 4, " a  ".
    EXPECT_TRUE(std::equal(buffer.begin() + untouched, buffer.end(), original.begin() + untouched))
        << "bytes behind the result changed";

    // A block of exactly size bytes lets a memory checker catch a read past the end, which guard
    // bytes cannot show.
    const std::unique_ptr<char[]> exact(new char[size]);
    std::copy(c.input.begin(), c.input.end(), exact.get());
    const std::size_t exactLength = collapse(exact.get(), size);
    ASSERT_LE(exactLength, size);
    EXPECT_EQ(std::string(exact.get(), exactLength), c.expected);

    expectCopyCollapses(c, separators);
    // The terminated form would stop at the first NUL, so it only gets texts without one.
    if (c.input.find('\0') == std::string::npos) {
        expectStringWithCollapses(c, separators);
    }
}

void expectCopyCollapses(const Case& c, int separators)
{
    const std::size_t size = c.input.size();
    const std::unique_ptr<char[]> input(new char[size]);
    std::copy(c.input.begin(), c.input.end(), input.get());
    std::vector<char> out(1 + size + guardBytes, '#');
    out[0] = '!';

    const std::size_t length = separators == DELSPACE_SPACES
                                   ? delSpaceBufferTo(input.get(), size, &out[1])
                                   : delSpaceBufferWithTo(input.get(), size, separators, &out[1]);

    ASSERT_LE(length, size);
    EXPECT_EQ(std::string(&out[1], length), c.expected);
    EXPECT_EQ(out[0], '!') << "the byte before out was written";
    // out has room for the whole input, but the call may not use what is left over as scratch
    // space.
    EXPECT_TRUE(std::all_of(out.begin() + 1 + static_cast<std::ptrdiff_t>(length), out.end(),
                            [](char b) { return b == '#'; }))
        << "a byte at or past the result's length was written";
    // This has to come before the in-place call at the end, which overwrites input.
    EXPECT_EQ(std::string(input.get(), size), c.input) << "the input changed";
    EXPECT_EQ(delSpaceString(std::string_view(c.input), separators), c.expected);

    // out as the input itself: in place.
    EXPECT_EQ(
        std::string(input.get(), delSpaceBufferWithTo(input.get(), size, separators, input.get())),
        c.expected);
}

void expectStringWithCollapses(const Case& c, int separators)
{
    std::vector<char> str(c.input.begin(), c.input.end());
    str.push_back('\0');
    str.insert(str.end(), guardBytes, '#');
    const std::vector<char> original = str;
    delSpace3With(str.data(), separators);
    // The result's length comes from the new terminator. For "a  b" that is at index 3, and the
    // old one at index 4 must still be there, like the guard bytes after it.
    const std::size_t length = std::strlen(str.data());
    EXPECT_EQ(std::string(str.data(), length), c.expected);
    EXPECT_TRUE(std::equal(str.begin() + static_cast<std::ptrdiff_t>(length) + 1, str.end(),
                           original.begin() + static_cast<std::ptrdiff_t>(length) + 1))
        << "bytes behind the terminator changed";
}

void expectStringCollapses(const Case& c)
{
    std::string text = c.input;
    delSpaceString(text);
    EXPECT_EQ(text, c.expected);
}

void expectStreamCollapses(const std::string& input, const std::string& expected,
                           const std::vector<std::size_t>& pieces, int flags, bool exact)
{
    // Built only for a failure's message.
    const auto split = [&pieces, flags] {
        std::string text = "flags " + std::to_string(flags) + ", pieces";
        for (const std::size_t n : pieces) {
            text += " " + std::to_string(n);
        }
        return text;
    };
    delSpaceStream state;
    EXPECT_EQ(delSpaceStreamInitWith(&state, flags), 0);
    std::string output;
    std::size_t at = 0;
    for (const std::size_t n : pieces) {
        // Guard bytes, the headroom of sentinels, the piece, guard bytes; or,
        // exact, the headroom and the piece alone, and no headroom at all
        // while nothing is held (the first piece among them).
        const std::size_t front = exact ? 0 : guardBytes;
        // Held bytes from earlier pieces may have to go out in front of this one, so headroom is
        // needed once something is held. This must be read before the chunk call, which changes
        // the state.
        const bool holding = state.heldSpace + state.heldCr != 0;
        const std::size_t room = exact && !holding ? 0 : hold;
        const std::size_t blockSize = front + room + n + front;
        const std::unique_ptr<char[]> block(new char[blockSize]);
        std::fill(block.get(), block.get() + blockSize, '#');
        // A mark other than the guards' '#', so that the headroom, which may be written, is told
        // from the bytes before it, which may not.
        std::fill(block.get() + front, block.get() + front + room, '^');
        char* data = block.get() + front + room;
        const char* const original = input.data() + at;
        std::copy(original, original + n, data);
        at += n;

        // size goes in as the piece's length and comes back as the output's, while out points into
        // block; so the output is appended before block is freed at the end of the round.
        std::size_t size = n;
        const char* out = delSpaceStreamChunk(&state, data, &size);

        ASSERT_GE(out, data - room) << "output begins before the headroom; " << split();
        ASSERT_LE(out, data + n) << split();
        ASSERT_LE(size, static_cast<std::size_t>(data + n - out))
            << "output ends behind the piece; " << split();
        output.append(out, size);
        for (const char* p = data - room; p < data; ++p) {
            EXPECT_TRUE(*p == '^' || (p >= out && p < out + size))
                << "a byte in front of the piece, not in the output, was written; " << split();
        }
        // The output may end inside the headroom, before the piece begins; the check then starts
        // at data, as original has no bytes for the headroom.
        for (const char* p = std::max<const char*>(out + size, data); p < data + n; ++p) {
            ASSERT_EQ(*p, original[p - data])
                << "a byte of the piece behind the output was written; " << split();
        }
        EXPECT_TRUE(std::all_of(block.get(), block.get() + front, [](char b) { return b == '#'; }))
            << "a byte before the headroom was written; " << split();
        EXPECT_TRUE(std::all_of(data + n, block.get() + blockSize, [](char b) { return b == '#'; }))
            << "a byte behind the piece was written; " << split();
    }
    // Guards the test itself: pieces that do not sum to the input would make the comparison below
    // meaningless.
    ASSERT_EQ(at, input.size());
    char end[hold + guardBytes];
    std::fill(std::begin(end), std::end(end), '#');
    const std::size_t held = delSpaceStreamEnd(&state, end);
    ASSERT_LE(held, hold) << split();
    output.append(end, held);
    // Bytes from held up to hold may be written though they are not output; only those past hold
    // must stay.
    EXPECT_TRUE(std::all_of(end + hold, std::end(end), [](char b) { return b == '#'; }))
        << "the end wrote more than the headroom; " << split();
    EXPECT_EQ(output, expected) << split();
}

void expectStreamToCollapses(const std::string& input, const std::string& expected,
                             const std::vector<std::size_t>& pieces, int flags, StreamOutput where)
{
    delSpaceStream state;
    EXPECT_EQ(delSpaceStreamInitWith(&state, flags), 0);
    std::string output;
    std::size_t at = 0;
    for (const std::size_t n : pieces) {
        // Exactly the piece, and for out, exactly its room; the piece sits at
        // the start of out, or hold bytes into it.
        const std::unique_ptr<char[]> piece(new char[n]);
        // With the piece at the start, the spare hold bytes lie behind it; with the piece hold
        // bytes in, it ends exactly where room ends.
        const std::unique_ptr<char[]> room(new char[n + hold]);
        const char* text = input.data() + at;
        char* data = piece.get();
        if (where == StreamOutput::inPlace) {
            data = room.get();
        } else if (where == StreamOutput::behindHold) {
            data = room.get() + hold;
        }
        std::copy(text, text + n, data);
        at += n;

        const std::size_t size = delSpaceStreamChunkTo(&state, data, n, room.get());

        ASSERT_LE(size, n + hold);
        output.append(room.get(), size);
        // In the other two placements the piece lies inside room, where the output may overwrite
        // it.
        if (where == StreamOutput::ownBuffer) {
            EXPECT_EQ(std::string(piece.get(), n), std::string(text, n)) << "the piece changed";
        }
    }
    char end[hold];
    output.append(end, delSpaceStreamEnd(&state, end));
    EXPECT_EQ(output, expected) << "flags " << flags << ", output " << static_cast<int>(where);
}

// The expected texts are for spaces, line by line. Only a CR right before a LF belongs to the line
// end: "a   \r\nb" loses its spaces, while in "a \r\r\n" the first CR is text and keeps the space
// before it. A CR at the end of the input is text too. The contracts below use only the inputs and
// ask the model for the result.
std::vector<Case> lineExamples()
{
    return {
        {"  foo   bar  \r\n", "foo bar\r\n"},
        {"a \r b\n", "a \r b\n"},
        {"a  \r", "a \r"},
        {"a \r\r\n", "a \r\r\n"},
        {" \n  \n", "\n\n"},
        {"\r\n", "\r\n"},
        {"  \r\n", "\r\n"},
        {" \r \r\n", "\r\r\n"},
        {"a   \r\nb", "a\r\nb"},
        {"a \r\r", "a \r\r"},
        {"a  \n  b  \r\n\r\n  c\r", "a\nb\r\n\r\nc\r"},
        {"\n\n  x  \n", "\n\nx\n"},
        {"x \r", "x \r"},
        {"x \rz", "x \rz"},
        {"\t \r\n\t", "\t\r\n\t"},
    };
}

void expectBufferContract()
{
    std::vector<Case> cases = contractCases();
    const std::vector<Case> nul = nulCases();
    cases.insert(cases.end(), nul.begin(), nul.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.input));
        expectBufferCollapses(c);
        expectStringCollapses(c);
        // An ASSERT leaves only the function it stands in, so the loop has to ask for itself; it
        // stops at the first failing text, whose trace is still in scope.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
    for (const Case& c : stretchCases(true)) {
        SCOPED_TRACE(shown(c.input));
        expectBufferCollapses(c);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

void expectStreamContract(int flags)
{
    std::mt19937 rng(static_cast<unsigned>(flags) + 5);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::vector<Case> cases = contractCases();
    for (const std::vector<Case>& more : {nulCases(), lineExamples(), lineCases()}) {
        cases.insert(cases.end(), more.begin(), more.end());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.input));
        // A text of 64 bytes is cut at 65 points; longer ones get just the whole and random
        // splits.
        expectStreamSplits(c.input, flags, c.input.size() <= 64, rng);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
    // In one piece, and in two, so that the vectors see all but the end.
    for (const std::string& text : longLineTexts()) {
        SCOPED_TRACE(shown(text));
        const std::string expected = collapseStreamModel(text, flags);
        expectStreamCollapses(text, expected, {text.size()}, flags, false);
        // The second piece takes what the division leaves: 100 bytes split into 33 and 67.
        expectStreamCollapses(text, expected, {text.size() / 3, text.size() - text.size() / 3},
                              flags, true);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
    // The stretch cases are many and long: one random split each, every
    // other one in exact blocks.
    bool exact = false;
    for (const Case& c : stretchCases(true)) {
        SCOPED_TRACE(shown(c.input));
        // Without flags the case's own expected text is used, so that this check does not rest on
        // the model.
        const std::string expected = flags != 0 ? collapseStreamModel(c.input, flags) : c.expected;
        expectStreamCollapses(c.input, expected, randomPieces(c.input.size(), rng), flags, exact);
        exact = !exact;
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

void expectClassContract(int flags)
{
    // Taking out the per-line bit leaves the class of separators, which is what the buffer calls
    // and separatorBytes take.
    const int separators = flags & ~DELSPACE_PER_LINE;
    const char* const bytes = separatorBytes(separators);
    std::mt19937 rng(static_cast<unsigned>(flags) + 17);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::vector<std::string> texts = classTexts();
    for (const std::vector<Case>& more : {contractCases(), nulCases(), lineExamples()}) {
        for (const Case& c : more) {
            // Only the input is kept, since the expected text depends on the class and is worked
            // out from bytes below.
            texts.push_back(c.input);
        }
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(shown(text));
        // The buffer calls take a class but no per-line mode, so with that bit set only the stream
        // is checked.
        if ((flags & DELSPACE_PER_LINE) == 0) {
            expectBufferCollapses({text, collapseModel(text, bytes)}, separators);
        }
        expectStreamSplits(text, flags, text.size() <= 16, rng);
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}
