// SPDX-License-Identifier: MIT
// Writing files on POSIX.
#include "filewrite.h"

#include "system.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int folderOf(int folder)
{
    return folder == NAMES_ARE_PATHS ? AT_FDCWD : folder;
}

// Gives the fresh file its group and its mode; it was made its owner's
// alone, so nobody else could open it meanwhile.
int setFreshAccess(int fd, int mode, long group)
{
    // The group first: changing it may clear the set-group-ID bit.
    return (group == FRESH_NO_GROUP || fchown(fd, (uid_t)-1, (gid_t)group) == 0)
        && (mode == FRESH_NO_MODE || fchmod(fd, (mode_t)mode) == 0);
}

} // namespace

int writeAllBytes(int fd, const char* bytes, long count)
{
    while (count > 0) {
        long written = (long)write(fd, bytes, (size_t)count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(fd, POLLOUT))
            continue;
        if (written <= 0)
            return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

int replaceThroughFreshFile(int folder, const char* freshName, const char* name, int mode, long group,
                            const char* bytes, long count, int source)
{
    int at = folderOf(folder);
    int fd;
    do
        fd = openat(at, freshName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode == FRESH_NO_MODE ? 0666 : 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? FRESH_NAME_TAKEN : FRESH_NOT_MADE;
    int written = setFreshAccess(fd, mode, group)
        && (source >= 0 ? copyAllBytes(source, fd) : writeAllBytes(fd, bytes, count));
    if (close(fd) != 0)
        written = 0;
    if (!written || renameat(at, freshName, at, name) != 0) {
        unlinkat(at, freshName, 0);
        return FRESH_FAILED;
    }
    return FRESH_REPLACED;
}
