// SPDX-License-Identifier: MIT
// The reading rule of the network's files; opening and emptying them is
// the platform's part (textfile_posix.cpp, textfile_windows.cpp).
#include "textfile.h"

#include "netfiles.h"
#include "textfile_platform.h"

int readFirstLineOf(int fd, char* line, int maxChars)
{
    char block[256];
    int stored = 0;
    int lineDone = 0;
    while (!lineDone && stored < maxChars) {
        long got = readFileBytes(fd, block, sizeof block);
        if (got <= 0)
            break;
        for (long i = 0; i < got && !lineDone && stored < maxChars; i++) {
            char c = block[i];
            if (c == READING_DROPS)
                continue;
            if (c == READING_ENDS_DATA) {
                lineDone = 1;
                break;
            }
            line[stored++] = c;
            if (c == READING_ENDS_LINE)
                lineDone = 1;
        }
    }
    line[stored] = '\0';
    return stored;
}

int readFirstLine(const char* path, char* line, int maxChars, int followLinks)
{
    line[0] = '\0';
    int fd = openRegularFile(path, OPEN_TO_READ, followLinks);
    if (fd < 0)
        return -1;
    int stored = readFirstLineOf(fd, line, maxChars);
    closeReadFile(fd);
    return stored;
}

int takeFirstLine(const char* path, char* line, int maxChars)
{
    line[0] = '\0';
    // Opened for reading and writing at once: a file this user cannot
    // empty is not opened at all, and the file that is emptied is the one
    // that was read, whatever takes its name meanwhile.
    int fd = openRegularFile(path, OPEN_TO_TAKE, LINKS_REFUSED);
    if (fd < 0)
        return 0;
    // Most takes find nothing, which one read tells. A file that holds
    // something is looked at, and held for the take alone, so that two
    // browsers of one machine never both take one line: what is read
    // after the hold is what is emptied.
    char first;
    int taken = readFileBytes(fd, &first, 1) == 1 && isSoleRegularFile(fd) && holdForTake(fd)
        && rewindOpenFile(fd) && readFirstLineOf(fd, line, maxChars) > 0 && emptyOpenFile(fd);
    closeReadFile(fd);
    if (!taken)
        line[0] = '\0';
    return taken;
}
