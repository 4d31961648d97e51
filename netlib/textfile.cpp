// SPDX-License-Identifier: MIT
#include "textfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#define O_CLOEXEC 0
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

// Every file of the network is opened close-on-exec, so no server the
// program starts later inherits it.
int openFile(const char* path, int mode)
{
    int fd;
    do
        fd = open(path, mode | O_BINARY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openForReading(const char* path)
{
    int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int readFirstLine(const char* path, char* line, int maxChars)
{
    line[0] = '\0';
    int fd = openForReading(path);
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
    int fd = openFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}
