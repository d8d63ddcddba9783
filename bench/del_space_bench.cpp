// Every routine on every input shape and size, beside a plain copy of the
// same size as the floor. Only the routine's own work is timed: the fresh
// copies of the inputs that it rewrites are made before the clock starts.
#include "del_space/del_space.h"
#include "routine_list.h"

#include <benchmark/benchmark.h>
#ifdef DELSPACE_HAVE_HWY
#include <hwy/targets.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Shape {
    const char* name;
    void (*fill)(std::string& text, std::size_t size, std::mt19937& rng);
};

char letter(std::mt19937& rng)
{
    return static_cast<char>('a' + rng() % 26);
}

// Words of 1 to 9 letters; 85% of the gaps a single space, the rest 2 to 5.
void fillProse(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        for (std::size_t k = 1 + rng() % 9; k > 0; --k) {
            text += letter(rng);
        }
        text.append(rng() % 100 < 85 ? 1 : 2 + rng() % 4, ' ');
    }
}

// Words of 1 to 15 letters, each padded with spaces to 16 bytes.
void fillColumns(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        const std::size_t length = 1 + rng() % 15;
        for (std::size_t k = 0; k < length; ++k) {
            text += letter(rng);
        }
        text.append(16 - length, ' ');
    }
}

void fillRandom(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        text += rng() % 2 == 0 ? ' ' : letter(rng);
    }
}

void fillNoSpaces(std::string& text, std::size_t size, std::mt19937& rng)
{
    while (text.size() < size) {
        text += letter(rng);
    }
}

void fillSpaces(std::string& text, std::size_t size, std::mt19937& /*rng*/)
{
    text.assign(size, ' ');
}

const Shape shapes[] = {
    {"prose", fillProse},      {"columns", fillColumns}, {"random", fillRandom},
    {"nospace", fillNoSpaces}, {"spaces", fillSpaces},
};

struct Sized {
    const char* name;
    std::size_t bytes;
};

const Sized sizes[] = {{"4K", 4 << 10}, {"256K", 256 << 10}, {"16M", 16 << 20}};

// Small inputs rotate among many strings (about 4 MiB in all), so that the
// branch predictor cannot learn one of them.
std::vector<std::string> makeInputs(const Shape& shape, std::size_t size)
{
    std::mt19937 rng(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs every run
    std::vector<std::string> inputs(std::max<std::size_t>(1, (std::size_t{4} << 20) / size));
    for (std::string& text : inputs) {
        shape.fill(text, size, rng);
        text.resize(size);
    }
    return inputs;
}

// Small inputs go many to a timed batch (about 256 KiB in all), so that the
// clock's own cost is spread thin. A null delSpace times the plain copy of
// each input instead.
void run(benchmark::State& state, delSpaceFn delSpace, const std::vector<std::string>* inputs)
{
    const std::size_t size = inputs->front().size();
    const std::size_t batch = std::max<std::size_t>(1, (std::size_t{256} << 10) / size);
    std::vector<std::vector<char>> work(batch, std::vector<char>(size + 1));
    std::vector<const char*> sources(batch);
    std::size_t next = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < batch; ++k) {
            sources[k] = (*inputs)[next].c_str();
            next = next + 1 == inputs->size() ? 0 : next + 1;
            std::memcpy(work[k].data(), sources[k], size + 1);
        }
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < batch; ++k) {
            if (delSpace == nullptr) {
                std::memcpy(work[k].data(), sources[k], size + 1);
            } else {
                delSpace(work[k].data());
            }
        }
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * batch * size));
}

#ifdef DELSPACE_HAVE_HWY
// delSpace3 as it runs on one given SIMD target.
void runOnTarget(benchmark::State& state, std::int64_t target,
                 const std::vector<std::string>* inputs)
{
    hwy::SetSupportedTargetsForTest(target);
    run(state, delSpace3, inputs);
    hwy::SetSupportedTargetsForTest(0);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<std::string>> inputs;
    inputs.reserve(sizeof shapes / sizeof shapes[0] * sizeof sizes / sizeof sizes[0]);
    for (const Sized& size : sizes) {
        for (const Shape& shape : shapes) {
            inputs.push_back(makeInputs(shape, size.bytes));
            const std::string suffix = std::string("/") + shape.name + "/" + size.name;
            benchmark::RegisterBenchmark(("copy" + suffix).c_str(), run, nullptr, &inputs.back())
                ->UseManualTime();
            for (const Routine& routine : allRoutines) {
#ifdef DELSPACE_HAVE_HWY
                // delSpace3 once for every SIMD target that this CPU supports.
                if (routine.delSpace == delSpace3) {
                    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
                        const std::string name =
                            std::string(routine.name) + "." + hwy::TargetName(target) + suffix;
                        benchmark::RegisterBenchmark(name.c_str(), runOnTarget, target,
                                                     &inputs.back())
                            ->UseManualTime();
                    }
                    continue;
                }
#endif
                benchmark::RegisterBenchmark((routine.name + suffix).c_str(), run, routine.delSpace,
                                             &inputs.back())
                    ->UseManualTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
