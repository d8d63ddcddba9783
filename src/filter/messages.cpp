#include "filter/messages.h"

#include <cstdio>
#include <cstring>

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

bool isLiteral(unsigned char byte)
{
    return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || std::strchr("%+,-./:=@_", byte) != nullptr;
}

bool needsQuotes(const char* name)
{
    for (const char* at = name; *at != '\0'; ++at) {
        if (!isLiteral(static_cast<unsigned char>(*at))) {
            return true;
        }
    }
    return false;
}

void putEscaped(unsigned char byte)
{
    const char* const letters = "abtnvfr";  // bytes 7 to 13
    if (byte >= 7 && byte <= 13) {
        std::fprintf(stderr, "$'\\%c'", letters[byte - 7]);
    } else {
        std::fprintf(stderr, "$'\\%03o'", byte);
    }
}

// Writes name to standard error as coreutils does in its messages: as it is
// when it holds only bytes that a shell takes literally, else between single
// quotes, with a quote as '\'' and a control byte as $'\n' or $'\001'
// between them:
//   a.txt -> a.txt    "" -> ''    "a b" -> 'a b'    "a\nb" -> 'a'$'\n''b'
// Bytes from 0x80 on pass unchanged: they are the letters of UTF-8 names.
void putQuoted(const char* name)
{
    if (*name == '\0') {
        std::fputs("''", stderr);
        return;
    }
    if (!needsQuotes(name)) {
        std::fputs(name, stderr);
        return;
    }
    bool quoted = false;  // inside '...'
    for (const char* at = name; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const bool plain = byte != '\'' && !isControl(byte);
        if (plain != quoted) {
            std::fputc('\'', stderr);
            quoted = plain;
        }
        if (plain) {
            std::fputc(byte, stderr);
        } else if (byte == '\'') {
            std::fputs("\\'", stderr);
        } else {
            putEscaped(byte);
        }
    }
    if (quoted) {
        std::fputc('\'', stderr);
    }
}

}  // namespace

void reportFile(const char* name, const char* what)
{
    std::fputs("collapse-spaces: ", stderr);
    putQuoted(name);
    std::fprintf(stderr, ": %s\n", what);
}

void reportFileError(const char* name, int error)
{
    reportFile(name, std::strerror(error));
}

void reportInName(const char* what, const char* name, int error)
{
    // A name of these bytes alone is never quoted by putQuoted: it gets its
    // quotes here, any other name from putQuoted.
    const char* const alwaysLiteral =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%+,-./:=@_";
    const bool plain = *name != '\0' && std::strspn(name, alwaysLiteral) == std::strlen(name);
    std::fprintf(stderr, "collapse-spaces: %s ", what);
    if (plain) {
        std::fputc('\'', stderr);
    }
    putQuoted(name);
    if (plain) {
        std::fputc('\'', stderr);
    }
    std::fprintf(stderr, ": %s\n", std::strerror(error));
}
