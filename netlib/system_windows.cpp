// SPDX-License-Identifier: MIT
// What the library asks of Windows beyond its common calls: the random
// source. The own path is GetModuleFileNameA's (program_windows.cpp).
// rand_s: the system's random source, through the C runtime.
#define _CRT_RAND_S
#include "system.h"

#include <stdlib.h>

int systemRandomBytes(unsigned char* bytes, int count)
{
    for (int i = 0; i < count; i++) {
        unsigned int value;
        if (rand_s(&value) != 0)
            return 0;
        bytes[i] = (unsigned char)value;
    }
    return 1;
}

int folderSizesAreCurrent(const char*)
{
    // A folder may be a share of another machine's: every file is read to
    // learn whether it is empty.
    return 0;
}
