// SPDX-License-Identifier: MIT
// The platform side of the standard streams: raw reads and writes, and
// handing read-ahead back to a seekable standard input. The console's
// buffering and line rules (console.cpp) sit on top of it.
#ifndef NETLIB_STDSTREAMS_H
#define NETLIB_STDSTREAMS_H

// Writes all of bytes to standard output, waiting where a write would
// block; gives up silently when standard output is gone.
void writeStandardOutput(const char* bytes, int count);
// For a program that writes after every request: where a write could
// raise SIGPIPE, it is caught for the rest of the run by a handler that
// does nothing, instead of ignored around each write. A started server
// still gets the signal as this program was given it (a caught signal
// goes back to its default in a started program; an ignored one was left
// as it was). Nothing to do where writes raise no signal.
void keepOutputThroughBrokenPipe();
// Reads at most count bytes of standard input; 0 at its end (or when it
// cannot be read).
int readStandardInput(char* target, int count);
// Puts standard input back in blocking mode, where a server left it
// non-blocking: the mode belongs to the open terminal or pipe, which the
// client, its later servers and the shell after it share. 1 when it was
// non-blocking and is blocking now.
int restoreBlockingInput();
// Whether standard input is a regular file whose position can be moved
// back, so that it may be read in blocks. Called once, before the first
// read.
int standardInputIsSeekable();
// Moves standard input's position back by count bytes.
void seekStandardInputBack(int count);
// Whether standard input and standard output are both terminals (a
// console): a person types at this program and reads what it writes.
int standardStreamsAreTerminal();
// Whether a carriage return just before a line feed is dropped from
// standard input, as a console's Enter key sends both.
extern const int inputDropsReturnBeforeLineFeed;

#endif
