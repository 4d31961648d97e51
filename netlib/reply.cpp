// SPDX-License-Identifier: MIT
#include "reply.h"

#include "capacities.h"
#include "netlib.h"
#include "text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char replyFileName[] = "Return.txt";
// The temporary file is named beside the reply file: the network path,
// this head, the process number and an attempt number.
const char temporaryHead[] = ".Return-";
enum { TEMPORARY_PATH_CAPACITY = FILE_PATH_CAPACITY + 48, TEMPORARY_ATTEMPTS = 64 };

// The first reason the browser would not take text as it stands.
int textRefusal(const char* text, int length)
{
    if (length < 0 || length > LINE_MAX_CHARS)
        return REPLY_TOO_LONG;
    for (int i = 0; i < length; i++) {
        switch (text[i]) {
        case '\n':
            return REPLY_HAS_LINE_FEED;
        case '\0':
            return REPLY_HAS_NUL;
        case '\r':
            return REPLY_HAS_CARRIAGE_RETURN;
        case '\x1a':
            return REPLY_HAS_CTRL_Z;
        default:
            break;
        }
    }
    return REPLY_WRITTEN;
}

int composeTemporaryPath(char* path, long processNumber, int attempt)
{
    char digits[24];
    int fits = textCopy(path, TEMPORARY_PATH_CAPACITY, networkPath)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, temporaryHead);
    textFromNumber(digits, sizeof digits, processNumber);
    fits = fits && textAppend(path, TEMPORARY_PATH_CAPACITY, digits)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, "-");
    textFromNumber(digits, sizeof digits, attempt);
    return fits && textAppend(path, TEMPORARY_PATH_CAPACITY, digits)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, ".tmp");
}

#ifdef _WIN32

// A reparse point (a link) or a folder in the reply file's place is
// refused; an absent reply file is created by the rename.
int mayReplace(const char* replyPath)
{
    DWORD attributes = GetFileAttributesA(replyPath);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 1;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int writeTemporary(const char* path, const char* text, int length)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS ? -1 : 0;
    DWORD written = 0;
    int whole = length == 0 || (WriteFile(file, text, (DWORD)length, &written, NULL) && written == (DWORD)length);
    CloseHandle(file);
    if (!whole)
        DeleteFileA(path);
    return whole;
}

int renameOver(const char* temporaryPath, const char* replyPath)
{
    if (MoveFileExA(temporaryPath, replyPath, MOVEFILE_REPLACE_EXISTING))
        return 1;
    DeleteFileA(temporaryPath);
    return 0;
}

long processNumber()
{
    return (long)GetCurrentProcessId();
}

#else

// Only a regular file, or none, may be replaced; lstat looks at a link
// itself, and never opens a FIFO.
int mayReplace(const char* replyPath)
{
    struct stat info;
    if (lstat(replyPath, &info) != 0)
        return 1;
    return S_ISREG(info.st_mode);
}

int writeAll(int fd, const char* text, int length)
{
    int done = 0;
    while (done < length) {
        long wrote = (long)write(fd, text + done, (size_t)(length - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return 0;
        done += (int)wrote;
    }
    return 1;
}

// 1 written, 0 failed, -1 when the name is taken already. The file is
// created afresh: nothing of the same name, a link included, is opened.
int writeTemporary(const char* path, const char* text, int length)
{
    int fd;
    do
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? -1 : 0;
    int whole = writeAll(fd, text, length);
    if (close(fd) != 0)
        whole = 0;
    if (!whole)
        unlink(path);
    return whole;
}

// rename replaces the name itself: a link put in the reply file's place
// meanwhile is replaced, never followed.
int renameOver(const char* temporaryPath, const char* replyPath)
{
    if (rename(temporaryPath, replyPath) == 0)
        return 1;
    unlink(temporaryPath);
    return 0;
}

long processNumber()
{
    return (long)getpid();
}

#endif

} // namespace

int writeReply(const char* text, int length)
{
    int refusal = textRefusal(text, length);
    if (refusal != REPLY_WRITTEN)
        return refusal;
    char replyPath[FILE_PATH_CAPACITY];
    if (networkPath[0] == '\0' || !networkFilePath(replyFileName, replyPath, sizeof replyPath))
        return REPLY_NO_NETWORK;
    if (!mayReplace(replyPath))
        return REPLY_FILE_NOT_REGULAR;
    char temporaryPath[TEMPORARY_PATH_CAPACITY];
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; attempt++) {
        if (!composeTemporaryPath(temporaryPath, processNumber(), attempt))
            return REPLY_NO_NETWORK;
        int written = writeTemporary(temporaryPath, text, length);
        if (written == 0)
            return REPLY_NOT_WRITTEN;
        if (written > 0)
            return renameOver(temporaryPath, replyPath) ? REPLY_WRITTEN : REPLY_NOT_WRITTEN;
    }
    return REPLY_NOT_WRITTEN;
}
