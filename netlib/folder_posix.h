// SPDX-License-Identifier: MIT
// The names in a folder, read straight from the kernel: no directory
// stream, so nothing is allocated and a signal-time or start-up path can
// use it.
#ifndef NETLIB_FOLDER_POSIX_H
#define NETLIB_FOLDER_POSIX_H

// Calls visit with each name in the open folder folderFd ("." and ".."
// included) and context; 1 when the folder was read to its end.
int visitFolderNames(int folderFd, void (*visit)(const char* name, void* context), void* context);

#endif
