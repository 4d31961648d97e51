// SPDX-License-Identifier: MIT
#include "localtime.h"

// Gives 1 with local filled in, 0 when localtime_r returns null.
int readLocalTime(time_t now, struct tm* local)
{
    return localtime_r(&now, local) != nullptr;
}
