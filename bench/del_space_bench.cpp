// Every routine on every input shape and size, beside a plain copy of the
// same size as the floor. Only the routine's own work is timed: the fresh
// copies of the inputs that it rewrites are made before the clock starts.
#include "cpu_context.h"
#include "del_space/del_space.h"
#include "routine_list.h"
#include "shapes.h"
#include "short_strings.h"

#include <benchmark/benchmark.h>
#ifdef DELSPACE_HAVE_HWY
#include "del_space/cpu_targets.h"

#include <hwy/targets.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sized {
    const char* name;
    std::size_t bytes;
};

const Sized sizes[] = {{"4K", 4 << 10}, {"256K", 256 << 10}, {"16M", 16 << 20}};

// The inputs of one shape and size. They are made on first use, so that a
// filtered run makes only its own.
struct Inputs {
    const Shape* shape;
    std::size_t size;
    std::vector<std::string> texts;
};

// Small inputs rotate among many strings (about 4 MiB in all), so that the
// branch predictor cannot learn one of them.
const std::vector<std::string>& textsOf(Inputs& inputs)
{
    if (inputs.texts.empty()) {
        // The same inputs every run.
        std::mt19937 rng(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        inputs.texts.resize(std::max<std::size_t>(1, (std::size_t{4} << 20) / inputs.size));
        for (std::string& text : inputs.texts) {
            inputs.shape->fill(text, inputs.size, rng);
            text.resize(inputs.size);
        }
    }
    return inputs.texts;
}

// What a row times on each fresh copy of an input.
enum class Call {
    copy,          // a plain copy of the input instead: the floor
    string,        // a routine over the NUL-terminated string
    buffer,        // delSpaceBuffer (delSpaceBufferWith for a class) over the sized bytes
    stream,        // the stream form, in pieces as a filter reads them
    bufferTo,      // delSpaceBufferTo from the input, which stays, into the copy's room
    bufferOnCopy,  // what a caller does without it: a copy, then delSpaceBuffer on it
};

struct Row {
    Call call;
    delSpaceFn delSpace;  // Call::string: the routine
    std::int64_t target;  // nonzero: the engine forced onto this Highway target
    int flags;            // Call::buffer: the class; Call::stream: mode and class
};

// The stream form over size bytes in 64 KiB pieces, one after the other in
// place, as a filter reads them into its buffer: the bytes in front of a
// piece (the end of the piece before, already written out by a filter) take
// the bytes held back. Returns the length of the output.
std::size_t stream(char* data, std::size_t size, int flags)
{
    const std::size_t piece = std::size_t{64} << 10;
    delSpaceStream state;
    delSpaceStreamInitWith(&state, flags);
    std::size_t written = 0;
    for (std::size_t at = 0; at < size; at += piece) {
        std::size_t length = std::min(piece, size - at);
        delSpaceStreamChunk(&state, data + at, &length);
        written += length;
    }
    char tail[DELSPACE_STREAM_HOLD];
    return written + delSpaceStreamEnd(&state, tail);
}

// One call of the row on data, a fresh copy of source (size bytes and the
// terminator). Returns a length, so that no call can be left out.
std::size_t callOnce(const Row& row, char* data, const char* source, std::size_t size)
{
    switch (row.call) {
    case Call::copy:
        std::memcpy(data, source, size + 1);
        return size;
    case Call::string:
        row.delSpace(data);
        return 0;
    case Call::buffer:
        return row.flags == DELSPACE_SPACES ? delSpaceBuffer(data, size)
                                            : delSpaceBufferWith(data, size, row.flags);
    case Call::stream:
        return stream(data, size, row.flags);
    case Call::bufferTo:
        return delSpaceBufferTo(source, size, data);
    case Call::bufferOnCopy:
        std::memcpy(data, source, size);
        return delSpaceBuffer(data, size);
    }
    return 0;
}

// In front of every copy: room for the stream form's held-back bytes, and as
// many as keep each copy aligned as the allocator aligns it.
const std::size_t front = 64;
static_assert(front >= DELSPACE_STREAM_HOLD, "the stream form writes in front of a piece");

// Small inputs go many to a timed batch (about 256 KiB in all), so that the
// clock's own cost is spread thin.
void run(benchmark::State& state, Row row, Inputs* inputs)
{
    const std::vector<std::string>& texts = textsOf(*inputs);
    const std::size_t size = inputs->size;
    const std::size_t batch = std::max<std::size_t>(1, (std::size_t{256} << 10) / size);
    std::vector<std::vector<char>> work(batch, std::vector<char>(front + size + 1));
    std::vector<const char*> sources(batch);
    std::size_t next = 0;
    std::size_t lengths = 0;
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(row.target);  // 0: the dispatch's own choice
#endif
    for (auto _ : state) {
        for (std::size_t k = 0; k < batch; ++k) {
            sources[k] = texts[next].c_str();
            next = next + 1 == texts.size() ? 0 : next + 1;
            std::memcpy(work[k].data() + front, sources[k], size + 1);
        }
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < batch; ++k) {
            lengths += callOnce(row, work[k].data() + front, sources[k], size);
        }
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    benchmark::DoNotOptimize(lengths);
#ifdef DELSPACE_HAVE_HWY
    delspace::useTargetsForTest(0);
#endif
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * batch * size));
}

