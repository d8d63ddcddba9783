#include "cpu_context.h"

#include <benchmark/benchmark.h>
#ifdef DELSPACE_HAVE_HWY
#include "del_space/cpu_targets.h"

#include <hwy/targets.h>
#endif

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The extensions that Highway's x86 and Arm targets are built on, spelt as
// /proc/cpuinfo spells them.
const char* const extensions[] = {
    "ssse3",      "sse4_1",       "sse4_2",      "popcnt",        "avx2",
    "bmi2",       "avx512f",      "avx512bw",    "avx512dq",      "avx512vl",
    "avx512vbmi", "avx512_vbmi2", "avx512_vnni", "avx512_bitalg", "avx512_vpopcntdq",
    "gfni",       "vaes",         "vpclmulqdq",  "asimd",         "sve",
    "sve2",
};

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The extensions of the list above that the flags line names, in its order.
std::string knownExtensions(const std::string& flags)
{
    std::string known;
    for (const char* extension : extensions) {
        std::istringstream words(flags);
        std::string word;
        while (words >> word) {
            if (word == extension) {
                known += known.empty() ? word : " " + word;
                break;
            }
        }
    }
    return known;
}

}  // namespace

void addCpuContext()
{
    // Only the first processor's block: the keys come once each, as the
    // context takes them.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && !line.empty()) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string key = trimmed(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        if (key == "model name") {
            benchmark::AddCustomContext("cpu_model_name", value);
        } else if (key == "cpu family") {
            benchmark::AddCustomContext("cpu_family", value);
        } else if (key == "model") {
            benchmark::AddCustomContext("cpu_model", value);
        } else if (key == "flags" || key == "Features") {
            benchmark::AddCustomContext("cpu_extensions", knownExtensions(value));
        }
    }
#ifdef DELSPACE_HAVE_HWY
    // The target that a plain call runs on, as the dispatch chose it.
    benchmark::AddCustomContext("hwy_target", hwy::TargetName(delspace::dispatchedTarget()));
#else
    benchmark::AddCustomContext("hwy_target", "none");  // delSpace3 is the byte loop
#endif
}
