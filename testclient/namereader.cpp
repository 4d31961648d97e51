// SPDX-License-Identifier: MIT
#include "namereader.h"

#include "console.h"
#include "text.h"

void readServerName(char* name, int capacity)
{
    int c = inputByte();
    while (c >= 0 && isWhiteSpace(c))
        c = inputByte();
    int length = 0;
    while (c >= 0 && !isWhiteSpace(c) && length < capacity - 1) {
        name[length++] = (char)c;
        c = inputByte();
    }
    name[length] = '\0';
    // The rest of the line goes, with the rest of a word too long to keep.
    if (c >= 0 && c != '\n')
        skipRestOfLine();
}
