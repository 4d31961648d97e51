// SPDX-License-Identifier: MIT
#include "reply.h"

#include "capacities.h"
#include "filewrite.h"
#include "netfiles.h"
#include "netlib.h"
#include "system.h"
#include "text.h"
#include "textfile.h"

#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#else
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

const char privateReplyVariable[] = "MORVALO_REPLY_FILE";

namespace {

const char replyFileName[] = REPLY_FILE_NAME;
// A temporary file is named beside the reply file: the network path, this
// head, random letters, this tail. The letters are drawn from the system's
// random source, so that nobody can plant the names a writer will use.
const char temporaryHead[] = "." REPLY_FILE_STEM "-";
const char temporaryTail[] = ".tmp";
const char nameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
enum {
    RANDOM_LETTERS = 12,
    TEMPORARY_PATH_CAPACITY = FILE_PATH_CAPACITY + 32,
    // A name that is taken is passed over for a fresh one; so many taken
    // in a row mean the names cannot be drawn fairly here.
    TEMPORARY_ATTEMPTS = 16,
    // A temporary file lives for one write. One this old was left by a
    // writer that was killed part-way; the next writer removes it. The
    // margin allows for clocks of machines that share the folder.
    STALE_SECONDS = 3600,
};
static_assert(sizeof nameLetters - 1 == 64, "a random byte picks a letter evenly");

// What is at the reply file's name: nothing, a file the writer may
// replace, or something it must not touch.
enum { REPLY_FILE_ABSENT, REPLY_FILE_REPLACEABLE, REPLY_FILE_REFUSED };
// Whose file may be written in place.
enum { ANY_OWNER = 0, OWN_FILE = 1 };
// What writing in place came to: the file is none to write, or writing
// it failed, or it was written.
enum { IN_PLACE_UNUSABLE = -1, IN_PLACE_FAILED = 0, IN_PLACE_WRITTEN = 1 };

// The first reason the browser would not take text as it stands.
int textRefusal(const char* text, int length)
{
    if (length < 0 || length > LINE_MAX_CHARS)
        return REPLY_TOO_LONG;
    for (int i = 0; i < length; i++) {
        switch (text[i]) {
        case READING_ENDS_LINE:
            return REPLY_HAS_LINE_FEED;
        case '\0':
            return REPLY_HAS_NUL;
        case READING_DROPS:
            return REPLY_HAS_CARRIAGE_RETURN;
        case READING_ENDS_DATA:
            return REPLY_HAS_CTRL_Z;
        default:
            break;
        }
    }
    return REPLY_WRITTEN;
}

int composeTemporaryPath(char* path)
{
    unsigned char drawn[RANDOM_LETTERS];
    if (!systemRandomBytes(drawn, RANDOM_LETTERS))
        return 0;
    char letters[RANDOM_LETTERS + 1];
    for (int i = 0; i < RANDOM_LETTERS; i++)
        letters[i] = nameLetters[drawn[i] % 64];
    letters[RANDOM_LETTERS] = '\0';
    return textCopy(path, TEMPORARY_PATH_CAPACITY, networkPath)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, temporaryHead)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, letters)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, temporaryTail);
}

// Whether a name in the network folder is one of the writer's temporary
// files.
int isTemporaryName(const char* name)
{
    int length = textLength(name);
    int head = textLength(temporaryHead);
    int tail = textLength(temporaryTail);
    if (length != head + RANDOM_LETTERS + tail)
        return 0;
    for (int i = 0; i < head; i++)
        if (name[i] != temporaryHead[i])
            return 0;
    return textEqual(name + length - tail, temporaryTail);
}

#ifdef _WIN32

// The file at path opened as itself (a link is opened, not followed) for
// reading its attributes, or for writing it.
HANDLE openAsItself(const char* path, DWORD access)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

int isSoleRegular(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0
        && info.nNumberOfLinks == 1;
}

int replyFileState(const char* replyPath, int* mode)
{
    *mode = -1;
    if (GetFileAttributesA(replyPath) == INVALID_FILE_ATTRIBUTES)
        return REPLY_FILE_ABSENT;
    HANDLE file = openAsItself(replyPath, 0);
    if (file == INVALID_HANDLE_VALUE)
        return REPLY_FILE_REFUSED;
    int sole = isSoleRegular(file);
    CloseHandle(file);
    return sole ? REPLY_FILE_REPLACEABLE : REPLY_FILE_REFUSED;
}

int writeWhole(HANDLE file, const char* text, int length)
{
    DWORD written = 0;
    return length == 0 || (WriteFile(file, text, (DWORD)length, &written, NULL) && written == (DWORD)length);
}

int writeInPlace(const char* path, const char* text, int length, int whose)
{
    (void)whose; // a private file lies in the user's own temporary folder
    HANDLE file = openAsItself(path, GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE)
        return IN_PLACE_UNUSABLE;
    if (!isSoleRegular(file)) {
        CloseHandle(file);
        return IN_PLACE_UNUSABLE;
    }
    int written = SetEndOfFile(file) && writeWhole(file, text, length);
    CloseHandle(file);
    return written ? IN_PLACE_WRITTEN : IN_PLACE_FAILED;
}

