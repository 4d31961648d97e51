// SPDX-License-Identifier: MIT
// Writing files, the part every platform shares.
#include "filewrite.h"

#include "textfile.h"

int copyAllBytes(int source, int target)
{
    char block[16384];
    for (;;) {
        long got = readFileBytes(source, block, sizeof block);
        if (got == 0)
            return 1;
        if (got < 0 || !writeAllBytes(target, block, got))
            return 0;
    }
}
