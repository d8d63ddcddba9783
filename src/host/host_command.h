#ifndef DELSPACE_HOST_COMMAND_H
#define DELSPACE_HOST_COMMAND_H

// Hands a command line to the host's command processor, as std::system does,
// and returns its result. On hosts whose command processor has no "pause",
// that command is carried out here: with a terminal on standard input and
// standard output it prompts and waits for one key press; otherwise it
// returns at once without printing, so redirected runs never hang.
int hostCommand(const char* commandLine);

#endif
