// SPDX-License-Identifier: MIT
#ifndef NETLIB_TEXTFILE_H
#define NETLIB_TEXTFILE_H

// Reading an open file (readFileBytes) is the system layer's.
#include "os.h"

// Reads the first line of the text file at path into line, by the text
// reading rule of the network's files: every carriage return is dropped,
// the first Ctrl-Z ends the data, the line ends after its line feed (which
// is kept) or after maxChars characters. Returns the number of characters
// stored, or -1 when the file cannot be opened: anything but a regular
// file cannot (a folder, a FIFO, a device), nor, unless followLinks is
// 1, a symbolic link. No open can block.
enum { LINKS_REFUSED = 0, LINKS_FOLLOWED = 1 };
int readFirstLine(const char* path, char* line, int maxChars, int followLinks);

// The same for a file opened already, read from where it stands.
int readFirstLineOf(int fd, char* line, int maxChars);

// Takes a reply: reads the first line of the reply file at path into line
// by the same rule, and empties the file, both through one open of it, so
// that what is read and what is emptied are the same file. Only a reply
// file that is the file of its own name can be taken: a regular file, not
// a symbolic link, with no second name (hard link) elsewhere, and one this
// user may both read and write; any other counts as one that cannot be
// opened. Returns 1 when a line was taken and the file emptied. Otherwise
// 0, line empty and the file as it was: it cannot be opened, or nothing
// could be read, or it could not be emptied (a line that stays in the file
// is never taken, or it would be taken again and again).
int takeFirstLine(const char* path, char* line, int maxChars);

// Whether the name holds nothing a take would take, by one look at it (no
// open): nothing there, no regular file, or an empty one. Only where the
// system's sizes are current (folderSizesAreCurrent) is that a sure sign.
int holdsNothingToTake(const char* path);

// Whether the open file is the only name of a regular file: another name
// (a hard link) could make a write or an emptying reach a file elsewhere.
int isSoleRegularFile(int fd);

#endif
