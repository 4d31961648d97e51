// SPDX-License-Identifier: MIT
// Console input and output shared by every program.
//
// Output is buffered and written to standard output in as few writes as
// the ordering rules allow: it is flushed before every read of standard
// input, before a server is started and when the program ends, so a
// transcript through a pipe has the same order as the console.
//
// Input never reads ahead of the line being acted on: byte by byte from a
// pipe or terminal, in blocks from a regular file with the unread rest
// handed back (seeked over) before a server starts or the program ends.
// A started server therefore finds exactly the lines that follow.
#ifndef NETLIB_CONSOLE_H
#define NETLIB_CONSOLE_H

void outText(const char* text);
void outBytes(const char* bytes, int count);
void outNumber(long value);
void outFlush();

// Next byte of standard input, or -1 at its end.
int inputByte();
// Reads one line (up to and including its line feed, which is not stored)
// into line, keeping at most capacity - 1 characters and throwing away the
// rest of that input line, however long. Returns the number of characters
// kept, capacity when the line was longer than that, or -1 when input had
// ended before any byte of it.
int readInputLine(char* line, int capacity);
// Throws away the rest of the current input line, its line feed included,
// however long it is.
void skipRestOfLine();
// Waits for Enter: one line of input taken and thrown away (at once at
// the end of input).
void waitForEnter();
// Gives unread, already buffered input back to the shared descriptor.
void inputRelease();

#endif
