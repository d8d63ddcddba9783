#include "filter/messages.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// One character of a name in the locale's encoding: its bytes, and whether
// it prints. A byte that begins no valid character is one that does not.
struct Character {
    std::size_t size;
    bool printable;
};

Character characterAt(const char* at, std::size_t left)
{
    const auto byte = static_cast<unsigned char>(*at);
    if (MB_CUR_MAX == 1) {
        return {1, std::isprint(byte) != 0};
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t size = std::mbrtowc(&wide, at, left, &state);
    if (size == static_cast<std::size_t>(-2)) {  // cut short by the name's end
        return {left, false};
    }
    if (size == static_cast<std::size_t>(-1) || size == 0) {
        return {1, false};
    }
    return {size, std::iswprint(static_cast<wint_t>(wide)) != 0};
}

// The C escape of a control with a letter of its own, or 0.
char escapeLetter(unsigned char byte)
{
    const char* const letters = "abtnvfr";  // bytes 7 to 13
    return byte >= 7 && byte <= 13 ? letters[byte - 7] : '\0';
}

// How coreutils' shell-escape quoting of a name in a message (quotef) sees
// a byte at index i of a name of size bytes: whether the name needs quotes
// for it, and whether it may stand inside double quotes ("it's").
bool isShellSpecial(unsigned char byte, std::size_t i, std::size_t size)
{
    if (byte == '#' || byte == '~') {
        return i == 0;
    }
    if (byte == '{' || byte == '}') {
        return size == 1;
    }
    return std::strchr(" !\"$&'()*:;<=>?[\\^`|", byte) != nullptr;
}

bool fitsDoubleQuotes(unsigned char byte, std::size_t i, std::size_t size)
{
    if (byte == '#' || byte == '~' || byte == '{' || byte == '}') {
        return isShellSpecial(byte, i, size);
    }
    return std::strchr("!\"$&()*;<=>?[\\^`|", byte) == nullptr;
}

// Whether the name must be quoted; and whether it holds a single quote, and
// every character of it may stand between double quotes, and its last
// character does not print.
struct Scan {
    bool needsQuotes;
    bool hasQuote;
    bool fitsDoubleQuotes;
    bool endsUnprintable;
};

Scan scan(const char* name, std::size_t size)
{
    Scan found = {size == 0, false, true, false};
    for (std::size_t i = 0; i < size;) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const Character character = characterAt(name + i, size - i);
        found.endsUnprintable = !character.printable;
        if (!character.printable) {
            found.needsQuotes = true;
            found.fitsDoubleQuotes = false;
        } else if (character.size == 1) {
            found.needsQuotes = found.needsQuotes || isShellSpecial(byte, i, size);
            found.hasQuote = found.hasQuote || byte == '\'';
            found.fitsDoubleQuotes = found.fitsDoubleQuotes && fitsDoubleQuotes(byte, i, size);
        } else {
            // Old shells take a trailing byte of a character for ASCII.
            for (std::size_t j = 1; j < character.size; ++j) {
                if (std::strchr("[\\^`|", name[i + j]) != nullptr) {
                    found.needsQuotes = true;
                }
            }
        }
        i += character.size;
    }
    return found;
}

// Writes name to standard error as coreutils writes a name in a message:
// as it is when a shell takes it literally (unless always, as for a name
// within a sentence); between double quotes when it
// has a single quote and nothing that double quotes change; else between
// single quotes, with a quote as '\'' and every character that does not
// print in the locale as $'\n' or its bytes in octal, $'\302\233':
//   a.txt -> a.txt   "" -> ''   a:b -> 'a:b'   it's -> "it's"
//   "a\nb" -> 'a'$'\n''b'   "\t" -> ''$'\t'
void putQuoted(const char* name, bool always)
{
    const std::size_t size = std::strlen(name);
    const Scan found = scan(name, size);
    if (!found.needsQuotes && !always) {
        std::fputs(name, stderr);
        return;
    }
    if (found.hasQuote && found.fitsDoubleQuotes) {
        std::fprintf(stderr, "\"%s\"", name);
        return;
    }
    std::fputc('\'', stderr);
    // Inside $'...'. Where a name has a single quote, coreutils 9.1 scans it
    // to its end before it writes, and starts writing in the state in which
    // the scan ended: after a last character that does not print, as if
    // inside $'...'. So a first such character gets no $'...' of its own,
    // and a first printable one an empty '' before it:
    //   ESC ' a ESC -> '\033'\''a'$'\033'    a ' TAB -> '''a'\'''$'\t'
    // The same is written here, so that a name reads as in cat's messages.
    bool escaping = found.hasQuote && found.endsUnprintable;
    for (std::size_t i = 0; i < size;) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const Character character = characterAt(name + i, size - i);
        if (!character.printable) {
            if (!escaping) {
                std::fputs("'$'", stderr);
                escaping = true;
            }
            const char letter = escapeLetter(byte);
            if (letter != '\0') {
                std::fprintf(stderr, "\\%c", letter);
            }
            for (std::size_t j = 0; letter == '\0' && j < character.size; ++j) {
                std::fprintf(stderr, "\\%03o", static_cast<unsigned char>(name[i + j]));
            }
        } else if (byte == '\'') {
            std::fputs("'\\''", stderr);
            escaping = false;
        } else {
            if (escaping) {
                std::fputs("''", stderr);
                escaping = false;
            }
            std::fwrite(name + i, 1, character.size, stderr);
        }
        i += character.size;
    }
    std::fputc('\'', stderr);
}

}  // namespace

void startMessage()
{
    std::fprintf(stderr, "%s: ", programName);
}

void report(const char* what)
{
    startMessage();
    std::fprintf(stderr, "%s\n", what);
}

void reportError(const char* what, int error)
{
    startMessage();
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
}

void reportFile(const char* name, const char* what)
{
    startMessage();
    putQuoted(name, false);
    std::fprintf(stderr, ": %s\n", what);
}

void reportFileAndName(const char* name, const char* what, const char* other)
{
    startMessage();
    putQuoted(name, false);
    std::fprintf(stderr, ": %s ", what);
    putQuoted(other, true);
    std::fputc('\n', stderr);
}

void reportFileError(const char* name, int error)
{
    reportFile(name, std::strerror(error));
}

void reportInName(const char* what, const char* name, int error)
{
    startMessage();
    std::fprintf(stderr, "%s ", what);
    putQuoted(name, true);
    std::fprintf(stderr, ": %s\n", std::strerror(error));
}
