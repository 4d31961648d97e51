// SPDX-License-Identifier: MIT
// The network's files by name, and the rule every one of them is read by.
// Each name and each byte of the rule is spelled here only: the readers,
// the reply writer's refusals and the layout tool all use these.
//
// The names are literals, so that messages can be joined with them when
// the program is built.
#ifndef NETLIB_NETFILES_H
#define NETLIB_NETFILES_H

#include "capacities.h"

// The setting file, in the folder C: of the working folder (on Windows the
// drive C:); its first line names the network directory.
#define SETTING_FOLDER "C:"
#define SETTING_FILE_NAME "NetworkSetting.txt"
#define SETTING_FILE SETTING_FOLDER "/" SETTING_FILE_NAME

// In the network directory: the access key, and the reply a server leaves
// for the browser. The reply writer's temporary files are named after the
// reply file.
#define KEY_FILE_NAME "Key.txt"
#define REPLY_FILE_STEM "Return"
#define REPLY_FILE_NAME REPLY_FILE_STEM ".txt"

static_assert(sizeof REPLY_FILE_NAME - 1 == LONGEST_FILE_NAME, "the reply file's is the longest name");
static_assert(sizeof KEY_FILE_NAME - 1 <= LONGEST_FILE_NAME, "the key file's name is no longer");

// The reading rule: a carriage return is dropped wherever it stands, a
// Ctrl-Z ends the file's data, and a line feed ends the line.
enum {
    READING_DROPS = '\r',
    READING_ENDS_DATA = '\x1a',
    READING_ENDS_LINE = '\n',
};

#endif
