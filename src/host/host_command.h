#ifndef DELSPACE_HOST_COMMAND_H
#define DELSPACE_HOST_COMMAND_H

// Hands a command line to the host's command processor, as std::system does,
// and returns its result. On hosts whose command processor has no "pause",
// that command is carried out here: with a terminal on standard input and
// standard output, and the process in that terminal's foreground job, it
// prompts and waits for one key press; otherwise it returns at once without
// printing, so redirected runs and background jobs never hang or stop. The
// terminal is as it was whenever the process ends or stops; continued in the
// background, it gives the wait up. Signals the caller left ignored stay so.
int hostCommand(const char* commandLine);

#endif
