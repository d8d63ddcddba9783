#include "filter/ending_signals.h"

#ifdef _WIN32

void catchEndingSignals() {}

void markUnfinished(const char* /*path*/) {}

void markFinished(const char* /*path*/) {}

EndingSignalsBlocked::EndingSignalsBlocked() = default;

EndingSignalsBlocked::~EndingSignalsBlocked() = default;

#else

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The marked files, read only by the handler; written with the signals
// blocked.
const char* volatile unfinished[3] = {nullptr, nullptr, nullptr};

// The signals whose default action ends the program, but SIGKILL and the
// fault signals (SEGV, BUS, ILL, FPE, ABRT, TRAP, SYS); the real-time
// signals are added to these.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
#ifdef SIGIO
    SIGIO,  // SIGPOLL on Linux
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t endingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) {
        sigaddset(&set, signal);
    }
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&set, signal);
    }
#endif
    return set;
}

extern "C" void removeUnfinished(int signal)
{
    for (const char* volatile const& slot : unfinished) {
        const char* const path = slot;
        if (path != nullptr) {
            unlink(path);
        }
    }
    // The handler was reset on entry: the signal, blocked until it returns,
    // then ends the program as it would have.
    raise(signal);
}

void catchSignal(int signal, const sigset_t& mask)
{
    struct sigaction action = {};
    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
        return;
    }
    action = {};
    action.sa_handler = removeUnfinished;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = mask;  // one handler at a time
    sigaction(signal, &action, nullptr);
}

}  // namespace

void catchEndingSignals()
{
    static bool caught = false;
    if (caught) {
        return;
    }
    caught = true;
    const sigset_t mask = endingSet();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&mask, signal) == 1) {
            catchSignal(signal, mask);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

void markUnfinished(const char* path)
{
    for (const char* volatile& slot : unfinished) {
        if (slot == nullptr) {
            slot = path;
            return;
        }
    }
}

void markFinished(const char* path)
{
    for (const char* volatile& slot : unfinished) {
        if (slot != nullptr && std::strcmp(slot, path) == 0) {
            slot = nullptr;
        }
    }
}

EndingSignalsBlocked::EndingSignalsBlocked()
{
    const sigset_t blocked = endingSet();
    sigprocmask(SIG_BLOCK, &blocked, &before_);
}

EndingSignalsBlocked::~EndingSignalsBlocked()
{
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

#endif
