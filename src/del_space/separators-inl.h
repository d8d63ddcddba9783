// The classes of separators as vectors: which bytes of a vector separate
// words, and how they are written. The byte-level definitions are rules.h's
// Spaces, Blanks and Whitespace. Per-target include guard.
#if defined(DELSPACE_SEPARATORS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DELSPACE_SEPARATORS_INL_H_
#undef DELSPACE_SEPARATORS_INL_H_
#else
#define DELSPACE_SEPARATORS_INL_H_
#endif

#include "del_space/engine_config.h"

#include <hwy/highway.h>

#include "del_space/rules.h"
#include "del_space/unit-inl.h"

#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// Spaces are one compare. A wider class is a lookup by a byte's low nibble
// (in each 16-byte lane) of the one separator with that nibble, else of a
// byte that no byte of that nibble equals: a byte equals its lookup only if
// it is a separator. Any class of bytes below 0x80, no two of them with the
// same low nibble, is one lookup: the table is made from the class's is().
template <class Sep> struct SeparatorTable {
    static constexpr bool fitsOneLookup()
    {
        unsigned nibbles = 0;
        for (unsigned c = 0; c < 256; ++c) {
            if (Sep::is(static_cast<char>(c))) {
                if (c >= 0x80 || c == 0 || (nibbles >> (c % 16) & 1) != 0) {
                    return false;
                }
                nibbles |= 1U << (c % 16);
            }
        }
        return true;
    }
    // others: the class less the space, for telling whether a text holds a
    // separator that must become a space.
    static constexpr std::array<std::uint8_t, unit> make(bool others)
    {
        static_assert(fitsOneLookup(), "a class's separators lie below 0x80, one to a low nibble");
        std::array<std::uint8_t, unit> bytes{};
        for (std::size_t lane = 0; lane < unit; lane += 16) {
            bytes[lane] = 0xFF;  // nibble 0: no byte; any other nibble: 0, no byte
            for (unsigned c = 1; c < 0x80; ++c) {
                if (Sep::is(static_cast<char>(c)) && !(others && c == ' ')) {
                    bytes[lane + c % 16] = static_cast<std::uint8_t>(c);
                }
            }
        }
        return bytes;
    }

    alignas(64) static constexpr std::array<std::uint8_t, unit> all = make(false);
    alignas(64) static constexpr std::array<std::uint8_t, unit> others = make(true);
};

template <class Sep> constexpr bool onlySpace = Sep::flag == DELSPACE_SPACES;

// Zero exactly where a byte of v is a separator.
template <class Sep, class DV> HWY_INLINE hn::Vec<DV> notSeparators(DV d, hn::Vec<DV> v)
{
    if constexpr (onlySpace<Sep>) {
        return hn::Xor(v, hn::Set(d, ' '));
    } else {
        return hn::Xor(v, lookUp(d, SeparatorTable<Sep>::all.data(), v));
    }
}

template <class Sep, class DV> HWY_INLINE hn::Mask<DV> separators(DV d, hn::Vec<DV> v)
{
    if constexpr (onlySpace<Sep>) {
        return hn::Eq(v, hn::Set(d, ' '));
    } else {
        return hn::Eq(v, lookUp(d, SeparatorTable<Sep>::all.data(), v));
    }
}

// v with every separator a space, as kept bytes are written; seps: where
// v's separators are.
template <class Sep, class DV>
HWY_INLINE hn::Vec<DV> asWritten(DV d, hn::Vec<DV> v, hn::Mask<DV> seps)
{
    if constexpr (onlySpace<Sep>) {
        return v;
    } else {
        return hn::IfThenElse(seps, hn::Set(d, ' '), v);
    }
}

template <class Sep, class DV> HWY_INLINE hn::Vec<DV> asWritten(DV d, hn::Vec<DV> v)
{
    return asWritten<Sep>(d, v, separators<Sep>(d, v));
}

