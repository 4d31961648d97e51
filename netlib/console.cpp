#include "console.h"

#include "text.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

char outBuffer[4096];
int outUsed;

// Input state: whether standard input may be read in blocks (a regular
// file that can be seeked back), and the block read so far.
enum { INPUT_UNKNOWN, INPUT_BYTEWISE, INPUT_BLOCKS };
int inputMode = INPUT_UNKNOWN;
char inBuffer[512];
int inStart;
int inEnd;

#ifndef _WIN32
// Waits until the descriptor is ready for events (a descriptor that a
// server left non-blocking); 0 when it cannot be waited for.
int waitUntilReady(int fd, short events)
{
    struct pollfd ready;
    ready.fd = fd;
    ready.events = events;
    ready.revents = 0;
    for (;;) {
        if (poll(&ready, 1, -1) >= 0)
            return 1;
        if (errno != EINTR)
            return 0;
    }
}
#endif

#ifndef _WIN32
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
#endif

void writeAll(const char* bytes, int count)
{
#ifndef _WIN32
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
#endif
    while (count > 0) {
        long written = (long)write(1, bytes, (unsigned)count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
#ifndef _WIN32
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(1, POLLOUT))
                continue;
#endif
            break; // standard output is gone; nothing can be shown
        }
        bytes += written;
        count -= (int)written;
    }
#ifndef _WIN32
    if (ignoring)
        sigaction(SIGPIPE, &previous, nullptr);
#endif
}

void chooseInputMode()
{
#ifdef _WIN32
    // Raw bytes, so that the unread rest of a block is handed back by its
    // true length; the console's line ending is undone by inputByte.
    _setmode(0, _O_BINARY);
#endif
    struct stat info;
    inputMode = INPUT_BYTEWISE;
    if (fstat(0, &info) == 0 && S_ISREG(info.st_mode) && lseek(0, 0, SEEK_CUR) >= 0)
        inputMode = INPUT_BLOCKS;
}

int readInto(char* target, int count)
{
    for (;;) {
        long got = (long)read(0, target, (unsigned)count);
        if (got >= 0)
            return (int)got;
        if (errno == EINTR)
            continue;
#ifndef _WIN32
        // Input that a server left non-blocking has not ended: wait for
        // the next line as a blocking read would.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(0, POLLIN))
            continue;
#endif
        return 0;
    }
}

int rawInputByte()
{
    if (inStart < inEnd)
        return (unsigned char)inBuffer[inStart++];
    outFlush();
    if (inputMode == INPUT_UNKNOWN)
        chooseInputMode();
    int want = inputMode == INPUT_BLOCKS ? (int)sizeof inBuffer : 1;
    int got = readInto(inBuffer, want);
    if (got <= 0) {
        // A terminal may deliver more after an end of input; every read
        // that meets the end still ends the waiting at once.
        return -1;
    }
    inStart = 1;
    inEnd = got;
    return (unsigned char)inBuffer[0];
}

} // namespace

void outFlush()
{
    if (outUsed > 0)
        writeAll(outBuffer, outUsed);
    outUsed = 0;
}

void outBytes(const char* bytes, int count)
{
    if (count > (int)sizeof outBuffer - outUsed) {
        outFlush();
        if (count > (int)sizeof outBuffer) {
            writeAll(bytes, count);
            return;
        }
    }
    for (int i = 0; i < count; i++)
        outBuffer[outUsed + i] = bytes[i];
    outUsed += count;
}

void outText(const char* text)
{
    outBytes(text, textLength(text));
}

void outNumber(long value)
{
    char digits[24];
    outBytes(digits, textFromNumber(digits, sizeof digits, value));
}

#ifdef _WIN32
// Standard input as the C runtime's text mode reads it: a carriage return
// just before a line feed is dropped (the console's Enter key sends both).
// The byte looked at after a carriage return always belongs to the same
// line, or is handed back unread.
int inputByte()
{
    int c = rawInputByte();
    if (c != '\r')
        return c;
    int next = rawInputByte();
    if (next == '\n')
        return next;
    if (next >= 0)
        inStart--; // still in the buffer: read again next time
    return c;
}
#else
int inputByte()
{
    return rawInputByte();
}
#endif

int readInputLine(char* line, int capacity)
{
    int length = 0;
    int c = inputByte();
    if (c < 0) {
        if (capacity > 0)
            line[0] = '\0';
        return -1;
    }
    while (c >= 0 && c != '\n') {
        if (length < capacity - 1)
            line[length] = (char)c;
        length++;
        c = inputByte();
    }
    int stored = length < capacity - 1 ? length : capacity - 1;
    if (capacity > 0)
        line[stored] = '\0';
    return length;
}

void keyWait()
{
    int c;
    do
        c = inputByte();
    while (c >= 0 && c != '\n');
}

void inputRelease()
{
    if (inputMode == INPUT_BLOCKS && inStart < inEnd)
        lseek(0, -(long)(inEnd - inStart), SEEK_CUR);
    inStart = inEnd = 0;
}

int finishProgram()
{
    outFlush();
    inputRelease();
    return 0;
}
