// SPDX-License-Identifier: MIT
// The private reply file on Windows: "morvalo\reply-LETTERS" in the
// user's temporary folder (GetTempPath), which is the user's own, with
// letters drawn from the system's random source. A link or anything but a
// folder in the folder's place is not used. The browser keeps the file
// open for its whole run without letting anyone delete it, so a starting
// browser that cannot delete a file knows its browser is alive, and
// removes the files of browsers that are gone. A console's Ctrl-C,
// Ctrl-Break or closing that ends the browser removes the file first.
#include "private_reply.h"

#include "capacities.h"
#include "netlib.h"
#include "reply.h"
#include "startup.h"
#include "text.h"

#include <windows.h>

namespace {

const char folderName[] = "morvalo";
const char fileHead[] = "reply-";
enum { NAME_LETTERS = 12, NAME_ATTEMPTS = 8 };

char ownPath[FILE_PATH_CAPACITY];
// The file, held open for the run.
HANDLE held = INVALID_HANDLE_VALUE;
// Set once the file exists; the console's handler runs on a thread of
// its own and reads it.
volatile LONG fileMade;
// Whether the file was tried for: it is tried once.
int tried;

// The folder is taken only as a plain folder: no link, no junction.
int isPlainFolder(const char* folder)
{
    DWORD attributes = GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes the files of browsers that are gone: a live browser holds its
// file open, and the system refuses to delete it.
void removeFilesOfGoneBrowsers(const char* folder)
{
    char pattern[FILE_PATH_CAPACITY];
    if (!textCopy(pattern, sizeof pattern, folder) || !textAppend(pattern, sizeof pattern, "\\reply-*"))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        char path[FILE_PATH_CAPACITY];
        if (textCopy(path, sizeof path, folder) && textAppend(path, sizeof path, "\\")
            && textAppend(path, sizeof path, found.cFileName))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Makes the file under a fresh name in folder and holds it open; 1 when
// it did (ownPath then names it).
int makeHeldFile(const char* folder)
{
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        char letters[NAME_LETTERS + 1];
        if (!drawUnguessableName(letters, NAME_LETTERS) || !textCopy(ownPath, sizeof ownPath, folder)
            || !textAppend(ownPath, sizeof ownPath, "\\") || !textAppend(ownPath, sizeof ownPath, fileHead)
            || !textAppend(ownPath, sizeof ownPath, letters))
            return 0;
        held = CreateFileA(ownPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (held != INVALID_HANDLE_VALUE)
            return 1;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return 0;
    }
    return 0;
}

// Lets go of the file and deletes it.
void removeHeldFile()
{
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    DeleteFileA(ownPath);
}

} // namespace

int openPrivateReply()
{
    if (tried)
        return fileMade != 0;
    tried = 1;
    char folder[FILE_PATH_CAPACITY];
    DWORD length = GetTempPathA(sizeof folder, folder);
    int made = length > 0 && length < sizeof folder && textAppend(folder, sizeof folder, folderName);
    if (made) {
        CreateDirectoryA(folder, NULL);
        made = isPlainFolder(folder);
    }
    if (made) {
        removeFilesOfGoneBrowsers(folder);
        made = makeHeldFile(folder);
    }
    if (made && !SetEnvironmentVariableA(privateReplyVariable, ownPath)) {
        removeHeldFile();
        made = 0;
    }
    if (!made) {
        SetEnvironmentVariableA(privateReplyVariable, NULL);
        return 0;
    }
    InterlockedExchange(&fileMade, 1);
    runAtEnd(removePrivateReply);
    return 1;
}

int takePrivateReply()
{
    // The user's temporary folder is the user's own: the file is taken by
    // its name, by the very rules of the network's reply file, when it
    // holds anything.
    WIN32_FILE_ATTRIBUTE_DATA found;
    return fileMade && GetFileAttributesExA(ownPath, GetFileExInfoStandard, &found)
        && !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        && (found.nFileSizeLow != 0 || found.nFileSizeHigh != 0) && takeReplyFrom(ownPath);
}

void removeReplyVariable()
{
    SetEnvironmentVariableA(privateReplyVariable, NULL);
}

void removePrivateReply()
{
    if (InterlockedExchange(&fileMade, 0))
        removeHeldFile();
}
