#ifndef DELSPACE_MESSAGES_H
#define DELSPACE_MESSAGES_H

// The program's messages on standard error, each one line that starts with
// "collapse-spaces: ".

// "collapse-spaces: NAME: what", the name quoted where it needs it.
void reportFile(const char* name, const char* what);

// The same with the reason of errno's value.
void reportFileError(const char* name, int error);

// "collapse-spaces: what 'NAME': reason" for errno's value, with the name
// always between quotes, as coreutils quotes a name within a sentence:
//   what "cannot create a temporary file in", name "dir"
void reportInName(const char* what, const char* name, int error);

#endif
