#include "edges.h"

#include "collapse_model.h"
#include "del_space/del_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t block = 64;
constexpr std::size_t longest = 130;
constexpr std::size_t hold = DELSPACE_STREAM_HOLD;
constexpr unsigned densities[] = {0, 15, 50, 90};  // percent of spaces

// Before the stream's piece: nothing, one held space, or (per line) a held
// space and CR, so that the piece starts with bytes written in its headroom.
const char* const primers[] = {"", "x ", "x \r"};

std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c == '\0' ? "\\0" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return "[" + out + "]";
}

// length bytes, about percentSpaces of them spaces, the rest printable with
// now and then a line end, a tab, a high byte, and NUL where the form allows.
std::string edgeText(std::size_t length, unsigned percentSpaces, bool nul, std::mt19937& rng)
{
    static const char others[] = {'\r', '\n', '\t', '\xFF', '\0'};
    std::string text;
    for (std::size_t k = 0; k < length; ++k) {
        const unsigned pick = rng() % 100;
        if (pick < percentSpaces) {
            text += ' ';
        } else if (pick % 8 == 0) {
            text += others[rng() % (nul ? 5 : 4)];
        } else {
            text += static_cast<char>('!' + rng() % 94);
        }
    }
    return text;
}

// The class of separators of a sized form, and a stream's flags.
int separatorsOf(Form form)
{
    switch (form) {
    case Form::blanksBuffer:
    case Form::blanksLineStream:
        return DELSPACE_BLANKS;
    case Form::whitespaceBuffer:
    case Form::whitespaceStream:
        return DELSPACE_WHITESPACE;
    default:
        return DELSPACE_SPACES;
    }
}

bool isStream(Form form)
{
    return form == Form::wholeStream || form == Form::lineStream ||
           form == Form::blanksLineStream || form == Form::whitespaceStream;
}

int streamFlags(Form form)
{
    const bool perLine = form == Form::lineStream || form == Form::blanksLineStream;
    return (perLine ? DELSPACE_PER_LINE : DELSPACE_WHOLE) | separatorsOf(form);
}

// Writes text at at (a string with its NUL behind it), runs the form there
// and returns "" when the result matches the model and no byte in [lo, hi)
// changed but those that the form may write; else what went wrong.
std::string runInPlace(Form form, const std::string& text, const std::string& primer, char* lo,
                       char* at, char* hi)
{
    const std::size_t n = text.size();
    std::memcpy(at, text.data(), n);
    if (form == Form::string) {
        at[n] = '\0';
    }
    const std::vector<char> before(lo, hi);
    std::string expected;
    std::string result;
    char* from = at;  // [from, to): the bytes that may change
    char* to = at;
    if (form == Form::string) {
        expected = collapseModel(text);  // the text holds no NUL here
        delSpace3(at);
        result.assign(at, std::find(at, at + n + 1, '\0'));
        to = at + expected.size() + 1;  // the new terminator too
    } else if (!isStream(form)) {
        const int separators = separatorsOf(form);
        expected = collapseModel(text, separatorBytes(separators));
        const std::size_t length = separators == DELSPACE_SPACES
                                       ? delSpaceBuffer(at, n)
                                       : delSpaceBufferWith(at, n, separators);
        if (length > n) {
            return "result longer than the input";
        }
        result.assign(at, length);
        to = at + expected.size();
    } else {
        expected = collapseStreamModel(primer + text, streamFlags(form));
        delSpaceStream state;
        if (delSpaceStreamInitWith(&state, streamFlags(form)) != 0) {
            return "the stream's flags were refused";
        }
        std::vector<char> first(hold + primer.size());
        std::copy(primer.begin(), primer.end(), first.begin() + hold);
        std::size_t size = primer.size();
        const char* out = delSpaceStreamChunk(&state, first.data() + hold, &size);
        result.assign(out, size);
        size = n;
        out = delSpaceStreamChunk(&state, at, &size);
        if (out < at - hold || out > at + n || size > static_cast<std::size_t>(at + n - out)) {
            return "output outside the headroom and the piece";
        }
        result.append(out, size);
        char end[hold];
        result.append(end, delSpaceStreamEnd(&state, end));
        from = at - hold;  // the headroom may be written
        to = at + n;
    }
    if (result != expected) {
        return "result " + shown(result) + ", expected " + shown(expected);
    }
    for (const char* p = lo; p < hi; ++p) {
        if ((p < from || p >= to) && *p != before[static_cast<std::size_t>(p - lo)]) {
            return "the byte at " + std::to_string(p - at) + " from the start changed";
        }
    }
    return "";
}

void report(Form form, const std::string& text, const std::string& where, const std::string& what)
{
    ADD_FAILURE() << formName(form) << ", " << text.size() << " bytes " << where << ": " << what
                  << "; input " << shown(text);
}

