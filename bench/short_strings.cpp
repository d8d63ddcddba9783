// Short strings as callers pass them: names, fields, lines. Many separate
// strings, each at its own address and one call each, so that what a call
// costs to start and to end shows, not only its loop.
//
// Every timed batch gets strings of its own, cut afresh from a large text.
// The branch predictor learns a fixed pool replayed batch after batch: on one
// of 128 KiB a Zen 4 ran delSpace2 up to 2.8 times and strlen with memcpy up
// to 1.6 times as fast as on strings it had not seen, and no caller replays
// its strings like that. Only the calls are timed: the strings are cut, and
// their fresh copy made, before the clock starts.
#include "short_strings.h"

#include "del_space/del_space.h"
#include "shapes.h"

#include <benchmark/benchmark.h>
#ifdef DELSPACE_HAVE_HWY
#include "del_space/cpu_targets.h"

#include <hwy/targets.h>
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The text that every batch's strings are cut from: 4 MiB of prose, far more
// than a branch predictor holds, yet within the last-level cache.
const std::string& prose()
{
    static const std::string text = [] {
        std::mt19937 rng(20261221);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same every run
        std::string made;
        fillProse(made, std::size_t{4} << 20, rng);
        return made;
    }();
    return text;
}

// Where each batch's strings are cut, one draw after the other for the whole
// run, so that no two batches of any row get the same strings. The draws are
// the same every run; which row gets which follows the order the rows run in.
std::mt19937& cutter()
{
    static std::mt19937 rng(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    return rng;
}

struct LengthClass {
    const char* name;
    std::size_t shortest;
    std::size_t longest;
};

const LengthClass classes[] = {
    {"8-16", 8, 16},
    {"32-64", 32, 64},
    {"128-256", 128, 256},
    {"512-1024", 512, 1024},
};

// The strings of one batch, back to back, each with its terminator: about
// 128 KiB, so that they, their fresh copy and their lengths (4 bytes each)
// stay in the second-level cache of every CPU in view (512 KiB on Zen 3).
std::size_t stringsPerBatch(const LengthClass& lengths)
{
    const std::size_t average = (lengths.shortest + lengths.longest) / 2 + 1;
    return (std::size_t{128} << 10) / average;
}

struct Batch {
    std::vector<char> bytes;             // room for the longest strings
    std::vector<std::uint32_t> lengths;  // terminator excluded
    std::size_t size = 0;                // bytes in use
};

// Fills batch with new strings of the class: lengths drawn evenly within it,
// the bytes a slice of the prose from a random place, a terminator put over
// the byte after each string. So the strings begin at random places in the
// prose, and some begin or end with spaces. One copy of the whole slice, not
// one per string, keeps the cutting quick beside the timed calls.
void cut(Batch& batch, const LengthClass& lengths)
{
    std::mt19937& rng = cutter();
    const std::size_t span = lengths.longest - lengths.shortest + 1;
    batch.size = 0;
    for (std::uint32_t& length : batch.lengths) {
        length = static_cast<std::uint32_t>(lengths.shortest + rng() % span);
        batch.size += length + 1;
    }
    const std::string& text = prose();
    const std::size_t from = rng() % (text.size() - batch.size + 1);
    std::memcpy(batch.bytes.data(), text.data() + from, batch.size);
    std::size_t at = 0;
    for (const std::uint32_t length : batch.lengths) {
        at += length;
        batch.bytes[at++] = '\0';
    }
}

enum class Call {
    copy,    // strlen and memcpy of the string instead: the floor
    string,  // the routine over the NUL-terminated string
    buffer,  // delSpaceBuffer over the sized bytes
};

struct Row {
    Call call;
    delSpaceFn delSpace;  // Call::string: the routine
    std::int64_t target;  // nonzero: delSpace3 forced onto this Highway target
};

// One call of the row on data, a fresh copy of source. Returns a length, so
// that no call can be left out.
std::size_t callOnce(const Row& row, char* data, const char* source, std::size_t length)
{
    switch (row.call) {
    case Call::copy: {
        const std::size_t found = std::strlen(source);
        std::memcpy(data, source, found + 1);
        return found;
    }
    case Call::string:
        row.delSpace(data);
        return 0;
    case Call::buffer:
        return delSpaceBuffer(data, length);
    }
    return 0;
}

// Each batch: new strings, their fresh copy, then the timed calls. The copy
// row reads the strings as cut and writes over their copy, so that it, like
// the routines, finds its bytes in the cache just written.
void run(benchmark::State& state, Row row, const LengthClass* lengths)
{
    const std::size_t count = stringsPerBatch(*lengths);
    Batch batch;
    batch.bytes.resize(count * (lengths->longest + 1));
    batch.lengths.resize(count);
    std::vector<char> work(batch.bytes.size());
    std::size_t results = 0;
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(row.target);  // 0: the dispatch's own choice
#endif
    for (auto _ : state) {
        cut(batch, *lengths);
        std::memcpy(work.data(), batch.bytes.data(), batch.size);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        std::size_t at = 0;
        for (const std::uint32_t length : batch.lengths) {
            results += callOnce(row, work.data() + at, batch.bytes.data() + at, length);
            at += length + 1;
        }
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    benchmark::DoNotOptimize(results);
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(0);
#endif
    // Strings per second; the tables turn it into ns per string.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void add(const std::string& name, Row row, const LengthClass* lengths)
{
    benchmark::RegisterBenchmark(name.c_str(), run, row, lengths)->UseManualTime();
}

}  // namespace

void addShortStringRows()
{
    for (const LengthClass& lengths : classes) {
        const std::string suffix = std::string("/strings/") + lengths.name;
        add("copy" + suffix, {Call::copy, nullptr, 0}, &lengths);
        add("delSpace2" + suffix, {Call::string, delSpace2, 0}, &lengths);
        add("delSpace3" + suffix, {Call::string, delSpace3, 0}, &lengths);
        add("delSpaceBuffer" + suffix, {Call::buffer, nullptr, 0}, &lengths);
#ifdef DELSPACE_HAVE_HWY
        for (const std::int64_t target : delspace::builtTargets()) {
            add(std::string("delSpace3.") + hwy::TargetName(target) + suffix,
                {Call::string, delSpace3, target}, &lengths);
            add(std::string("delSpaceBuffer.") + hwy::TargetName(target) + suffix,
                {Call::buffer, nullptr, target}, &lengths);
        }
#endif
    }
}
