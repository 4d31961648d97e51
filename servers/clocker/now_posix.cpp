// SPDX-License-Identifier: MIT
// The clock on POSIX: the system's C library's local time, whatever C
// library the server itself is built on (localzone.h).
#include "now.h"

#include "localzone.h"

// On Linux the system's C library's time() tells the second of the last
// timer tick, which runs some milliseconds behind the clock musl's time()
// reads; at the turn of a second the two tell different seconds, and the
// server must not answer a second ahead of the programs around it.
time_t readNow()
{
#ifdef CLOCK_REALTIME_COARSE
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        return now.tv_sec;
#endif
    return time(nullptr);
}

int readLocalTime(time_t now, struct tm* local)
{
    readLocalZone();
    return localTimeOf(now, local);
}
