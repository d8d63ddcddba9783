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
#include <termios.h>
#include <unistd.h>

namespace {

termios savedTerminal;

// A signal from outside (hangup, termination) must not leave the terminal
// without echo: put the settings back, then die of the signal as usual.
void restoreAndReraise(int sig)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int pauseForKey()
{
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return 0;
    }
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        return 1;
    }
    const int guarded[] = {SIGHUP, SIGTERM, SIGQUIT, SIGINT};
    struct sigaction restore = {};
    restore.sa_handler = restoreAndReraise;
    struct sigaction previous[sizeof guarded / sizeof guarded[0]] = {};
    for (std::size_t k = 0; k < sizeof guarded / sizeof guarded[0]; ++k) {
        sigaction(guarded[k], &restore, &previous[k]);
    }

    // Non-canonical, no echo, no signal keys: one byte of any key ends the
    // wait, Ctrl-C included.
    termios raw = savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Prompt only once the terminal is raw, so that no key pressed after the
    // prompt can be lost to the mode change.
    std::fputs("Press any key to continue . . . ", stdout);
    std::fflush(stdout);

    char key = 0;
    ssize_t got = 0;
    do {
        got = read(STDIN_FILENO, &key, 1);
    } while (got < 0 && errno == EINTR);

    // TCSAFLUSH also drops the rest of a multi-byte key (an arrow, say), so
    // that it does not reach the shell after the program ends.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (std::size_t k = 0; k < sizeof guarded / sizeof guarded[0]; ++k) {
        sigaction(guarded[k], &previous[k], nullptr);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return got == 1 ? 0 : 1;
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
