// SPDX-License-Identifier: MIT
// Writing files: every byte of a write, and replacing a file whole through
// a fresh file beside it, so that a reader sees the old file or the new
// one and never a part. The reply writer, the standard output and the
// layout tool all write through these.
#ifndef NETLIB_FILEWRITE_H
#define NETLIB_FILEWRITE_H

// Writes count bytes to fd, across interruptions and partial writes, and
// waiting where a descriptor left non-blocking is full; 1 when all were
// written.
int writeAllBytes(int fd, const char* bytes, long count);
// Writes every byte that is left to read in source to target; 1 when all
// were copied (filewrite.cpp).
int copyAllBytes(int source, int target);

// Where replaceThroughFreshFile finds its names: in a folder held open
// (a descriptor, POSIX only), or as paths from the working folder.
enum { NAMES_ARE_PATHS = -2 };
// No group is given to the fresh file; no mode either: it is made as the
// user's file mask lets it be.
enum { FRESH_NO_GROUP = -1, FRESH_NO_MODE = -1 };
// What replacing came to: the file was replaced; the fresh name was taken
// already (nothing was touched, another name may do); no fresh file could
// be made; or it was made but writing or renaming failed, and it is gone.
enum { FRESH_REPLACED, FRESH_NAME_TAKEN, FRESH_NOT_MADE, FRESH_FAILED };

// Creates freshName in folder, where nothing of that name may be (a link
// included, so nothing is ever written through one); gives it group and
// mode before anything is in it; writes bytes into it, or, when source is
// an open file (not -1), every byte that is left to read in source; and
// renames it over name, replacing what is there (a link is replaced,
// never followed). On Windows the file takes its folder's access rules,
// and no group can be given.
int replaceThroughFreshFile(int folder, const char* freshName, const char* name, int mode, long group,
                            const char* bytes, long count, int source);

#endif