void add(const std::string& name, Row row, Inputs* inputs)
{
    benchmark::RegisterBenchmark(name.c_str(), run, row, inputs)->UseManualTime();
}

// The classes of separators on prose whose gaps are spaces and tabs, each
// form beside the same form with spaces alone on the same text: FORM.CLASS,
// and FORM.CLASS.TARGET forced onto each SIMD target; and the copy of that
// text, which each form is held against.
void addClassRows(Inputs* inputs, const std::string& suffix)
{
    add("copy" + suffix, {Call::copy, nullptr, 0, 0}, inputs);
    struct Form {
        const char* name;
        Call call;
        int mode;
    };
    const Form forms[] = {{"delSpaceBuffer", Call::buffer, DELSPACE_WHOLE},
                          {"delSpaceStreamWhole", Call::stream, DELSPACE_WHOLE},
                          {"delSpaceStreamPerLine", Call::stream, DELSPACE_PER_LINE}};
    const std::pair<const char*, int> classes[] = {{"spaces", DELSPACE_SPACES},
                                                   {"blanks", DELSPACE_BLANKS},
                                                   {"whitespace", DELSPACE_WHITESPACE}};
    std::vector<std::int64_t> targets = {0};
#ifdef DELSPACE_HAVE_HWY
    const std::vector<std::int64_t> built = delspace::builtTargets();
    targets.insert(targets.end(), built.begin(), built.end());
#endif
    for (const Form& form : forms) {
        for (const auto& [name, separators] : classes) {
            if (form.mode == DELSPACE_PER_LINE && separators == DELSPACE_WHITESPACE) {
                continue;  // no such stream: a line end would separate words
            }
            for (const std::int64_t target : targets) {
                std::string row = std::string(form.name) + "." + name;
#ifdef DELSPACE_HAVE_HWY
                if (target != 0) {
                    row += std::string(".") + hwy::TargetName(target);
                }
#endif
                add(row + suffix, {form.call, nullptr, target, form.mode | separators}, inputs);
            }
        }
    }
}

}  // namespace

// Rows, per shape and size: the copy; every routine as callers get it, with
// delSpace3 on the target that the dispatch picks; delSpaceBuffer and the
// stream form; the copy form, delSpaceBufferTo, beside a copy and
// delSpaceBuffer on it (delSpaceBufferOnCopy); then delSpace3 forced onto
// every SIMD target that this CPU supports, named delSpace3.TARGET. Then the
// classes of separators on gaps of spaces and tabs (addClassRows), and the
// short strings, in ns per string (short_strings.cpp).
int main(int argc, char** argv)
{
    std::vector<Inputs> inputs;
    inputs.reserve((sizeof shapes / sizeof shapes[0] + 1) * sizeof sizes / sizeof sizes[0]);
    for (const Sized& size : sizes) {
        for (const Shape& shape : shapes) {
            inputs.push_back({&shape, size.bytes, {}});
            Inputs* const these = &inputs.back();
            const std::string suffix = std::string("/") + shape.name + "/" + size.name;
            add("copy" + suffix, {Call::copy, nullptr, 0, 0}, these);
            for (const Routine& routine : allRoutines) {
                add(routine.name + suffix, {Call::string, routine.delSpace, 0, 0}, these);
            }
            add("delSpaceBuffer" + suffix, {Call::buffer, nullptr, 0, DELSPACE_SPACES}, these);
            add("delSpaceStreamPerLine" + suffix, {Call::stream, nullptr, 0, DELSPACE_PER_LINE},
                these);
            add("delSpaceBufferTo" + suffix, {Call::bufferTo, nullptr, 0, DELSPACE_SPACES}, these);
            add("delSpaceBufferOnCopy" + suffix, {Call::bufferOnCopy, nullptr, 0, DELSPACE_SPACES},
                these);
#ifdef DELSPACE_HAVE_HWY
            for (const std::int64_t target : delspace::builtTargets()) {
                add(std::string("delSpace3.") + hwy::TargetName(target) + suffix,
                    {Call::string, delSpace3, target, 0}, these);
            }
#endif
        }
    }
    static const Shape gaps = {"gaps", fillGaps};
    for (const Sized& size : sizes) {
        inputs.push_back({&gaps, size.bytes, {}});
        addClassRows(&inputs.back(), std::string("/gaps/") + size.name);
    }
    addShortStringRows();
    addCpuContext();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
