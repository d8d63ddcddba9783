// The engine's per-target functions, each held against the byte loops of
// rules.h, on every SIMD target that this CPU runs and with every class of
// separators that the rule takes: judging a unit, packing and storing its
// kept bytes as they are written, and finding the end. This file is
// compiled once per target, as the engine is.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine_test.cpp"
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include "del_space/clean_span-inl.h"
#include "del_space/engine_config.h"
#include "del_space/judges-inl.h"
#include "del_space/pack_compress-inl.h"
#include "del_space/pack_shuffle-inl.h"
#include "del_space/rules.h"
#include "del_space/text_end-inl.h"
#include "del_space/unit-inl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifndef DELSPACE_ENGINE_TEST_ONCE
#define DELSPACE_ENGINE_TEST_ONCE
namespace enginecases {

// The texts that every function meets: runs of spaces, line ends and words
// that start and end at every place around a unit's edges, and random ones
// over each alphabet that the rules and the classes tell apart.
inline const std::vector<std::string>& texts()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> made;
        for (const std::size_t edge : {62, 63, 64, 65, 127, 128, 129, 255, 256, 257, 320}) {
            for (const char* const around :
                 {"  ", " \n", " \r\n", "\n ", "x ", " x", "\r ", "\t ", " \t", "\t\n", "\v\f"}) {
                std::string text(400, 'w');
                text.replace(edge - 1, std::strlen(around), around);
                made.push_back(text);
            }
        }
        made.emplace_back(200, ' ');
        made.emplace_back(200, 'w');
        std::mt19937 rng(23);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same every run
        for (const char* const alphabet :
             {" x", "  x", " \nx", "  \r\nx", " \x01\xff", " \tx", " \t\n\v\f\rx\x89"}) {
            const std::size_t letters = std::strlen(alphabet);
            for (int k = 0; k < 60; ++k) {
                std::string text(64 + rng() % (k % 4 == 0 ? 1100 : 400), ' ');
                for (char& c : text) {
                    c = alphabet[rng() % letters];
                }
                made.push_back(text);
            }
        }
        return made;
    }();
    return all;
}

// 64-byte aligned room for a text, with its bytes at the offset asked for
// and guard bytes around them.
struct Room {
    explicit Room(std::size_t size) : bytes(size + 256, '#') {}

    std::uint8_t* at(std::size_t offset)
    {
        auto* base = reinterpret_cast<std::uint8_t*>(bytes.data());
        return base + (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64 + offset;
    }

    std::string bytes;
};

// f called with each class of separators.
template <class F> void forEachClass(F&& f)
{
    f(delspace::Spaces{});
    f(delspace::Blanks{});
    f(delspace::Whitespace{});
}

// Which bytes of text[from, from + 64) the whole-text rule keeps, the byte
// at the end counting as what follows: rules.h's definition.
template <class Sep = delspace::Spaces>
inline std::uint64_t wholeMask(const std::string& text, std::size_t from, std::size_t length)
{
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < length; ++k) {
        const std::size_t at = from + k;
        const char after = at + 1 < text.size() ? text[at + 1] : '\0';
        mask |= std::uint64_t{delspace::keptByWhole<Sep>(text[at], after)} << k;
    }
    return mask;
}

// The bytes of a unit whose bit is set, in order, as they are written: what
// packing means.
template <class Sep = delspace::Spaces>
inline std::string keptOf(const std::uint8_t* bytes, std::uint64_t keep)
{
    std::string kept;
    for (std::size_t k = 0; k < 64; ++k) {
        if ((keep >> k & 1) != 0) {
            kept += delspace::written<Sep>(static_cast<char>(bytes[k]));
        }
    }
    return kept;
}

// The per-line rule on text by the stream's byte loop from a fresh line
// state: leading says whether the text begins a line.
template <class Sep = delspace::Spaces>
inline std::string lineOutput(const std::string& text, bool leading, delSpaceStream* state)
{
    std::string copy = text;
    delSpaceStreamInitWith(state, DELSPACE_PER_LINE | Sep::flag);
    state->atStart = leading ? 1 : 0;
    delspace::Cursor at{0, 0};
    delspace::lineBytes<Sep>(&copy[0], copy.size(), at, state, false);
    return copy.substr(0, at.write);
}

}  // namespace enginecases
#endif

