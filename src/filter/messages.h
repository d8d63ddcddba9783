#ifndef DELSPACE_MESSAGES_H
#define DELSPACE_MESSAGES_H

// The program's messages on standard error, each one line that starts with
// "collapse-spaces: ".

// "collapse-spaces: NAME: what", the name quoted where it needs it.
void reportFile(const char* name, const char* what);

// The same with the reason of errno's value.
void reportFileError(const char* name, int error);

// Writes name to standard error as coreutils does in its messages: as it is when it holds only
// bytes that a shell takes literally, else between single quotes, with a
// quote as '\'' and a control byte as $'\n' or $'\001' between them:
//   a.txt -> a.txt    "" -> ''    "a b" -> 'a b'    "a\nb" -> 'a'$'\n''b'
// Bytes from 0x80 on pass unchanged: they are the letters of UTF-8 names.
void putQuoted(const char* name);

#endif
