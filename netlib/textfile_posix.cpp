// SPDX-License-Identifier: MIT
// Opening, reading and emptying the network's files on POSIX.
#include "textfile.h"
#include "textfile_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// How long a take waits for another's: so many pauses of a millisecond.
enum { HOLD_ATTEMPTS = 2000, HOLD_PAUSE_NANOSECONDS = 1000000 };

} // namespace

int openRegularFile(const char* path, int purpose, int followLinks)
{
    // For a take, nothing harmful can be opened for reading and writing
    // without waiting and without a link: a folder cannot, a FIFO reads as
    // empty, and a device cannot be put in a folder by anybody but root.
    // So the file is looked at only when it is seen to hold anything, and
    // the usual take, of an empty file, costs an open, a read and a close.
    int mode = purpose == OPEN_TO_TAKE ? O_RDWR | O_NOFOLLOW : O_RDONLY | (followLinks ? 0 : O_NOFOLLOW);
    int fd;
    // openat, not open: the C library's open may mark the descriptor
    // close-on-exec with a call of its own, where openat leaves it to the
    // flag (every kernel the programs run on knows it).
    do
        fd = openat(AT_FDCWD, path, mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 || purpose == OPEN_TO_TAKE)
        return fd;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int holdForTake(int fd)
{
    // A lock held by another taker lasts for one read and one emptying;
    // one held longer (a co-user may hold it on purpose) is not waited for
    // without end: the line stays for a later take.
    for (int attempt = 0; attempt < HOLD_ATTEMPTS; attempt++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 1;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return 1; // a file system without locks
        struct timespec pause = {0, HOLD_PAUSE_NANOSECONDS};
        nanosleep(&pause, nullptr);
    }
    return 0;
}

int holdsNothingToTake(const char* path)
{
    struct stat info;
    return lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0;
}

int rewindOpenFile(int fd)
{
    return lseek(fd, 0, SEEK_SET) == 0;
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
