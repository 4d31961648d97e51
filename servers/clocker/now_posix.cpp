// SPDX-License-Identifier: MIT
// The clock on POSIX where the server runs on the system's own C library:
// its time and its local time, as every other program there reads them.
#include "now.h"

time_t readNow()
{
    return time(nullptr);
}

int readLocalTime(time_t now, struct tm* local)
{
    return localtime_r(&now, local) != nullptr;
}
