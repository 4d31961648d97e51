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
    // The reply file exists and is not a regular file (a link, a FIFO, a
    // folder, a device).
    REPLY_FILE_NOT_REGULAR = 6,
    // No network path is loaded, or the reply file's name does not fit.
    REPLY_NO_NETWORK = 7,
    // The file system refused the temporary file, its writing or its
    // renaming.
    REPLY_NOT_WRITTEN = 8,
};

// Leaves the length bytes at text as the reply file's only content, with
// no line break after them; an empty text leaves the reply file empty.
// The line is written to a fresh temporary file beside the reply file and
// renamed over it, so the browser sees the old content or the whole new
// line, never a part; nothing is ever written through a link, and no open
// can block.
int writeReply(const char* text, int length);

#endif
