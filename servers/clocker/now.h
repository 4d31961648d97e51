// SPDX-License-Identifier: MIT
// The time server's clock, as the platform's own programs read it
// (now_posix.cpp, now_windows.cpp; now_musl.cpp where the server runs on
// musl over glibc).
#ifndef SERVERS_CLOCKER_NOW_H
#define SERVERS_CLOCKER_NOW_H

#include <time.h>

// Now, in whole seconds as the system's C library counts them.
time_t readNow();

// The local time of now into *local; 0 when the clock cannot be read as
// local time.
int readLocalTime(time_t now, struct tm* local);

#endif
