// SPDX-License-Identifier: MIT
// What the library asks of the system beyond POSIX or Windows themselves:
// calls that only some systems have. Linux has its own file
// (system_linux.cpp), every other POSIX system a portable one
// (system_unix.cpp), Windows has them in its system file (os_windows.cpp);
// a port to a new POSIX system is a new file of these few functions. The
// program's own path belongs here too (ownExecutablePath, arguments.h).
// The rest of the system is os.h.
#ifndef NETLIB_SYSTEM_H
#define NETLIB_SYSTEM_H

#include <errno.h>

// Fills bytes from the system's random source; 1 when all were drawn.
int systemRandomBytes(unsigned char* bytes, int count);

// Whether the sizes the system reports for files in the folder are always
// current: a file system of this machine's own, not one that a network
// shares, whose client may keep a size it saw a while ago. Where they
// are, a size of 0 tells an empty file without reading it.
int folderSizesAreCurrent(const char* folder);

// Makes the call again while a signal breaks it off: the one place that
// does so.
template <typename Call> long retriedWhileInterrupted(Call call)
{
    long result;
    do
        result = (long)call();
    while (result < 0 && errno == EINTR);
    return result;
}

// The places where a browser may keep its private reply file, tried in
// turn: the place numbered which, as the folder it lies in (base, with no
// trailing separator) and the name of the user's folder in it.
// PLACE_NAMED when the system names that place, PLACE_UNUSABLE when it
// names none or none fit, PLACES_ENDED past the last. The places as a
// person is told them when none could be used: privateReplyPlacesTold.
enum { PLACE_NAMED, PLACE_UNUSABLE, PLACES_ENDED };
int privateReplyPlace(int which, char* base, int capacity, char* name, int nameCapacity);
extern const char privateReplyPlacesTold[];

// --- POSIX systems ---

// What every POSIX system has (os_posix.cpp).
// Fills bytes from /dev/urandom; 1 when all were drawn.
int randomFromDevice(unsigned char* bytes, int count);
// Waits until the descriptor is ready for events (poll's POLLIN,
// POLLOUT), as one that a server left non-blocking must be waited for; 0
// when it cannot be waited for.
int waitUntilReady(int fd, short events);

// Argument 0 as the program was started with it, kept for a system that
// can tell the program's own path only from it.
void keepArgumentZero(const char* argument);

// Marks every file of this process from descriptor 3 on close-on-exec in
// one call; 0 where the system has no such call.
int markFileRangeCloseOnExec();
// Whether the system lists the open files of a process; where it does,
// markListedFilesCloseOnExec marks each listed but the three standard
// streams close-on-exec, and returns 0 only when the list cannot be read.
extern const int systemListsOpenFiles;
int markListedFilesCloseOnExec();

// Calls visit with each name in the open folder folderFd ("." and ".."
// included) and context; 1 when the folder was read to its end. Linux
// reads the names straight from the kernel, with no directory stream, so
// nothing is allocated.
int visitFolderNames(int folderFd, void (*visit)(const char* name, void* context), void* context);

// --- Windows ---

// The user's temporary folder, with its trailing separator
// (os_windows.cpp); its length, or 0.
int userTemporaryFolder(char* path, int capacity);

#endif
