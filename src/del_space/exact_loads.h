#ifndef DELSPACE_EXACT_LOADS_H
#define DELSPACE_EXACT_LOADS_H

// AddressSanitizer checks every load against the text's own bytes, and so
// does valgrind at run time; ThreadSanitizer takes a load of the bytes
// behind the text, which another thread may be writing, for a race: there
// the loops find the end before they load and read no byte past it, so that
// all three stay meaningful. Elsewhere a load may read bytes behind the text
// within their page.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DELSPACE_EXACT_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DELSPACE_EXACT_SANITIZER 1
#endif
#endif
#ifndef DELSPACE_EXACT_SANITIZER
#define DELSPACE_EXACT_SANITIZER 0
#endif

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>

#include <atomic>
#define DELSPACE_VALGRIND_AWARE 1
#endif
#endif

namespace delspace {

inline bool exactLoads()
{
#if DELSPACE_EXACT_SANITIZER
    return true;
#elif defined(DELSPACE_VALGRIND_AWARE)
    // Asked once: a constant-initialised atomic needs no guard (no C++
    // runtime), and threads that find it unknown at once store one answer.
    static std::atomic<signed char> onValgrind{-1};
    signed char known = onValgrind.load(std::memory_order_relaxed);
    if (known < 0) {
        known = RUNNING_ON_VALGRIND != 0 ? 1 : 0;
        onValgrind.store(known, std::memory_order_relaxed);
    }
    return known != 0;
#else
    return false;
#endif
}

}  // namespace delspace

#endif