HWY_BEFORE_NAMESPACE();
namespace delspace {
namespace HWY_NAMESPACE {

#if DELSPACE_VECTOR_TARGET

// A judged unit's kept bytes as a tight store writes them, and nothing
// behind them.
inline std::string storedTight(const Kept& kept)
{
    std::uint8_t out[2 * unit];
    std::memset(out, '#', sizeof out);
    const std::size_t count = keptCount(kept);
    storeTight(pack(kept), count, out);
    EXPECT_TRUE(
        std::all_of(out + count, out + sizeof out, [](std::uint8_t c) { return c == '#'; }));
    return std::string(out, out + count);
}

// Judging: every full unit at every offset, and the last bytes of every
// length, against the byte rule, for every class; the unit's kept bytes as
// they are written, separators as spaces.
void JudgesAsTheRuleDoes()
{
    enginecases::forEachClass([](auto sep) {
        using Sep = decltype(sep);
        for (const std::string& text : enginecases::texts()) {
            enginecases::Room room(text.size());
            std::uint8_t* const s = room.at(0);
            std::copy(text.begin(), text.end(), s);
            for (std::size_t from = 0; from + unit < text.size(); ++from) {
                const Kept kept = judgeWhole<Sep>(s + from);
                const std::uint64_t keep = enginecases::wholeMask<Sep>(text, from, unit);
                ASSERT_EQ(keepBits(kept), keep)
                    << "[" << text << "] from " << from << " class " << Sep::flag;
                ASSERT_EQ(storedTight(kept), enginecases::keptOf<Sep>(s + from, keep))
                    << "[" << text << "] from " << from << " class " << Sep::flag;
            }
            const std::size_t n = text.size();
            for (std::size_t left = 1; left <= unit && left <= n; ++left) {
                const std::size_t from = n - left;
                alignas(64) std::uint8_t last[unit];
                std::memset(last, ' ', unit);  // spaces behind the text must not count
                std::memcpy(last, s + from, left);
                const Kept kept = judgeWholeLast<Sep>(last, firstBits(left));
                const std::uint64_t keep = enginecases::wholeMask<Sep>(text, from, left);
                ASSERT_EQ(keepBits(kept), keep)
                    << "[" << text << "] last " << left << " class " << Sep::flag;
                ASSERT_EQ(storedTight(kept), enginecases::keptOf<Sep>(last, keep))
                    << "[" << text << "] last " << left << " class " << Sep::flag;
            }
        }
    });
}

// Per line: the units' kept bytes, judged with what follows them and stored
// as they are written, begin the byte loop's output, and the byte loop goes
// on from the units' state; for spaces and blanks, the classes that a line
// stream takes (a line end is no separator).
template <class Sep> void judgesLines()
{
    for (const std::string& text : enginecases::texts()) {
        enginecases::Room room(text.size());
        std::uint8_t* const s = room.at(0);
        std::copy(text.begin(), text.end(), s);
        for (const bool leading : {true, false}) {
            delSpaceStream state;
            const std::string expected = enginecases::lineOutput<Sep>(text, leading, &state);
            std::uint64_t carried = leading ? 1 : 0;
            std::string out;
            std::size_t at = 0;
            LineCarry carry = lineCarry<Sep>(s);
            for (; at + unit + lineReach <= text.size(); at += unit) {
                const LineCarry next = lineCarry<Sep>(s + at + unit);
                const Kept kept = judgeLine<Sep>(s + at, carry, next, carried);
                out += storedTight(kept);
                carry = next;
            }
            delSpaceStream rest;
            out += enginecases::lineOutput<Sep>(text.substr(at), carried != 0, &rest);
            ASSERT_EQ(out, expected)
                << "[" << text << "] leading " << leading << " class " << Sep::flag;
        }
    }
}

void JudgesLinesAsTheByteLoopDoes()
{
    judgesLines<Spaces>();
    judgesLines<Blanks>();
}

// A clean span is one in which the rule drops nothing and no separator
// becomes a space: under the whole-text rule exactly then; per line, the
// byte loop gives its bytes back.
void FindsCleanSpans()
{
    enginecases::forEachClass([](auto sep) {
        using Sep = decltype(sep);
        for (const std::string& text : enginecases::texts()) {
            for (std::size_t from = 0; from + span < text.size(); ++from) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(text.data() + from);
                bool clean = true;
                for (std::size_t k = 0; k < span; ++k) {
                    const char c = text[from + k];
                    clean = clean && delspace::keptByWhole<Sep>(c, text[from + k + 1]) &&
                            delspace::written<Sep>(c) == c;
                }
                ASSERT_EQ((dropsNothing<false, Sep>(p)), clean)
                    << "[" << text << "] from " << from << " class " << Sep::flag;
                if constexpr (!Sep::is('\n')) {
                    if (dropsNothing<true, Sep>(p)) {
                        const std::string piece = text.substr(from, span + 1);
                        delSpaceStream state;
                        ASSERT_EQ(
                            enginecases::lineOutput<Sep>(piece, false, &state).substr(0, span),
                            piece.substr(0, span))
                            << "[" << text << "] from " << from << " class " << Sep::flag;
                    }
                }
            }
        }
    });
}

// Packing and storing: exactly the kept bytes, in order, and nothing behind
// them; whole stores no further than junkBehind behind them.
void StoresTheKeptBytes()
{
    std::mt19937_64 rng(5);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same every run
    alignas(64) std::uint8_t bytes[unit];
    for (std::size_t k = 0; k < unit; ++k) {
        bytes[k] = static_cast<std::uint8_t>('A' + k);
    }
    std::vector<std::uint64_t> masks = {0, allBits, 0x5555555555555555ULL, 0x8000000000000001ULL};
    for (std::size_t k = 1; k < unit; ++k) {
        masks.push_back(bitsBelow(k));
        masks.push_back(~bitsBelow(k));
    }
    for (int k = 0; k < 1000; ++k) {
        masks.push_back(rng() & rng());
        masks.push_back(rng() | rng());
    }
    for (const std::uint64_t keep : masks) {
        const std::string expected = enginecases::keptOf(bytes, keep);
        const std::size_t count = keptCount(keep);
        ASSERT_EQ(count, expected.size());
        for (const bool whole : {false, true}) {
            std::vector<std::uint8_t> out(3 * unit, '#');
            std::uint8_t* const to = out.data() + unit;
            const Packed packed = pack(keptAt(bytes, keep));
            if (whole) {
                storeWhole(packed, to);
            } else {
                storeTight(packed, count, to);
            }
            ASSERT_EQ(std::string(to, to + count), expected)
                << "keep " << keep << " whole " << whole;
            const std::size_t untouched = count + (whole ? junkBehind(count) : 0);
            for (std::size_t k = 0; k < out.size(); ++k) {
                const bool written = k >= unit && k < unit + std::min(untouched, unit);
                ASSERT_TRUE(written || out[k] == '#')
                    << "byte " << static_cast<std::ptrdiff_t>(k) - 64 << ", keep " << keep
                    << " whole " << whole;
            }
        }
    }
}

// The end of sized text: where the leading run ends, where units begin,
// which are full, how far whole stores may go.
template <class Sep> void findsTheEndOfSizedText()
{
    for (const std::string& text : enginecases::texts()) {
        const std::size_t n = text.size();
        for (const std::size_t offset : {0, 1, 17, 63}) {
            enginecases::Room room(n);
            std::uint8_t* const s = room.at(offset);
            std::copy(text.begin(), text.end(), s);
            const WholeJudge<Sep> judge;
            Sized sized(s, n, false);
            const auto firstWord = std::find_if_not(text.begin(), text.end(), Sep::is);
            const std::size_t first = firstWord == text.end()
                                          ? std::string::npos
                                          : static_cast<std::size_t>(firstWord - text.begin());
            ASSERT_EQ(sized.start(0, true, judge), first == std::string::npos ? n : first);
            ASSERT_EQ(sized.start(0, false, judge), 0U);
            for (std::size_t i = 0; i <= n; ++i) {
                ASSERT_EQ(sized.full(i), n - i > unit);
                const std::size_t head = sized.head(i);
                // Long texts start their units at a boundary.
                ASSERT_TRUE(head == 0 ? n - i < 8 * unit || (offset + i) % unit == 0
                                      : head == unit - (offset + i) % unit)
                    << i;
            }
            const std::size_t below = sized.wholeStoresBelow(0, judge);
            ASSERT_EQ(below % unit, 0U);
            // Word bytes from a to the end.
            const auto wordsFrom = [&](std::size_t a) {
                const auto spaces = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(a),
                                                  text.end(), Sep::is);
                return n - a - static_cast<std::size_t>(spaces);
            };
            for (std::size_t a = 0; a < below; a += unit) {
                ASSERT_TRUE(sized.full(a));
                const std::size_t after = wordsFrom(a + unit);
                ASSERT_GT(after, junkBehind(wordsFrom(a) - after) + 1)
                    << "[" << text << "] unit " << a;
            }
        }
    }
}

