// SPDX-License-Identifier: MIT
// The reply writer's platform part (reply_posix.cpp, reply_windows.cpp):
// what is at a reply file's name, writing one in place, and sweeping the
// temporary files a killed writer left.
#ifndef NETLIB_REPLY_PLATFORM_H
#define NETLIB_REPLY_PLATFORM_H

#include "capacities.h"

enum {
    // A temporary file's name: the head, so many random letters, the tail.
    RANDOM_LETTERS = 12,
    // A temporary file lives for one write. One this old was left by a
    // writer that was killed part-way; the next writer removes it. The
    // margin allows for clocks of machines that share the folder.
    STALE_SECONDS = 3600,
};
extern const char replyTemporaryHead[];
extern const char replyTemporaryTail[];
// Whether a name in the network folder is one of the writer's temporary
// files.
int isReplyTemporaryName(const char* name);

// What is at the reply file's name: nothing, a file the writer may
// replace, or something it must not touch.
enum { REPLY_FILE_ABSENT, REPLY_FILE_REPLACEABLE, REPLY_FILE_REFUSED };
// Which it is; *mode gets the permissions of a replaceable one, or those
// an absent one is to be made with, where the system has them; else -1.
int replyFileState(const char* replyPath, int* mode);

// Whose file may be written in place.
enum { ANY_OWNER = 0, OWN_FILE = 1 };
// What writing in place came to: the file is none to write, or writing
// it failed, or it was written.
enum { IN_PLACE_UNUSABLE = -1, IN_PLACE_FAILED = 0, IN_PLACE_WRITTEN = 1 };
int writeReplyInPlace(const char* path, const char* text, int length, int whose);

// Removes the temporary files in the network folder older than
// STALE_SECONDS.
void removeStaleReplyTemporaries();

#endif