#ifndef _WIN32
// One read-write page between two that fault on any access.
class FencedPage {
  public:
    FencedPage()
        : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          map_(mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        if (map_ != MAP_FAILED &&
            (mprotect(map_, size_, PROT_NONE) != 0 ||
             mprotect(static_cast<char*>(map_) + 2 * size_, size_, PROT_NONE) != 0)) {
            munmap(map_, 3 * size_);
            map_ = MAP_FAILED;
        }
    }
    ~FencedPage()
    {
        if (map_ != MAP_FAILED) {
            munmap(map_, 3 * size_);
        }
    }
    FencedPage(const FencedPage&) = delete;
    FencedPage& operator=(const FencedPage&) = delete;
    FencedPage(FencedPage&&) = delete;
    FencedPage& operator=(FencedPage&&) = delete;

    bool ok() const
    {
        return map_ != MAP_FAILED;
    }
    char* begin() const
    {
        return static_cast<char*>(map_) + size_;
    }
    char* end() const
    {
        return begin() + size_;
    }

  private:
    std::size_t size_;
    void* map_;
};
#endif

}  // namespace

const char* formName(Form form)
{
    switch (form) {
    case Form::string:
        return "delSpace3";
    case Form::buffer:
        return "delSpaceBuffer";
    case Form::wholeStream:
        return "whole stream";
    case Form::lineStream:
        return "stream per line";
    case Form::blanksBuffer:
        return "delSpaceBufferWith blanks";
    case Form::whitespaceBuffer:
        return "delSpaceBufferWith whitespace";
    case Form::blanksLineStream:
        return "stream per line with blanks";
    case Form::whitespaceStream:
        return "whole stream with whitespace";
    }
    return "";
}

void expectGuardBytesKept(Form form)
{
    // A block of guard bytes in front, the text at an offset within the next
    // block, and more than a block behind it.
    alignas(block) char memory[4 * block + longest + 1];
    std::vector<char> guard(sizeof memory);
    std::mt19937 rng(static_cast<unsigned>(form) + 16);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (const unsigned density : densities) {
        for (std::size_t length = 0; length <= longest; ++length) {
            const std::string text = edgeText(length, density, form != Form::string, rng);
            for (char& b : guard) {
                b = " \0\r\nx#"[rng() % 6];
            }
            for (std::size_t offset = 0; offset < block; ++offset) {
                std::copy(guard.begin(), guard.end(), memory);
                const std::string primer = primers[(length + offset) % 3];
                const std::string failure = runInPlace(form, text, primer, memory,
                                                       memory + block + offset, std::end(memory));
                if (!failure.empty()) {
                    report(form, text, "at offset " + std::to_string(offset), failure);
                    return;
                }
            }
        }
    }
}

#ifndef _WIN32
void expectPageEdgesKept(Form form)
{
    const FencedPage page;
    ASSERT_TRUE(page.ok()) << "no page with inaccessible neighbours";
    std::mt19937 rng(static_cast<unsigned>(form) + 32);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    // Varied bytes, so that junk copied from them shows.
    std::vector<char> background(static_cast<std::size_t>(page.end() - page.begin()));
    for (char& b : background) {
        b = " \0\r\nx#"[rng() % 6];
    }
    std::copy(background.begin(), background.end(), page.begin());
    const std::size_t headroom = isStream(form) ? hold : 0;
    const std::size_t terminator = form == Form::string ? 1 : 0;
    for (const unsigned density : densities) {
        for (std::size_t length = 0; length <= longest; ++length) {
            const std::string text = edgeText(length, density, form != Form::string, rng);
            for (std::size_t gap = 0; gap < block; ++gap) {
                const std::string primer = primers[(length + gap) % 3];
                // Ending gap bytes before the page's end, or starting gap
                // bytes behind its start (and the headroom).
                for (const bool atEnd : {true, false}) {
                    char* const at = atEnd ? page.end() - gap - length - terminator
                                           : page.begin() + headroom + gap;
                    // Only the blocks around the text are compared and
                    // restored; the whole page is checked after each length.
                    char* const lo = std::max(page.begin(), at - 2 * block);
                    char* const hi = std::min(page.end(), at + length + terminator + 2 * block);
                    const std::string failure = runInPlace(form, text, primer, lo, at, hi);
                    if (!failure.empty()) {
                        report(form, text,
                               (atEnd ? "ending " : "starting ") + std::to_string(gap) +
                                   " bytes from the page's edge",
                               failure);
                        return;
                    }
                    std::copy_n(background.begin() + (lo - page.begin()), hi - lo, lo);
                }
            }
            ASSERT_TRUE(std::equal(background.begin(), background.end(), page.begin()))
                << formName(form) << ", " << length << " bytes: a byte far from the text changed";
        }
    }
}
#endif
