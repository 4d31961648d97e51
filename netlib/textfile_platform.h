// SPDX-License-Identifier: MIT
// The platform's part of reading the network's files (textfile_posix.cpp,
// textfile_windows.cpp).
#ifndef NETLIB_TEXTFILE_PLATFORM_H
#define NETLIB_TEXTFILE_PLATFORM_H

// Opened to be read, or to be read and then emptied (a link is then
// always refused).
enum { OPEN_TO_READ, OPEN_TO_TAKE };
// Every file of the network is opened close-on-exec, so no server the
// program starts later inherits it, and without waiting: a FIFO put in a
// file's place must not hang the program, nor may a terminal put there
// become the program's own. Only a regular file is a file of the network;
// anything else counts as one that cannot be opened (-1). A file opened
// to be taken may not have been looked at yet where the system can open
// nothing harmful for reading and writing (isSoleRegularFile then tells,
// once the file is seen to hold anything).
int openRegularFile(const char* path, int purpose, int followLinks);
// Holds the open file for one take, so that no other taker on this
// machine reads it until it is emptied and closed: 1 when it is held, or
// when the file system has no such lock (the take goes on without); 0
// when another taker kept it for too long.
int holdForTake(int fd);
// Moves the open file's position back to its start; 1 when it did.
int rewindOpenFile(int fd);
// Empties the open file; 1 when it was.
int emptyOpenFile(int fd);
// Closes the file, letting go of a hold.
void closeReadFile(int fd);

#endif
