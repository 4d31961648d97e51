// SPDX-License-Identifier: MIT
// The local time, read safely on every platform (time_posix.cpp,
// time_windows.cpp).
#ifndef NETLIB_LOCALTIME_H
#define NETLIB_LOCALTIME_H

#include <time.h>

// The local time of now into *local; 0 when the clock cannot be read as
// local time.
int readLocalTime(time_t now, struct tm* local);

#endif
