// SPDX-License-Identifier: MIT
// The private reply file on Windows: "morvalo\reply-PID" in the user's
// temporary folder (GetTempPath), which is the user's own. A link or
// anything but a folder in the folder's place is not used. A console's
// Ctrl-C, Ctrl-Break or closing that ends the browser removes the file
// first.
#include "private_reply.h"

#include "capacities.h"
#include "reply.h"
#include "startup.h"
#include "text.h"

#include <windows.h>

namespace {

const char folderName[] = "morvalo";
const char fileHead[] = "reply-";

char ownPath[FILE_PATH_CAPACITY];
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

// Whether the process of that number has ended (or never was).
int processIsGone(long number)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)number);
    if (process == NULL)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    int ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Removes the files of browsers that are gone.
void removeFilesOfGoneBrowsers(const char* folder, long ownNumber)
{
    char pattern[FILE_PATH_CAPACITY];
    if (!textCopy(pattern, sizeof pattern, folder) || !textAppend(pattern, sizeof pattern, "\\reply-*"))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        long number = textNumberAfter(found.cFileName, fileHead);
        char path[FILE_PATH_CAPACITY];
        if (number > 0 && number != ownNumber && processIsGone(number) && textCopy(path, sizeof path, folder)
            && textAppend(path, sizeof path, "\\") && textAppend(path, sizeof path, found.cFileName))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace

int openPrivateReply()
{
    if (tried)
        return fileMade != 0;
    tried = 1;
    char folder[FILE_PATH_CAPACITY];
    DWORD length = GetTempPathA(sizeof folder, folder);
    long number = (long)GetCurrentProcessId();
    char digits[24];
    textFromNumber(digits, sizeof digits, number);
    int made = length > 0 && length < sizeof folder && textAppend(folder, sizeof folder, folderName)
        && textCopy(ownPath, sizeof ownPath, folder) && textAppend(ownPath, sizeof ownPath, "\\")
        && textAppend(ownPath, sizeof ownPath, fileHead) && textAppend(ownPath, sizeof ownPath, digits);
    if (made) {
        CreateDirectoryA(folder, NULL);
        made = isPlainFolder(folder);
    }
    if (made) {
        removeFilesOfGoneBrowsers(folder, number);
        HANDLE file = CreateFileA(ownPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        made = file != INVALID_HANDLE_VALUE;
        if (made)
            CloseHandle(file);
    }
    if (made && !SetEnvironmentVariableA(privateReplyVariable, ownPath)) {
        DeleteFileA(ownPath);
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

const char* privateReplyPath()
{
    return fileMade ? ownPath : nullptr;
}

int privateReplyWaiting()
{
    WIN32_FILE_ATTRIBUTE_DATA found;
    return fileMade && GetFileAttributesExA(ownPath, GetFileExInfoStandard, &found)
        && !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        && (found.nFileSizeLow != 0 || found.nFileSizeHigh != 0);
}

void removePrivateReply()
{
    if (InterlockedExchange(&fileMade, 0))
        DeleteFileA(ownPath);
}
