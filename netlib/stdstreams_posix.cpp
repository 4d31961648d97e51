// SPDX-License-Identifier: MIT
// The standard streams on POSIX.
#include "stdstreams.h"

#include "filewrite.h"
#include "system.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

const int inputDropsReturnBeforeLineFeed = 0;

namespace {

// Whether writes to standard output can raise SIGPIPE: only a pipe or a
// socket can; a console, a file or /dev/null never does, and writes to them
// need no guard. Standard output is the same file for the whole run, so
// one look at the first write settles it.
int canBreak = -1;

int outputCanBreak()
{
    if (canBreak < 0) {
        struct stat info;
        canBreak = fstat(1, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    }
    return canBreak;
}

void letBrokenPipeBe(int)
{
}

// Set once SIGPIPE is caught for the whole run (keepOutputThroughBrokenPipe).
int caughtForRun;

} // namespace

void keepOutputThroughBrokenPipe()
{
    if (caughtForRun || !outputCanBreak())
        return;
    struct sigaction given;
    if (sigaction(SIGPIPE, nullptr, &given) != 0)
        return;
    caughtForRun = 1;
    if (given.sa_handler != SIG_DFL)
        return; // ignored or caught already: a write cannot end the program
    struct sigaction catcher;
    catcher.sa_handler = letBrokenPipeBe;
    catcher.sa_flags = SA_RESTART;
    sigemptyset(&catcher.sa_mask);
    if (sigaction(SIGPIPE, &catcher, nullptr) != 0)
        caughtForRun = 0;
}

void writeStandardOutput(const char* bytes, int count)
{
    if (caughtForRun) {
        writeAllBytes(1, bytes, count);
        return;
    }
    // A reader that has gone away (the far end of a pipe closed) must not
    // end the program by a signal: the write just fails, as on a console
    // that is gone, and the program still ends with status 0. The signal's
    // own handling is put back at once, so a started server gets it as
    // this program was given it.
    struct sigaction ignore;
    struct sigaction previous;
    ignore.sa_handler = SIG_IGN;
    ignore.sa_flags = 0;
    sigemptyset(&ignore.sa_mask);
    int ignoring = outputCanBreak() && sigaction(SIGPIPE, &ignore, &previous) == 0;
    // A failed write means standard output is gone; nothing can be shown.
    writeAllBytes(1, bytes, count);
    if (ignoring)
        sigaction(SIGPIPE, &previous, nullptr);
}

int readStandardInput(char* target, int count)
{
    for (;;) {
        long got = readFileBytes(0, target, count);
        if (got >= 0)
            return (int)got;
        // Input that a server left non-blocking has not ended: it blocks
        // again, or the read waits for the next line as a blocking one
        // would.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && (restoreBlockingInput() || waitUntilReady(0, POLLIN)))
            continue;
        return 0;
    }
}

int restoreBlockingInput()
{
    int flags = fcntl(0, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) && fcntl(0, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int standardInputIsSeekable()
{
    struct stat info;
    return fstat(0, &info) == 0 && S_ISREG(info.st_mode) && lseek(0, 0, SEEK_CUR) >= 0;
}

namespace {

// The standard streams stay the same files for the whole run, so one look
// settles it; start-up asks more than once.
int streamsAreTerminal = -1;

} // namespace

int standardStreamsAreTerminal()
{
    if (streamsAreTerminal < 0)
        streamsAreTerminal = isatty(0) && isatty(1);
    return streamsAreTerminal;
}

void seekStandardInputBack(int count)
{
    lseek(0, -(off_t)count, SEEK_CUR);
}
