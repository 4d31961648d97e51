// SPDX-License-Identifier: MIT
#include "textfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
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

namespace {

// Every file of the network is opened close-on-exec, so no server the
// program starts later inherits it, and without waiting: a FIFO put in a
// file's place must not hang the program. Only a regular file is a file
// of the network; anything else counts as one that cannot be opened.
int openRegularFile(const char* path, int mode)
{
    int fd;
    do
        fd = open(path, mode | O_BINARY | O_CLOEXEC | O_NONBLOCK);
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

int readFirstLine(const char* path, char* line, int maxChars, int followLinks)
{
    line[0] = '\0';
    int fd = openRegularFile(path, O_RDONLY | linkRule(followLinks));
    if (fd < 0)
        return -1;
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
            if (c == '\r')
                continue;
            if (c == '\x1a') {
                lineDone = 1;
                break;
            }
            line[stored++] = c;
            if (c == '\n')
                lineDone = 1;
        }
    }
    line[stored] = '\0';
    close(fd);
    return stored;
}

int emptyTextFile(const char* path)
{
    // Cut only once the file is known to be a regular file, never through
    // a link: whatever took the file's place meanwhile is left alone.
    int fd = openRegularFile(path, O_WRONLY | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    int emptied = ftruncate(fd, 0) == 0;
    close(fd);
    return emptied;
}
