// SPDX-License-Identifier: MIT
#include "localtime.h"

int readLocalTime(time_t now, struct tm* local)
{
    // This localtime_s takes the result first and returns 0 on success.
    return localtime_s(local, &now) == 0;
}
