#ifndef DELSPACE_EXACT_LOADS_H
#define DELSPACE_EXACT_LOADS_H

// AddressSanitizer checks every load against the text's own bytes, and so
// does valgrind at run time: there the loops find the end before they load
// and read no byte past it, so that both stay meaningful. Elsewhere a load
// may read bytes behind the text within their page.
#if defined(__SANITIZE_ADDRESS__)
#define DELSPACE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DELSPACE_ASAN 1
#endif
#endif
#ifndef DELSPACE_ASAN
#define DELSPACE_ASAN 0
#endif

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define DELSPACE_VALGRIND_AWARE 1
#endif
#endif

namespace delspace {

inline bool exactLoads()
{
#if DELSPACE_ASAN
    return true;
#elif defined(DELSPACE_VALGRIND_AWARE)
    static const bool onValgrind = RUNNING_ON_VALGRIND != 0;  // asked once
    return onValgrind;
#else
    return false;
#endif
}

}  // namespace delspace

#endif
