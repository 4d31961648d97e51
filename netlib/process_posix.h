// SPDX-License-Identifier: MIT
// The POSIX process layer's own helpers.
#ifndef NETLIB_PROCESS_POSIX_H
#define NETLIB_PROCESS_POSIX_H

// Marks every open file of this process but the three standard streams
// close-on-exec, as the system lists them (/proc/self/fd); 0 when the list
// cannot be read.
int markListedFilesCloseOnExec();

#endif
