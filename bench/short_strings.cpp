// Short strings as callers pass them: names, fields, lines. Many separate
// strings, each at its own address and one call each, so that what a call
// costs to start and to end shows, not only its loop. Only the calls are
// timed: the fresh copy of the pool is made before the clock starts.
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

// The strings of one length class, back to back, each with its terminator:
// about 128 KiB, so that the pool and its fresh copy stay in the second-level
// cache of every CPU in view (512 KiB on Zen 3).
struct Pool {
    const char* name;
    std::size_t shortest;
    std::size_t longest;
    std::string bytes;                 // made on first use
    std::vector<std::size_t> starts;   // where each string begins in bytes
    std::vector<std::size_t> lengths;  // and its length, terminator excluded
};

Pool pools[] = {
    {"8-16", 8, 16, {}, {}, {}},
    {"32-64", 32, 64, {}, {}, {}},
    {"128-256", 128, 256, {}, {}, {}},
    {"512-1024", 512, 1024, {}, {}, {}},
};

// Lengths drawn evenly within the class; each string a slice of prose from
// a random place, so that some begin or end with spaces.
void fill(Pool& pool)
{
    std::mt19937 rng(20261221);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same every run
    std::string prose;
    fillProse(prose, std::size_t{64} << 10, rng);
    const std::size_t span = pool.longest - pool.shortest + 1;
    while (pool.bytes.size() < (std::size_t{128} << 10)) {
        const std::size_t length = pool.shortest + rng() % span;
        const std::size_t from = rng() % (prose.size() - length);
        pool.starts.push_back(pool.bytes.size());
        pool.lengths.push_back(length);
        pool.bytes.append(prose, from, length);
        pool.bytes += '\0';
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

void run(benchmark::State& state, Row row, Pool* pool)
{
    if (pool->bytes.empty()) {
        fill(*pool);
    }
    std::vector<char> work(pool->bytes.size());
    const std::size_t count = pool->starts.size();
    std::size_t lengths = 0;
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(row.target);  // 0: the dispatch's own choice
#endif
    for (auto _ : state) {
        std::memcpy(work.data(), pool->bytes.data(), pool->bytes.size());
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t at = pool->starts[k];
            lengths += callOnce(row, work.data() + at, pool->bytes.data() + at, pool->lengths[k]);
        }
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    benchmark::DoNotOptimize(lengths);
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(0);
#endif
    // Strings per second; the tables turn it into ns per string.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void add(const std::string& name, Row row, Pool* pool)
{
    benchmark::RegisterBenchmark(name.c_str(), run, row, pool)->UseManualTime();
}

}  // namespace

void addShortStringRows()
{
    for (Pool& pool : pools) {
        const std::string suffix = std::string("/strings/") + pool.name;
        add("copy" + suffix, {Call::copy, nullptr, 0}, &pool);
        add("delSpace2" + suffix, {Call::string, delSpace2, 0}, &pool);
        add("delSpace3" + suffix, {Call::string, delSpace3, 0}, &pool);
        add("delSpaceBuffer" + suffix, {Call::buffer, nullptr, 0}, &pool);
#ifdef DELSPACE_HAVE_HWY
        for (const std::int64_t target : delspace::builtTargets()) {
            add(std::string("delSpace3.") + hwy::TargetName(target) + suffix,
                {Call::string, delSpace3, target}, &pool);
        }
#endif
    }
}
