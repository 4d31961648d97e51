// SPDX-License-Identifier: MIT
// Opening, reading and emptying the network's files on POSIX.
#include "textfile.h"
#include "textfile_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const char* path, int purpose, int followLinks)
{
    int mode = purpose == OPEN_TO_TAKE ? O_RDWR | O_NOFOLLOW : O_RDONLY | (followLinks ? 0 : O_NOFOLLOW);
    int fd;
    // openat, not open: the C library's open may mark the descriptor
    // close-on-exec with a call of its own, where openat leaves it to the
    // flag (every kernel the programs run on knows it).
    do
        fd = openat(AT_FDCWD, path, mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || (purpose == OPEN_TO_TAKE && info.st_nlink != 1)) {
        close(fd);
        return -1;
    }
    return fd;
}

long readFileBytes(int fd, char* bytes, long count)
{
    for (;;) {
        long got = (long)read(fd, bytes, (size_t)count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int emptyOpenFile(int fd)
{
    return ftruncate(fd, 0) == 0;
}

void closeReadFile(int fd)
{
    close(fd);
}

int isSoleRegularFile(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}
