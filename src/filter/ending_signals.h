#ifndef DELSPACE_ENDING_SIGNALS_H
#define DELSPACE_ENDING_SIGNALS_H

#ifndef _WIN32
#include <csignal>
#endif

// Files that in-place editing creates and removes again, removed first when
// a signal ends the program: every signal whose default action ends it
// (hang-up, interrupt, quit, terminate, the user, timer, CPU-limit, pipe,
// I/O, power and real-time signals), but SIGKILL, which cannot be caught,
// and the signals that report a fault of the program itself. The signal then
// ends the program as it would have. SIGXFSZ is ignored instead, so that a
// write past the file-size limit fails (EFBIG) and is handled like any other
// failure. Nothing of this on Windows.

// Installs the handlers, once; a signal ignored when the program started
// (nohup) stays ignored.
void catchEndingSignals();

// Removes path, which must outlive the mark, if a signal ends the program,
// until markFinished(path). Three files at most are marked at a time. Call
// both with the signals blocked, in the same block as the call that creates
// or takes the file, so that no signal comes between.
void markUnfinished(const char* path);
void markFinished(const char* path);

// Holds back the ending signals for its lifetime.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked();
    ~EndingSignalsBlocked();
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
#ifndef _WIN32
    sigset_t before_{};
#endif
};

#endif
