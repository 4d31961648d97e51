// SPDX-License-Identifier: MIT
// The reply writer: how a server leaves its one-line answer for the
// browser in the reply file, so that the browser takes exactly that line.
#ifndef NETLIB_REPLY_H
#define NETLIB_REPLY_H

// What became of a reply; every result but REPLY_WRITTEN names the reason
// it was refused, and the reply file is then left as it was.
enum {
    REPLY_WRITTEN = 0,
    // Longer than the browser takes (LINE_MAX_CHARS).
    REPLY_TOO_LONG = 1,
    // Bytes the browser would not take as part of the one line: a line
    // feed ends it, a NUL ends a text, the reply file's reading rule drops
    // a carriage return and ends the data at a Ctrl-Z.
    REPLY_HAS_LINE_FEED = 2,
    REPLY_HAS_NUL = 3,
    REPLY_HAS_CARRIAGE_RETURN = 4,
    REPLY_HAS_CTRL_Z = 5,
    // The reply file exists and is not a regular file of its own name (a
    // link, a second name of another file, a FIFO, a folder, a device).
    REPLY_FILE_NOT_REGULAR = 6,
    // No network path is loaded, or the reply file's name does not fit.
    REPLY_NO_NETWORK = 7,
    // The file system refused the writing.
    REPLY_NOT_WRITTEN = 8,
    // No text at all (a null pointer) was given.
    REPLY_NO_TEXT = 9,
    // The browser named a reply file of its own, and that file is not
    // there to be written (its browser has ended, or it is no longer a
    // regular file of this user's own). The network's reply file is then
    // never written instead: another person's browser could take the line.
    REPLY_NO_OWN_FILE = 10,
};

// The environment variable in which a browser names a reply file of its
// own to the servers it starts.
extern const char privateReplyVariable[];

// Leaves the length bytes at text as the reply file's only content, with
// no line break after them; an empty text leaves the reply file empty.
//
// When privateReplyVariable names a file, the reply goes there and nowhere
// else: it is written in place when that is a regular file of this
// user's own, not a link and with no second name, and refused otherwise
// (REPLY_NO_OWN_FILE). Without the variable it goes to the network's
// reply file: the line is written to a fresh temporary file of an unpredictable name
// beside it and renamed over it, so the browser sees the old content or
// the whole new line, never a part. Where no temporary file can be made (a
// network folder this user cannot write), the network's reply file is
// written in place when it is a regular file with no second name.
// Nothing is ever written through a link, and no open can block.
int writeReply(const char* text, int length);

// Fills name with count letters drawn from the system's random source and
// terminates it (name holds count + 1 bytes): a name nobody can plant
// beforehand. 1 when the letters could be drawn.
int drawUnguessableName(char* name, int count);
// Whether c is one of the letters such names are made of.
int isUnguessableLetter(char c);

#endif