void FindsTheEndOfSizedText()
{
    enginecases::forEachClass([](auto sep) { findsTheEndOfSizedText<decltype(sep)>(); });
}

// The end of a string: found in aligned units, never past the unit of its
// terminator; its leading run and last bytes as the judge of each class
// tells them.
template <class Sep> void findsTheEndOfAString()
{
    const WholeJudge<Sep> judge;
    for (const std::string& text : enginecases::texts()) {
        for (const std::size_t length :
             {text.size(), text.size() / 2, std::size_t{70} % text.size()}) {
            for (const std::size_t offset : {0, 1, 30, 63}) {
                enginecases::Room room(text.size() + 1);
                std::uint8_t* const s = room.at(offset);
                std::memcpy(s, text.data(), length);
                s[length] = 0;
                Terminated string(s);
                const std::string_view view(text.data(), length);
                const auto firstWord = std::find_if_not(view.begin(), view.end(), Sep::is);
                ASSERT_EQ(string.start(judge), static_cast<std::size_t>(firstWord - view.begin()));
                for (std::size_t i = 0; i <= length; ++i) {
                    const std::size_t boundary = (offset + i) % unit;
                    const bool endsWithinAUnit = length - i <= unit;
                    ASSERT_EQ(string.head(i),
                              boundary == 0 || endsWithinAUnit ? 0 : unit - boundary)
                        << i;
                    ASSERT_EQ(string.unitsAt(i), boundary == 0) << i;
                    if (boundary == 0) {
                        ASSERT_EQ(string.full(i), length - i >= unit) << i;
                    }
                    if ((boundary == 0 && !string.full(i)) || (boundary != 0 && endsWithinAUnit)) {
                        // The kept bytes, wherever in its unit the target judged them.
                        const std::string expected = enginecases::keptOf<Sep>(
                            s + i, enginecases::wholeMask<Sep>(std::string(view), i, length - i));
                        ASSERT_EQ(storedTight(string.last(i, judge)), expected)
                            << i << " class " << Sep::flag;
                    }
                }
            }
        }
    }
}

