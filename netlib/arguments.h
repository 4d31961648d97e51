// SPDX-License-Identifier: MIT
// The one argument rule: how every program of the network turns a command
// line into its arguments 1, 2, ...
#ifndef NETLIB_ARGUMENTS_H
#define NETLIB_ARGUMENTS_H

// Tells whether a byte opens a two-byte character (double-byte code
// pages); null where there are none.
typedef int (*LeadByteTest)(unsigned char c);

// Splits commandLine into words. Leading blanks and tabs are skipped;
// with skipFirstWord the first word (the program's name) is passed over.
// Words go to store, one after another, each terminated; words[i] points
// at word i. Returns the number of words, or -1 when store or words is
// too small (nothing usable is left then).
int splitCommandLine(const char* commandLine, int skipFirstWord, char* store, int storeCapacity,
                     char** words, int maxWords, LeadByteTest isLeadByte);

// Appends word to dest (capacity in bytes, terminator included) written
// so that splitCommandLine, with the same isLeadByte, gives it back as one
// word exactly: blanks, tabs, quotes, backslashes, line feeds and the empty
// word included. A word that needs no quoting is written as it is. Returns
// 1 when it fitted; otherwise 0, and dest is left as it was. A word that
// ends in a lone lead byte cannot be written (the byte would take the one
// after it) and also gives 0.
int appendQuotedArgument(char* dest, int capacity, const char* word, LeadByteTest isLeadByte);

// The platform's test for the lead bytes of its command lines: the system
// code page's on Windows, null where command lines have no double-byte
// characters.
extern const LeadByteTest platformLeadByte;

// The full path of this program's own executable as the operating system
// reports it, into path (capacity bytes, terminator included), cut to
// capacity - 1 characters: a result of capacity - 1 may be a cut path.
// The number of characters stored; 0 when the system does not say.
int ownExecutablePath(char* path, int capacity);

// Forms the program's own argument list: argument 0 becomes the full path
// of its executable (at most 254 characters), arguments 1, 2, ... stay as
// given. Returns the argument count; argv is updated in place.
int programArguments(int argc, char**& argv);
// The same for a program that never looks at its argument 0: where the
// words arrive split already (POSIX) the list is left as the system gave
// it, which spares every start the question of the program's own path
// (on Linux a look into /proc, as dear as the rest of a server's start).
int programArgumentsButArgumentZero(int argc, char**& argv);

#endif
