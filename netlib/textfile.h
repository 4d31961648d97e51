// SPDX-License-Identifier: MIT
#ifndef NETLIB_TEXTFILE_H
#define NETLIB_TEXTFILE_H

// Reads the first line of the text file at path into line, by the text
// reading rule of the network's files: every carriage return is dropped,
// the first Ctrl-Z ends the data, the line ends after its line feed (which
// is kept) or after maxChars characters. Returns the number of characters
// stored, or -1 when the file cannot be opened: anything but a regular
// file cannot (a folder, a FIFO, a device), nor, unless followLinks is
// 1, a symbolic link. No open can block.
enum { LINKS_REFUSED = 0, LINKS_FOLLOWED = 1 };
int readFirstLine(const char* path, char* line, int maxChars, int followLinks);

// Cuts the regular file at path to zero length, without creating it and
// never through a symbolic link; 0 when that cannot be done.
int emptyTextFile(const char* path);

#endif
