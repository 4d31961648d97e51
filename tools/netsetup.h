// SPDX-License-Identifier: MIT
// The layout tool morvalo-netsetup: what its parts share. The commands
// (netsetup.cpp) check everything a run needs before they touch the file
// system, then place each file through placing.cpp, which can take a
// failed run back; the platform's file system and random source sit
// behind system_posix.cpp and system_windows.cpp.
#ifndef TOOLS_NETSETUP_H
#define TOOLS_NETSETUP_H

#include "capacities.h"

// Any path the tool composes holds TOOL_PATH_CAPACITY bytes (capacities.h).
enum {
    // Letters and digits: a key is passed as one word on command lines.
    KEY_LENGTH = 32,
};

static_assert((int)KEY_LENGTH <= (int)NETWORK_TEXT_MAX, "a fresh key is read back whole");

// Exit statuses of the tool.
enum { STATUS_DONE = 0, STATUS_FAILED = 1, STATUS_MISUSE = 2 };

// How a placed file may be read: the key by its owner only, programs by
// everyone and run, other files as the user's file mask says.
enum FileKind { FILE_PRIVATE, FILE_PROGRAM, FILE_PLAIN };

// Results of makeFolder.
enum { FOLDER_FAILED = 0, FOLDER_MADE = 1, FOLDER_EXISTED = 2 };

// --- the platform (system_posix.cpp, system_windows.cpp) ---

// ".exe" where programs carry it in their names, else "".
extern const char programSuffix[];
// Whether the setting file "C:/NetworkSetting.txt" is one fixed file of
// the machine (Windows) rather than a name inside the working folder.
extern const int settingFileIsFixed;
int isPathSeparator(char c);

// The absolute path of an existing folder, links resolved where the
// system has them, with one trailing separator.
int fullFolderPath(const char* folder, char* result, int capacity);

int nameExists(const char* path);       // anything there; a link is not followed
int isPlainFolder(const char* path);    // a folder, and no link to one
int isPlainFile(const char* path);      // a regular file, and no link to one
int isRegularFile(const char* path);    // a regular file, a link followed
int isProgramFile(const char* path);    // a regular file this system can run
int makeFolder(const char* path);       // FOLDER_MADE, FOLDER_EXISTED or FOLDER_FAILED
int removeFolder(const char* path);     // 1 when an empty folder was removed
int removeName(const char* path);       // a file or a link (never what it points at)
// Creates a file that must not exist yet, never through a link, with the
// kind's permissions from its first byte; a descriptor, or -1.
int createNewFile(const char* path, FileKind kind);
int openForReading(const char* path);
long readBytes(int fd, char* bytes, long count);    // 0 at the end, -1 on failure
int writeBytes(int fd, const char* bytes, long count); // 1 when all were written
int closeFile(int fd);                  // 1 when what was written is kept
// Renames from over to, replacing a file or link that is there.
int moveOver(const char* from, const char* to);
// Fills bytes from the system's random source; 0 when it cannot be read.
int randomBytes(unsigned char* bytes, int count);

// --- the key (freshkey.cpp) ---

// KEY_LENGTH letters and digits and a terminator; 0 without a random source.
int makeFreshKey(char* key, int capacity);

// --- placing files (placing.cpp) ---

// Makes a folder and any missing folders above it, remembering which it
// made; 1 when the whole path is a folder afterwards.
int makeFolders(const char* path);
// Places content (or, with sourcePath, that file's bytes) at target: it
// is written to target + ".new", created afresh, then renamed over
// target, so no link at either name is ever written through and a server
// that is running keeps its own file.
int placeFile(const char* target, FileKind kind, const char* content, const char* sourcePath);
// Takes the run back as far as it can: removes the files it placed where
// none were, then the folders it made, the last made first.
void undoPlacing();

#endif
