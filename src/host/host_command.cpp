#include "host/host_command.h"

#include <cstdlib>

#ifdef _WIN32

int hostCommand(const char* commandLine)
{
    return std::system(commandLine);  // NOLINT(cert-env33-c): running it is the job
}

#else

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The pause's state, shared with its signal handlers. The user's settings go
// back on every way out; the raw ones hold only while the terminal is ours.
termios savedTerminal;
termios rawTerminal;
volatile std::sig_atomic_t terminalRaw = 0;
// Set when the process was continued in the background, or could not take
// its raw mode back: the wait then ends without a key, as with no terminal.
volatile std::sig_atomic_t lostTerminal = 0;

bool inForeground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void restoreTerminal()
{
    if (terminalRaw != 0) {
        (void)tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);  // nothing better to do if it fails
        terminalRaw = 0;
    }
}

// Blocks or unblocks the one signal sig (how as for sigprocmask).
void maskSignal(int how, int sig)
{
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(how, &one, nullptr);
}

// Ends the process as the signal's default action would, with the terminal
// as the user had it.
void restoreAndDie(int sig)
{
    restoreTerminal();
    std::signal(sig, SIG_DFL);
    maskSignal(SIG_UNBLOCK, sig);
    std::raise(sig);
}

// After a stop: take the raw mode back if the terminal is still ours; if the
// process goes on in the background, give the wait up, since no key can
// reach it there. Idempotent, so that a plain SIGCONT may run it too.
void resumeWait()
{
    if (!inForeground()) {
        restoreTerminal();
        lostTerminal = 1;
    } else if (terminalRaw == 0) {
        if (tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal) == 0) {
            terminalRaw = 1;
        } else {
            lostTerminal = 1;
        }
    }
}

// A stop with the terminal raw would leave the user's shell without echo:
// restore it, stop as the default action would, and pick up on continuing.
void restoreAndStop(int sig)
{
    const int savedErrno = errno;
    restoreTerminal();
    struct sigaction ours = {};
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigaction(sig, &stop, &ours);
    maskSignal(SIG_UNBLOCK, sig);
    std::raise(sig);  // stopped here until SIGCONT
    maskSignal(SIG_BLOCK, sig);
    sigaction(sig, &ours, nullptr);
    resumeWait();
    errno = savedErrno;
}

// SIGSTOP cannot be caught, so the terminal stays raw while stopped by it;
// a continuation in the background still has to give it back.
void continued(int /*sig*/)
{
    const int savedErrno = errno;
    resumeWait();
    errno = savedErrno;
}

// The signals whose default action would end or stop the process with the
// terminal raw, and SIGCONT, which may find it moved to the background.
struct Guard {
    int sig;
    void (*handler)(int);
};
const Guard guards[] = {
    {SIGHUP, restoreAndDie},   {SIGINT, restoreAndDie},   {SIGQUIT, restoreAndDie},
    {SIGTERM, restoreAndDie},  {SIGTSTP, restoreAndStop}, {SIGTTIN, restoreAndStop},
    {SIGTTOU, restoreAndStop}, {SIGCONT, continued},
};
constexpr std::size_t guardCount = sizeof guards / sizeof guards[0];

// Waits for one byte. Returns 1 for a key, 0 when the wait was given up, -1
// when the terminal failed (a hangup, say). Polling first makes a
// non-blocking descriptor wait too, without touching its flags, which it
// shares with whoever opened it.
int waitForKey(const sigset_t* waitMask)
{
    while (lostTerminal == 0) {
        fd_set input;
        FD_ZERO(&input);
        FD_SET(STDIN_FILENO, &input);
        // The handled signals get through only in here, so that none can
        // fall between the check of lostTerminal and the wait.
        if (pselect(STDIN_FILENO + 1, &input, nullptr, nullptr, nullptr, waitMask) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        char key = 0;
        const ssize_t got = read(STDIN_FILENO, &key, 1);
        if (got == 1) {
            return 1;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return -1;
        }
    }
    return 0;
}

int pauseForKey()
{
    // Not our terminal (redirected, or a background job): go on at once.
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || !inForeground()) {
        return 0;
    }
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        return 1;
    }
    // Non-canonical, no echo, no signal keys: one byte of any key ends the
    // wait, Ctrl-C included.
    rawTerminal = savedTerminal;
    rawTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    rawTerminal.c_cc[VMIN] = 1;
    rawTerminal.c_cc[VTIME] = 0;
    lostTerminal = 0;

    // Outside the wait the handled signals stay blocked, so a handler never
    // runs between a change of the terminal and the record of it; each
    // handler blocks them all too. SIGTTOU is among them: blocked, it lets
    // the terminal be set back even once the job is in the background,
    // where it would otherwise stop the process with the terminal raw.
    sigset_t handled;
    sigset_t waitMask;
    sigemptyset(&handled);
    for (const Guard& guard : guards) {
        sigaddset(&handled, guard.sig);
    }
    sigprocmask(SIG_BLOCK, &handled, &waitMask);
    // A handler goes in only where the default action holds: a signal the
    // caller left ignored stays ignored, and a handler of its own stays.
    struct sigaction previous[guardCount] = {};
    for (std::size_t k = 0; k < guardCount; ++k) {
        sigaction(guards[k].sig, nullptr, &previous[k]);
        if ((previous[k].sa_flags & SA_SIGINFO) == 0 && previous[k].sa_handler == SIG_DFL) {
            struct sigaction action = {};
            action.sa_handler = guards[k].handler;
            action.sa_mask = handled;  // no handler runs inside another
            sigaction(guards[k].sig, &action, nullptr);
        }
    }

    int result = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal) == 0) {
        terminalRaw = 1;
        // Prompt only once the terminal is raw, so that no key pressed after
        // the prompt can be lost to the mode change.
        std::fputs("Press any key to continue . . . ", stdout);
        std::fflush(stdout);
        const int outcome = waitForKey(&waitMask);
        // TCSAFLUSH also drops the rest of a multi-byte key (an arrow, say),
        // so that it does not reach the shell after the program ends.
        const bool restored =
            terminalRaw == 0 || tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal) == 0;
        terminalRaw = 0;
        if (outcome == 1) {
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        result = outcome >= 0 && restored ? 0 : 1;
    }

    for (std::size_t k = 0; k < guardCount; ++k) {
        sigaction(guards[k].sig, &previous[k], nullptr);
    }
    // A signal that came after the wait is delivered now, with the caller's
    // own disposition and the terminal as it was.
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    return result;
}

}  // namespace

int hostCommand(const char* commandLine)
{
    if (std::strcmp(commandLine, "pause") == 0) {
        return pauseForKey();
    }
    return std::system(commandLine);  // NOLINT(cert-env33-c): running it is the job
}

#endif
