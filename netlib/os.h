// SPDX-License-Identifier: MIT
// The operating system as the library uses it: files and folders, reached
// through folders it holds, with the network's care for a shared folder
// (no link followed unless asked, no open that can block or take a
// terminal, nothing handed to a started program). The only code that
// names the system's file calls, one file per platform (os_posix.cpp,
// os_windows.cpp); the calls only some systems have are in system.h. The
// network's rules on files (textfile.cpp, filewrite.cpp, reply.cpp) are
// written once over it. Starting and waiting for a program is the process
// layer's (netlib.h: startProgram).
//
// A file is a descriptor on both platforms (the C runtime's on Windows);
// every call that may be broken off by a signal is made again.
#ifndef NETLIB_OS_H
#define NETLIB_OS_H

#include "system.h"

#include <stdint.h>

// A folder held open: a descriptor on POSIX, a handle on Windows. Names
// given with NAMES_ARE_PATHS are paths from the working folder instead.
typedef intptr_t FolderHandle;
enum { FOLDER_NOT_HELD = -1, NAMES_ARE_PATHS = -2 };
// What separates a folder's path from a name in it.
extern const char pathSeparator[];

// The folder at path (a link is followed); FOLDER_NOT_HELD when it cannot be
// held.
FolderHandle openFolder(const char* path);
// The folder name in folder, a link in its place followed only when
// followLink; FOLDER_NOT_HELD when it is none. On Windows the folder is
// held so that nobody can rename or remove it meanwhile: a name in it,
// reached by its path, stays inside it.
FolderHandle openFolderIn(FolderHandle folder, const char* name, int followLink);
void closeFolder(FolderHandle folder);

// How a file is opened; combine with |. Without FILE_FOLLOWS_LINK a link
// in the name's place is not opened as what it points at (POSIX refuses
// it; Windows opens the link itself, which no check then takes for a
// regular file).
enum {
    FILE_READ = 0,
    FILE_WRITE = 1,
    FILE_READ_WRITE = 2,
    FILE_FOLLOWS_LINK = 4,
};
// The file name in folder; -1 when it cannot be opened (fileFailure tells
// why).
int openNameIn(FolderHandle folder, const char* name, int how);
// A new file name in folder, for reading and writing, made only where
// nothing of that name is (a link included), with mode where the system
// has modes; -1 when it cannot be made.
int createFileIn(FolderHandle folder, const char* name, int mode);
// Why the last open, creation, folder making or change of a folder's
// group failed.
enum { FAILED_OTHERWISE, FAILED_NAME_TAKEN, FAILED_NAME_MISSING, FAILED_NOT_PERMITTED };
int fileFailure();
// Closes the file, letting go of its lock; 1 when what was written is
// kept.
int closeOpened(int fd);

// Reads up to count bytes of an open file; 0 at the end, -1 on failure.
long readFileBytes(int fd, char* bytes, long count);
// Writes count bytes to fd, across partial writes, and waiting where a
// descriptor left non-blocking is full; 1 when all were written.
int writeAllBytes(int fd, const char* bytes, long count);
// Moves the open file's position back to its start; 1 when it did.
int rewindFile(int fd);
// Empties the open file; 1 when it was.
int emptyFile(int fd);

// What a name holds, or an open file is.
enum { KIND_MISSING, KIND_REGULAR, KIND_FOLDER, KIND_LINK, KIND_OTHER };
// Where the system has no owners, groups or modes, owner and group are
// NO_OWNER and mode NO_MODE.
enum { NO_OWNER = -1, NO_MODE = -1 };
struct FileFacts {
    int kind;
    long links;
    long owner;
    long group;
    // The permission bits and set-ID bits (07777).
    int mode;
    long long size;
    // Last written, in seconds since 1970.
    long long modified;
    // Which file it is: two looks that tell the same device and identity
    // saw the same file.
    unsigned long long device;
    unsigned long long identity;
};
// The facts of the open file; 1 when they could be had.
int factsOfFile(int fd, FileFacts* facts);
// The facts of the name in folder (a link is looked at itself unless
// followLink); 1 when they could be had, also when nothing is there
// (KIND_MISSING).
int factsOfName(FolderHandle folder, const char* name, int followLink, FileFacts* facts);
int factsOfFolder(FolderHandle folder, FileFacts* facts);

// This process's number: a child that shares its parent's memory until
// it replaces itself (vfork) tells itself apart by it.
long currentProcess();
// This process's user, as a file's owner is told; NO_OWNER where the
// system has none.
long currentUser();
// Gives the open file a group (1 when it has it) or a mode (1 when it
// has it, or where the system has no modes: the file then has its
// folder's access rules).
int setFileGroup(int fd, long group);
int setFileMode(int fd, int mode);
int setFolderMode(FolderHandle folder, int mode);
// Gives the held folder a group; 1 when it has it (fileFailure tells
// FAILED_NOT_PERMITTED where the user may not give that group).
int setFolderGroup(FolderHandle folder, long group);

// Makes the folder name in folder with mode; 1 when made (fileFailure
// tells why not).
int makeFolderIn(FolderHandle folder, const char* name, int mode);
// Removes a name that is no folder (a link, never what it points at), or
// an empty folder; 1 when it was removed.
int removeNameIn(FolderHandle folder, const char* name);
int removeFolderIn(FolderHandle folder, const char* name);
// Renames fresh in folder over name in the same folder, replacing what is
// there (a link is replaced, never followed); 1 when it did.
int replaceName(FolderHandle folder, const char* fresh, const char* name);
// Calls visit with each name in the folder ("." and ".." included where
// the system lists them), from its first name however often the folder
// was listed before; 1 when the folder was read to its end.
int listFolder(FolderHandle folder, void (*visit)(const char* name, void* context), void* context);

// A lock of the process's own on an open file or a held folder, let go of
// when it is closed: taken, held by another, or not to be had on this
// file system or system (Windows locks no folder).
enum { LOCK_TAKEN, LOCK_BUSY, LOCK_UNSUPPORTED };
int lockFile(int fd);
int lockFolder(FolderHandle folder);
// Whether a file or folder held open can be removed: on POSIX it can, on
// Windows the system refuses while anyone holds it (as the library opens
// files and folders, sharing no deletion), which tells a holder alive
// where no folder can be locked.
extern const int heldFilesCanBeRemoved;
// Waits a thousandth of a second.
void pauseAMillisecond();

// Sets or removes a variable of the environment the programs started
// later inherit. setVariable keeps entry, "NAME=VALUE", for the run where
// the system keeps the text itself. 1 when it did.
int setVariable(const char* name, const char* value, char* entry, int entryCapacity);
void removeVariable(const char* name);

#endif
