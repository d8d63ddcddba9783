#ifndef DELSPACE_MESSAGES_H
#define DELSPACE_MESSAGES_H

// The program's messages on standard error, each one line that starts with
// the program's name and ": ".

// The program's name: the start of every message, of the help's lines and of
// the temporary files' names.
constexpr const char* programName = "collapse-spaces";

// Starts a message: "collapse-spaces: ".
void startMessage();

// "collapse-spaces: what", or with an error "collapse-spaces: what: reason".
void report(const char* what);
void reportError(const char* what, int error);

// "collapse-spaces: NAME: what", the name quoted where it needs it.
void reportFile(const char* name, const char* what);

// "collapse-spaces: NAME: what 'OTHER'", the other name always quoted.
void reportFileAndName(const char* name, const char* what, const char* other);

// The same as reportFile with the reason of errno's value.
void reportFileError(const char* name, int error);

// "collapse-spaces: what 'NAME': reason" for errno's value, with the name
// always between quotes, as coreutils quotes a name within a sentence:
//   what "cannot create a temporary file in", name "dir"
void reportInName(const char* what, const char* name, int error);

#endif
