// SPDX-License-Identifier: MIT
// What every POSIX system has, for the system files of Linux and of any
// other POSIX system alike.
#include "system.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

int randomFromDevice(unsigned char* bytes, int count)
{
    int fd;
    do
        fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;
    int filled = 0;
    while (filled < count) {
        long got = (long)read(fd, bytes + filled, (size_t)(count - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += (int)got;
    }
    close(fd);
    return filled == count;
}

int waitUntilReady(int fd, short events)
{
    struct pollfd ready;
    ready.fd = fd;
    ready.events = events;
    ready.revents = 0;
    for (;;) {
        if (poll(&ready, 1, -1) >= 0)
            return 1;
        if (errno != EINTR)
            return 0;
    }
}
