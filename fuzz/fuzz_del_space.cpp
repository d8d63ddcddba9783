// Differential fuzzer: every routine against a model of the contract written
// here from scratch. The input's bytes up to its first NUL are the string.
#include "del_space/del_space.h"
#include "routine_list.h"

#ifdef DELSPACE_HAVE_HWY
#include <hwy/targets.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Split on 0x20 alone, drop the empty pieces, join with one space.
std::string model(const std::string& input)
{
    std::string result;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find(' ', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result += ' ';
            }
            result.append(input, start, end - start);
        }
        start = end + 1;
    }
    return result;
}

[[noreturn]] void fail(const char* routine, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", routine, what);
    std::abort();
}

constexpr unsigned char sentinel = 0xA5;
constexpr std::size_t guardBytes = 32;

void check(const char* name, delSpaceFn delSpace, const std::string& input,
           const std::string& expected, const std::vector<unsigned char>& original)
{
    const std::size_t length = input.size();
    std::vector<unsigned char> buffer = original;
    char* str = reinterpret_cast<char*>(&buffer[1]);
    delSpace(str);
    const std::size_t resultLength = std::strlen(str);
    if (resultLength > length) {
        fail(name, "result longer than the input");
    }
    if (std::string(str, resultLength) != expected) {
        fail(name, "result differs from the model");
    }
    if (buffer[0] != sentinel) {
        fail(name, "byte before the string written");
    }
    const std::size_t behind = 1 + resultLength + 1;
    if (std::memcmp(&buffer[behind], &original[behind], buffer.size() - behind) != 0) {
        fail(name, "byte behind the new terminator changed");
    }

    // Exactly the string's bytes on the heap: any read outside them is an
    // AddressSanitizer report.
    std::vector<char> exact(input.c_str(), input.c_str() + length + 1);
    delSpace(exact.data());
    if (expected != exact.data()) {
        fail(name, "result differs from the model on an exact-size buffer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t length = end == nullptr ? size : static_cast<std::size_t>(end - data);
    const std::string input(reinterpret_cast<const char*>(data), length);
    const std::string expected = model(input);

    // Behind the terminator stand guard bytes taken from the rest of the
    // input, so that they vary too.
    std::vector<unsigned char> original(1 + length + 1 + guardBytes, sentinel);
    std::memcpy(&original[1], data, length);
    original[1 + length] = '\0';
    for (std::size_t k = 0; k < guardBytes && length + 1 + k < size; ++k) {
        original[2 + length + k] = data[length + 1 + k];
    }

    for (const Routine& routine : allRoutines) {
        check(routine.name, routine.delSpace, input, expected, original);
    }
#ifdef DELSPACE_HAVE_HWY
    // delSpace3 once more on each SIMD target that this CPU supports, not
    // only on the best.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        check(hwy::TargetName(target), delSpace3, input, expected, original);
    }
    hwy::SetSupportedTargetsForTest(0);
#endif
    return 0;
}
