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
