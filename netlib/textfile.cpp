// SPDX-License-Identifier: MIT
#include "textfile.h"

#include "netfiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define O_CLOEXEC 0
#define ftruncate _chsize
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

namespace {

// Every file of the network is opened close-on-exec, so no server the
// program starts later inherits it, and without waiting: a FIFO put in a
// file's place must not hang the program, nor may a terminal put there
// become the program's own. Only a regular file is a file of the network;
// anything else counts as one that cannot be opened.
int openRegularFile(const char* path, int mode)
{
    int fd;
    do
        fd = open(path, mode | O_BINARY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int linkRule(int followLinks)
{
    return followLinks ? 0 : O_NOFOLLOW;
}

} // namespace

int readFirstLineOf(int fd, char* line, int maxChars)
{
    char block[256];
    int stored = 0;
    int lineDone = 0;
    while (!lineDone && stored < maxChars) {
        long got = (long)read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (long i = 0; i < got && !lineDone && stored < maxChars; i++) {
            char c = block[i];
            if (c == READING_DROPS)
                continue;
            if (c == READING_ENDS_DATA) {
                lineDone = 1;
                break;
            }
            line[stored++] = c;
            if (c == READING_ENDS_LINE)
                lineDone = 1;
        }
    }
    line[stored] = '\0';
    return stored;
}

#ifdef _WIN32

int isSoleRegularFile(int fd)
{
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE file = (HANDLE)_get_osfhandle(fd);
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info))
        return 0;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0
        && info.nNumberOfLinks == 1;
}

#else

int isSoleRegularFile(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

#endif

int readFirstLine(const char* path, char* line, int maxChars, int followLinks)
{
    line[0] = '\0';
    int fd = openRegularFile(path, O_RDONLY | linkRule(followLinks));
    if (fd < 0)
        return -1;
    int stored = readFirstLineOf(fd, line, maxChars);
    close(fd);
    return stored;
}

int takeFirstLine(const char* path, char* line, int maxChars)
{
    line[0] = '\0';
    // Opened for reading and writing at once: a file this user cannot
    // empty is not opened at all, and the file that is emptied is the one
    // that was read, whatever takes its name meanwhile.
    int fd = openRegularFile(path, O_RDWR | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    int taken = isSoleRegularFile(fd) && readFirstLineOf(fd, line, maxChars) > 0 && ftruncate(fd, 0) == 0;
    close(fd);
    if (!taken)
        line[0] = '\0';
    return taken;
}
