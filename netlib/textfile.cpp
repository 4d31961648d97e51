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

int openForReading(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_BINARY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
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
