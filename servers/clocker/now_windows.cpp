// SPDX-License-Identifier: MIT
// The clock on Windows: the C run-time's own.
#include "now.h"

time_t readNow()
{
    return time(nullptr);
}

int readLocalTime(time_t now, struct tm* local)
{
    return localtime_s(local, &now) == 0;
}
