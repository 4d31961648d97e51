// SPDX-License-Identifier: MIT
// The platform's part of reading the network's files (textfile_posix.cpp,
// textfile_windows.cpp).
#ifndef NETLIB_TEXTFILE_PLATFORM_H
#define NETLIB_TEXTFILE_PLATFORM_H

// Opened to be read, or to be read and then emptied (a link, and a file
// with other names, are then always refused).
enum { OPEN_TO_READ, OPEN_TO_TAKE };
// Every file of the network is opened close-on-exec, so no server the
// program starts later inherits it, and without waiting: a FIFO put in a
// file's place must not hang the program, nor may a terminal put there
// become the program's own. Only a regular file is a file of the network;
// anything else counts as one that cannot be opened (-1).
int openRegularFile(const char* path, int purpose, int followLinks);
// Empties the open file; 1 when it was.
int emptyOpenFile(int fd);
void closeReadFile(int fd);

#endif
