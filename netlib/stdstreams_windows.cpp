// SPDX-License-Identifier: MIT
// The standard streams on Windows. Standard output stays in the C
// runtime's text mode, so a console shows CR LF for each line feed.
// Standard input is read as raw bytes, so that the unread rest of a block
// is handed back by its true length; the console's CR LF is undone by the
// line rules above this layer.
#include "stdstreams.h"

#include "filewrite.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

const int inputDropsReturnBeforeLineFeed = 1;

// A console or pipe raises no signal on a write here.
void keepOutputThroughBrokenPipe()
{
}

void writeStandardOutput(const char* bytes, int count)
{
    // A failed write means standard output is gone; nothing can be shown.
    writeAllBytes(1, bytes, count);
}

int readStandardInput(char* target, int count)
{
    long got = readFileBytes(0, target, count);
    return got > 0 ? (int)got : 0;
}

// Windows has no non-blocking mode that a server could leave behind on a
// console or a pipe it inherits.
int restoreBlockingInput()
{
    return 0;
}

int standardInputIsSeekable()
{
    _setmode(0, _O_BINARY);
    struct stat info;
    return fstat(0, &info) == 0 && S_ISREG(info.st_mode) && _lseek(0, 0, SEEK_CUR) >= 0;
}

int standardStreamsAreTerminal()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)
        && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void seekStandardInputBack(int count)
{
    _lseek(0, -(long)count, SEEK_CUR);
}
