// SPDX-License-Identifier: MIT
// The clock of the server built on musl over a system whose C library is
// glibc: that library's time and local time, as every other program there
// reads them, though the server itself runs on musl (localzone.h).
#include "now.h"

#include "localzone.h"

#include <sys/syscall.h>
#include <unistd.h>

// On Linux the system's C library's time() tells the second of the last
// timer tick, which runs some milliseconds behind the clock musl's time()
// reads; at the turn of a second the two tell different seconds, and the
// server must not answer a second ahead of the programs around it. The
// clock is asked by a plain system call: the faster way through the
// kernel's shared page is first looked up in it, which for one question
// costs more than it saves.
time_t readNow()
{
#if defined(CLOCK_REALTIME_COARSE) && defined(SYS_clock_gettime)
    struct timespec now;
    if (syscall(SYS_clock_gettime, CLOCK_REALTIME_COARSE, &now) == 0)
        return now.tv_sec;
#endif
    return time(nullptr);
}

int readLocalTime(time_t now, struct tm* local)
{
    readLocalZone();
    return localTimeOf(now, local);
}
