// SPDX-License-Identifier: MIT
#ifndef NETLIB_TEXTFILE_H
#define NETLIB_TEXTFILE_H

// Reads the first line of the text file at path into line, by the text
// reading rule of the network's files: every carriage return is dropped,
// the first Ctrl-Z ends the data, the line ends after its line feed (which
// is kept) or after maxChars characters. Returns the number of characters
// stored, or -1 when the file cannot be opened (a folder cannot).
int readFirstLine(const char* path, char* line, int maxChars);

// Cuts the file at path to zero length, without creating it; 0 when it
// cannot be opened for writing.
int emptyTextFile(const char* path);

#endif
