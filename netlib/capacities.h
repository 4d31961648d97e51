// SPDX-License-Identifier: MIT
// Every capacity that bounds what the network's library and programs hold
// (names, texts, lines, paths, the words of a launch or of a command
// line), stated once: a program that needs another size for one of these
// derives it from the capacity here. A capacity counts the terminator; a
// _MAX counts characters. Related sizes are derived from each other, and
// the relations that code relies on are checked when it builds. Not here:
// the sizes of the blocks that reads and writes go in, which bound
// nothing; counts of things a program keeps (the end's cleanups, the
// names completion lists, the folders and files the layout tool notes);
// and what the layout tool sets for its own run (a name inside a folder,
// its key's length: tools/netsetup.h).
#ifndef NETLIB_CAPACITIES_H
#define NETLIB_CAPACITIES_H

enum {
    // A server name: at most 63 characters. Name buffers keep one character
    // more, so that a longer word is seen to be too long rather than cut
    // down to a name that might exist.
    SERVER_NAME_MAX = 63,
    SERVER_NAME_CAPACITY = SERVER_NAME_MAX + 2,

    // The network path, the access key and a program's own path: 254
    // characters kept, in buffers of 256 bytes.
    NETWORK_TEXT_MAX = 254,
    NETWORK_TEXT_CAPACITY = 256,

    // A name composed in the network directory: the network path and a
    // relative name, 255 characters at most. The longest relative name of
    // the network's own files is "Return.txt", so every composition fits
    // when the network path has at most 245 characters.
    FILE_PATH_CAPACITY = 256,
    LONGEST_FILE_NAME = 10,
    NETWORK_PATH_FITTING_MAX = FILE_PATH_CAPACITY - 1 - LONGEST_FILE_NAME,

    // A line: a typed line of the current browser, a reply text.
    LINE_MAX_CHARS = 1023,
    LINE_CAPACITY = LINE_MAX_CHARS + 1,
    // The shorter lines of the earlier releases, the test client's
    // parameters line, and the filter text.
    SHORT_LINE_MAX_CHARS = 511,
    SHORT_LINE_CAPACITY = SHORT_LINE_MAX_CHARS + 1,

    // The work area of one launch: two halves, the executable path and the
    // command line, 511 characters each. The command line is " param "
    // followed by the argument text.
    LAUNCH_PART_CAPACITY = 512,
    LAUNCH_WORK_AREA = 2 * LAUNCH_PART_CAPACITY,
    COMMAND_LINE_HEAD_LENGTH = 7,
    ARGUMENT_TEXT_MAX = LAUNCH_PART_CAPACITY - 1 - COMMAND_LINE_HEAD_LENGTH,

    // The words of one launch's command line, as the POSIX process layer
    // hands them to the server: each takes at least one character and the
    // blank after it, so a command line that fits its half of the work
    // area never has more than half as many words as characters. The
    // argument vector holds them between "param" and its closing null.
    LAUNCH_WORDS_MAX = 258,
    LAUNCH_ARGUMENT_VECTOR_CAPACITY = LAUNCH_WORDS_MAX + 2,

    // A temporary reply file's path: the network path, a head of 8
    // characters, 12 random letters and a tail of 4, with room to spare.
    TEMPORARY_PATH_CAPACITY = FILE_PATH_CAPACITY + 32,

    // A Windows command line holds at most 32767 characters, so it never
    // has more words than half of that, nor more word bytes than its
    // length: the words a Windows program forms its arguments from.
    WINDOWS_COMMAND_LINE_MAX = 32767,
    WINDOWS_WORDS_MAX = WINDOWS_COMMAND_LINE_MAX / 2 + 1,

    // A reply chain: requests run for one line before the browser stops it.
    CHAIN_BOUND = 1000,

    // A path as the file system takes it (PATH_MAX on Linux): a program's
    // own path where the browser hands over to its editing twin, and every
    // path the layout tool composes. The folders the tool is given may be
    // long, even though the network path itself is held to
    // NETWORK_PATH_FITTING_MAX, so that every name in it fits.
    SYSTEM_PATH_CAPACITY = 4096,
    TOOL_PATH_CAPACITY = SYSTEM_PATH_CAPACITY,
};

// The line's length as a text says it, for messages put together when
// the program is built.
#define LINE_MAX_CHARS_SPELLED "1023"
constexpr int spelledNumber(const char* digits, int value = 0)
{
    return *digits == '\0' ? value : spelledNumber(digits + 1, value * 10 + (*digits - '0'));
}
static_assert(spelledNumber(LINE_MAX_CHARS_SPELLED) == LINE_MAX_CHARS, "the line's length is spelled as it is");
static_assert(NETWORK_PATH_FITTING_MAX == 245, "a network path of 245 characters names every file");
static_assert(ARGUMENT_TEXT_MAX == 504, "an argument text carries 504 characters");
static_assert(SHORT_LINE_CAPACITY <= LINE_CAPACITY, "a short line fits a line buffer");
static_assert(NETWORK_TEXT_MAX < NETWORK_TEXT_CAPACITY, "the network texts fit their buffers");
static_assert(LAUNCH_PART_CAPACITY / 2 <= LAUNCH_WORDS_MAX, "every word of a launch has its place");
static_assert(NETWORK_PATH_FITTING_MAX < TOOL_PATH_CAPACITY, "the network path fits the tool's paths");

#endif