// Looked up by a byte's low nibble (in each 16-byte lane): the one byte of
// that nibble that is a separator or an LF, else 0, which no byte of that
// nibble equals. A byte equals its lookup only if it is one of them.
template <class Sep> constexpr std::array<std::uint8_t, unit> makeSeparatorOrLf()
{
    std::array<std::uint8_t, unit> bytes = SeparatorTable<Sep>::make(false);
    for (std::size_t lane = 0; lane < unit; lane += 16) {
        bytes[lane + ('\n' & 15)] = '\n';
    }
    return bytes;
}

template <class Sep> struct SeparatorOrLf {
    alignas(64) static constexpr std::array<std::uint8_t, unit> bytes = makeSeparatorOrLf<Sep>();
};

// The per-line rule for what follows each byte, as byte arithmetic: zero
// exactly where a separator (notSeparator zero) is followed by a separator,
// an LF, or the CR of a CR LF; after and afterNext hold the bytes one and
// two on. The bytes are judged where they lie, not shifted in from the next
// unit, so nothing is carried from one unit to the next but leading.
template <class Sep, class DV>
HWY_INLINE hn::Vec<DV> lineKept(DV d, hn::Vec<DV> notSeparator, hn::Vec<DV> after,
                                hn::Vec<DV> afterNext)
{
    const auto notSeparatorOrLf =
        hn::Xor(lookUp(d, SeparatorOrLf<Sep>::bytes.data(), after), after);
    const auto notCrLf =
        hn::Or(hn::Xor(after, hn::Set(d, '\r')), hn::Xor(afterNext, hn::Set(d, '\n')));
    return hn::Or(notSeparator, hn::Min(notSeparatorOrLf, notCrLf));
}

// Whether c is a separator, as the top bit of a unit's mask, where the byte
// after a unit goes: one lookup.
template <class Sep> struct SeparatorAtTop {
    static constexpr std::array<std::uint64_t, 256> make()
    {
        std::array<std::uint64_t, 256> bits{};
        for (unsigned c = 0; c < 256; ++c) {
            bits[c] = std::uint64_t{Sep::is(static_cast<char>(c))} << (unit - 1);
        }
        return bits;
    }

    alignas(64) static constexpr std::array<std::uint64_t, 256> bits = make();
};

template <class Sep> HWY_INLINE std::uint64_t separatorAtTop(std::uint8_t c)
{
    return SeparatorAtTop<Sep>::bits[c];
}

// Bit k is set when byte k of the unit at p is a separator.
template <class Sep> HWY_INLINE std::uint64_t separatorBits(const std::uint8_t* p)
{
    const D d;
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < unit; k += hn::Lanes(d)) {
        bits |= maskBits(d, separators<Sep>(d, hn::LoadU(d, p + k))) << k;
    }
    return bits;
}

// Where the first byte at or after i that is no separator lies in the
// units at p + i, up to n: the end of a leading run, a unit at a time.
template <class Sep = Spaces>
HWY_INLINE std::size_t runEnd(const std::uint8_t* p, std::size_t n, std::size_t i)
{
    while (i + unit <= n) {
        const std::uint64_t others = ~separatorBits<Sep>(p + i);
        if (others != 0) {
            return i + hwy::Num0BitsBelowLS1Bit_Nonzero64(others);
        }
        i += unit;
    }
    while (i < n && Sep::is(static_cast<char>(p[i]))) {
        ++i;
    }
    return i;
}

// n less the run of separators that the n bytes at p end with, a unit at a
// time: the start of a trailing run.
template <class Sep = Spaces> HWY_INLINE std::size_t runStart(const std::uint8_t* p, std::size_t n)
{
    while (n >= unit && separatorBits<Sep>(p + n - unit) == allBits) {
        n -= unit;
    }
    return trimmedSize<Sep>(reinterpret_cast<const char*>(p), n);
}

#endif  // DELSPACE_VECTOR_TARGET

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#endif  // per-target include guard