void removeStaleTemporaries()
{
    char pattern[TEMPORARY_PATH_CAPACITY];
    if (!textCopy(pattern, sizeof pattern, networkPath) || !textAppend(pattern, sizeof pattern, temporaryHead)
        || !textAppend(pattern, sizeof pattern, "*") || !textAppend(pattern, sizeof pattern, temporaryTail))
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
    limit.QuadPart -= (ULONGLONG)STALE_SECONDS * 10000000ULL; // in units of 100 ns
    do {
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        char path[TEMPORARY_PATH_CAPACITY];
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isTemporaryName(found.cFileName)
            && written.QuadPart < limit.QuadPart && textCopy(path, sizeof path, networkPath)
            && textAppend(path, sizeof path, found.cFileName))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

#else

int replyFileState(const char* replyPath, int* mode)
{
    *mode = -1;
    // lstat looks at a link itself, and never opens a FIFO.
    struct stat info;
    if (lstat(replyPath, &info) != 0)
        return errno == ENOENT ? REPLY_FILE_ABSENT : REPLY_FILE_REFUSED;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
        return REPLY_FILE_REFUSED;
    *mode = (int)(info.st_mode & 0666);
    return REPLY_FILE_REPLACEABLE;
}

int writeInPlace(const char* path, const char* text, int length, int whose)
{
    // Only a regular file is opened at all: a device or a FIFO is not.
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return IN_PLACE_UNUSABLE;
    int fd;
    do
        fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return IN_PLACE_UNUSABLE;
    // What was opened is checked, not the name: it may have changed since.
    if (!isSoleRegularFile(fd) || (whose == OWN_FILE && (fstat(fd, &info) != 0 || info.st_uid != geteuid()))) {
        close(fd);
        return IN_PLACE_UNUSABLE;
    }
    int written = ftruncate(fd, 0) == 0 && writeAllBytes(fd, text, length);
    if (close(fd) != 0)
        written = 0;
    return written ? IN_PLACE_WRITTEN : IN_PLACE_FAILED;
}

void removeStaleTemporaries()
{
    DIR* folder = opendir(networkPath);
    if (!folder)
        return;
    time_t limit = time(NULL) - STALE_SECONDS;
    while (struct dirent* entry = readdir(folder)) {
        struct stat info;
        // Only the name is removed, whatever it is (a link, never what it
        // points at); a folder is left alone.
        if (isTemporaryName(entry->d_name) && fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(info.st_mode) && info.st_mtime < limit)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

#endif

// The network's reply file, replaced whole; written in place where no
// temporary file can be made beside it.
int writeNetworkReply(const char* text, int length)
{
    char replyPath[FILE_PATH_CAPACITY];
    if (networkPath[0] == '\0' || !networkFilePath(replyFileName, replyPath, sizeof replyPath))
        return REPLY_NO_NETWORK;
    int mode;
    if (replyFileState(replyPath, &mode) == REPLY_FILE_REFUSED)
        return REPLY_FILE_NOT_REGULAR;
    removeStaleTemporaries();
    char temporaryPath[TEMPORARY_PATH_CAPACITY];
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS && composeTemporaryPath(temporaryPath); attempt++) {
        // The temporary file takes the reply file's permissions, so that
        // whoever could take and empty the reply file before still can (the
        // members of a group, in a network for a group).
        int made = replaceThroughFreshFile(NAMES_ARE_PATHS, temporaryPath, replyPath,
                                           mode < 0 ? FRESH_NO_MODE : mode, FRESH_NO_GROUP, text, length, -1);
        if (made == FRESH_REPLACED)
            return REPLY_WRITTEN;
        if (made == FRESH_FAILED)
            return REPLY_NOT_WRITTEN;
        if (made == FRESH_NOT_MADE)
            break;
    }
    return writeInPlace(replyPath, text, length, ANY_OWNER) == IN_PLACE_WRITTEN ? REPLY_WRITTEN : REPLY_NOT_WRITTEN;
}

} // namespace

int writeReply(const char* text, int length)
{
    if (!text)
        return REPLY_NO_TEXT;
    int refusal = textRefusal(text, length);
    if (refusal != REPLY_WRITTEN)
        return refusal;
    // The browser that started this server takes its own reply file first;
    // the server leaves its line there when that is a file of this user's
    // own, and in the network's reply file otherwise.
    const char* privatePath = getenv(privateReplyVariable);
    if (privatePath && privatePath[0] != '\0') {
        int inPlace = writeInPlace(privatePath, text, length, OWN_FILE);
        if (inPlace != IN_PLACE_UNUSABLE)
            return inPlace == IN_PLACE_WRITTEN ? REPLY_WRITTEN : REPLY_NOT_WRITTEN;
    }
    return writeNetworkReply(text, length);
}