void FindsTheEndOfAString()
{
    enginecases::forEachClass([](auto sep) { findsTheEndOfAString<decltype(sep)>(); });
}

#else

void JudgesAsTheRuleDoes() {}
void JudgesLinesAsTheByteLoopDoes() {}
void FindsCleanSpans() {}
void StoresTheKeptBytes() {}
void FindsTheEndOfSizedText() {}
void FindsTheEndOfAString() {}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace delspace
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "del_space/cpu_targets.h"

#include <hwy/targets.h>

namespace delspace {
HWY_EXPORT(JudgesAsTheRuleDoes);
HWY_EXPORT(JudgesLinesAsTheByteLoopDoes);
HWY_EXPORT(FindsCleanSpans);
HWY_EXPORT(StoresTheKeptBytes);
HWY_EXPORT(FindsTheEndOfSizedText);
HWY_EXPORT(FindsTheEndOfAString);
}  // namespace delspace

namespace {

class Engine : public testing::TestWithParam<std::int64_t> {
  protected:
    void SetUp() override
    {
        hwy::SetSupportedTargetsForTest(GetParam());
    }

    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
    }
};

INSTANTIATE_TEST_SUITE_P(EngineTargets, Engine, testing::ValuesIn(delspace::builtTargets()),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return std::string(hwy::TargetName(info.param));
                         });

TEST_P(Engine, JudgesAsTheRuleDoes)
{
    HWY_DYNAMIC_DISPATCH(delspace::JudgesAsTheRuleDoes)();
}

TEST_P(Engine, JudgesLinesAsTheByteLoopDoes)
{
    HWY_DYNAMIC_DISPATCH(delspace::JudgesLinesAsTheByteLoopDoes)();
}

TEST_P(Engine, FindsCleanSpans)
{
    HWY_DYNAMIC_DISPATCH(delspace::FindsCleanSpans)();
}

TEST_P(Engine, StoresTheKeptBytes)
{
    HWY_DYNAMIC_DISPATCH(delspace::StoresTheKeptBytes)();
}

TEST_P(Engine, FindsTheEndOfSizedText)
{
    HWY_DYNAMIC_DISPATCH(delspace::FindsTheEndOfSizedText)();
}

TEST_P(Engine, FindsTheEndOfAString)
{
    HWY_DYNAMIC_DISPATCH(delspace::FindsTheEndOfAString)();
}

}  // namespace
#endif
