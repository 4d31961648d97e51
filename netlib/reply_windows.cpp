// SPDX-License-Identifier: MIT
// The reply writer's platform part on Windows.
#include "reply_platform.h"

#include "netlib.h"
#include "text.h"

#include <windows.h>

namespace {

// The file at path opened as itself (a link is opened, not followed) for
// reading its attributes, or for writing it.
HANDLE openAsItself(const char* path, DWORD access)
{
    // OPEN_EXISTING never creates the file, and sharing everything keeps this handle from blocking
    // another program's read, write, rename or delete. A folder fails to open here, since that
    // would need FILE_FLAG_BACKUP_SEMANTICS.
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

int isSoleRegular(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    // A link opened as itself still carries the reparse attribute, so it fails here; a link count
    // above 1 means the file has a second name.
    return GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0
        && info.nNumberOfLinks == 1;
}

int writeWhole(HANDLE file, const char* text, int length)
{
    DWORD written = 0;
    // A length of 0 writes nothing and succeeds; a short write counts as failure.
    return length == 0 || (WriteFile(file, text, (DWORD)length, &written, NULL) && written == (DWORD)length);
}

} // namespace

int replyFileState(const char* replyPath, int* mode)
{
    *mode = -1;
    if (GetFileAttributesA(replyPath) == INVALID_FILE_ATTRIBUTES)
        return REPLY_FILE_ABSENT;
    // Access 0 asks for the attributes only, so neither read nor write permission is needed.
    HANDLE file = openAsItself(replyPath, 0);
    if (file == INVALID_HANDLE_VALUE)
        return REPLY_FILE_REFUSED;
    int sole = isSoleRegular(file);
    CloseHandle(file);
    return sole ? REPLY_FILE_REPLACEABLE : REPLY_FILE_REFUSED;
}

int writeReplyInPlace(const char* path, const char* text, int length, int whose)
{
    (void)whose; // a private file lies in the user's own temporary folder
    HANDLE file = openAsItself(path, GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE)
        return IN_PLACE_UNUSABLE;
    // The check is made on the open handle, so a name exchanged after the open cannot change its
    // result.
    if (!isSoleRegular(file)) {
        CloseHandle(file);
        return IN_PLACE_UNUSABLE;
    }
    // A fresh handle stands at offset 0, so SetEndOfFile empties the file before the text goes in.
    int written = SetEndOfFile(file) && writeWhole(file, text, length);
    CloseHandle(file);
    return written ? IN_PLACE_WRITTEN : IN_PLACE_FAILED;
}

void removeStaleReplyTemporaries()
{
    char pattern[TEMPORARY_PATH_CAPACITY];
    if (!textCopy(pattern, sizeof pattern, networkPath) || !textAppend(pattern, sizeof pattern, replyTemporaryHead)
        || !textAppend(pattern, sizeof pattern, "*") || !textAppend(pattern, sizeof pattern, replyTemporaryTail))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER limit;
    limit.LowPart = now.dwLowDateTime;
    limit.HighPart = now.dwHighDateTime;
    // 3600 * 10000000 is 36000000000, too large for 32 bits, hence the 64-bit cast.
    limit.QuadPart -= (ULONGLONG)STALE_SECONDS * 10000000ULL; // in units of 100 ns
    // FindFirstFileA has already filled found, so the body runs before the next entry is asked
    // for.
    do {
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        char path[TEMPORARY_PATH_CAPACITY];
        // The pattern's * matches a run of any length, so the name is tested again for exactly
        // RANDOM_LETTERS between head and tail. cFileName has no folder, so the path is rebuilt.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isReplyTemporaryName(found.cFileName)
            && written.QuadPart < limit.QuadPart && textCopy(path, sizeof path, networkPath)
            && textAppend(path, sizeof path, found.cFileName))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
