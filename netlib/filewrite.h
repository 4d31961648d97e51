// SPDX-License-Identifier: MIT
// Writing files: every byte of a write, and replacing a file whole through
// a fresh file beside it, so that a reader sees the old file or the new
// one and never a part. The reply writer, the standard output and the
// layout tool all write through these.
#ifndef NETLIB_FILEWRITE_H
#define NETLIB_FILEWRITE_H

// Writing every byte of a write (writeAllBytes) is the system layer's.
#include "os.h"

// Writes every byte that is left to read in source to target; 1 when all
// were copied (filewrite.cpp).
int copyAllBytes(int source, int target);

// No group is given to the fresh file; no mode either: it is made as the
// user's file mask lets it be.
enum { FRESH_NO_GROUP = -1, FRESH_NO_MODE = -1 };
// What replacing came to: the file was replaced; the fresh name was taken
// already (nothing was touched, another name may do); no fresh file could
// be made; or it was made but writing or renaming failed, and it is gone.
enum { FRESH_REPLACED, FRESH_NAME_TAKEN, FRESH_NOT_MADE, FRESH_FAILED };

// Creates freshName in folder (held, or NAMES_ARE_PATHS), where nothing of that name may be (a link
// included, so nothing is ever written through one); gives it group and
// mode before anything is in it; writes bytes into it, or, when source is
// an open file (not -1), every byte that is left to read in source; and
// renames it over name, replacing what is there (a link is replaced,
// never followed). On Windows the file takes its folder's access rules,
// and no group can be given.
int replaceThroughFreshFile(FolderHandle folder, const char* freshName, const char* name, int mode, long group,
                            const char* bytes, long count, int source);

#endif
