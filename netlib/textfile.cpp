// SPDX-License-Identifier: MIT
// The reading rule of the network's files, and how they are opened,
// held and emptied.
#include "textfile.h"

#include "netfiles.h"
#include "os.h"

namespace {

// How long a take waits for another's: so many pauses of a millisecond.
enum { HOLD_ATTEMPTS = 2000 };

// A file of the network to be read: only a regular file is one; anything
// else counts as one that cannot be opened (-1).
int openRegularFile(const char* path, int followLinks)
{
    int fd = openNameIn(NAMES_ARE_PATHS, path, FILE_READ | (followLinks ? FILE_FOLLOWS_LINK : 0));
    FileFacts facts;
    if (fd >= 0 && (!factsOfFile(fd, &facts) || facts.kind != KIND_REGULAR)) {
        closeOpened(fd);
        return -1;
    }
    return fd;
}

// Holds the open file for one take, so that no other taker on this
// machine reads it until it is emptied and closed: 1 when it is held, or
// when the file system has no such lock (the take goes on without); 0
// when another taker kept it for too long. A lock held by another taker
// lasts for one read and one emptying; one held longer (a co-user may
// hold it on purpose) is not waited for without end: the line stays for
// a later take.
int holdForTake(int fd)
{
    for (int attempt = 0; attempt < HOLD_ATTEMPTS; attempt++) {
        if (lockFile(fd) != LOCK_BUSY)
            return 1;
        pauseAMillisecond();
    }
    return 0;
}

} // namespace

int isSoleRegularFile(int fd)
{
    FileFacts facts;
    return factsOfFile(fd, &facts) && facts.kind == KIND_REGULAR && facts.links == 1;
}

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
    int fd = openRegularFile(path, followLinks);
    if (fd < 0)
        return -1;
    int stored = readFirstLineOf(fd, line, maxChars);
    closeOpened(fd);
    return stored;
}

int takeFirstLine(const char* path, char* line, int maxChars)
{
    line[0] = '\0';
    // Opened for reading and writing at once: a file this user cannot
    // empty is not opened at all, and the file that is emptied is the one
    // that was read, whatever takes its name meanwhile. Nothing harmful
    // can be opened so, without waiting and without a link: a folder
    // cannot, a FIFO reads as empty, and a device cannot be put in a
    // folder by anybody but root. So the file is looked at only when it
    // is seen to hold anything, and the usual take, of an empty file,
    // costs an open, a read and a close.
    int fd = openNameIn(NAMES_ARE_PATHS, path, FILE_READ_WRITE);
    if (fd < 0)
        return 0;
    // Most takes find nothing, which one read tells. A file that holds
    // something is looked at, and held for the take alone, so that two
    // browsers of one machine never both take one line: what is read
    // after the hold is what is emptied.
    char first;
    int taken = readFileBytes(fd, &first, 1) == 1 && isSoleRegularFile(fd) && holdForTake(fd)
        && rewindFile(fd) && readFirstLineOf(fd, line, maxChars) > 0 && emptyFile(fd);
    closeOpened(fd);
    if (!taken)
        line[0] = '\0';
    return taken;
}

int holdsNothingToTake(const char* path)
{
    FileFacts facts;
    return !factsOfName(NAMES_ARE_PATHS, path, 0, &facts) || facts.kind != KIND_REGULAR || facts.size == 0;
}
