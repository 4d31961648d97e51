// SPDX-License-Identifier: MIT
#include "console.h"

#include "stdstreams.h"
#include "text.h"

#include <string.h>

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

int rawInputByte()
{
    if (inStart < inEnd)
        return (unsigned char)inBuffer[inStart++];
    outFlush();
    if (inputMode == INPUT_UNKNOWN)
        inputMode = standardInputIsSeekable() ? INPUT_BLOCKS : INPUT_BYTEWISE;
    int want = inputMode == INPUT_BLOCKS ? (int)sizeof inBuffer : 1;
    int got = readStandardInput(inBuffer, want);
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
        writeStandardOutput(outBuffer, outUsed);
    outUsed = 0;
}

void outBytes(const char* bytes, int count)
{
    if (count > (int)sizeof outBuffer - outUsed) {
        outFlush();
        if (count > (int)sizeof outBuffer) {
            writeStandardOutput(bytes, count);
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

// A carriage return just before a line feed is dropped where the platform's
// console sends both for Enter. The byte looked at after a carriage return
// always belongs to the same line, or is handed back unread.
int inputByte()
{
    int c = rawInputByte();
    if (c != '\r' || !inputDropsReturnBeforeLineFeed)
        return c;
    int next = rawInputByte();
    if (next == '\n')
        return next;
    if (next >= 0)
        inStart--; // still in the buffer: read again next time
    return c;
}

namespace {

// Reads the next large block of a regular file and hands back what
// follows its first line feed; 1 when the line has ended (or the input).
// Out of line, so that its large frame is touched only when a line is too
// long, never at a program's start.
__attribute__((noinline)) int skipFileBlock()
{
    char block[65536];
    int got = readStandardInput(block, (int)sizeof block);
    if (got <= 0)
        return 1;
    const void* lineFeed = memchr(block, '\n', (size_t)got);
    if (!lineFeed)
        return 0;
    seekStandardInputBack(got - (int)((const char*)lineFeed - block) - 1);
    return 1;
}

} // namespace

// Nothing is counted here, so no line is too long: from a regular file
// the rest is passed over in large blocks and what follows the line feed
// is handed back; elsewhere byte by byte, as the shared input asks.
void skipRestOfLine()
{
    for (;;) {
        if (inStart < inEnd) {
            const void* lineFeed = memchr(inBuffer + inStart, '\n', (size_t)(inEnd - inStart));
            if (lineFeed) {
                inStart = (int)((const char*)lineFeed - inBuffer) + 1;
                return;
            }
            inStart = inEnd;
        }
        if (inputMode != INPUT_BLOCKS) {
            int c = rawInputByte();
            if (c < 0 || c == '\n')
                return;
            continue;
        }
        if (skipFileBlock())
            return;
    }
}

int readInputLine(char* line, int capacity)
{
    int c = inputByte();
    if (c < 0) {
        if (capacity > 0)
            line[0] = '\0';
        return -1;
    }
    int stored = 0;
    while (c >= 0 && c != '\n' && stored < capacity - 1) {
        line[stored++] = (char)c;
        c = inputByte();
    }
    if (capacity > 0)
        line[stored] = '\0';
    if (c < 0 || c == '\n')
        return stored;
    skipRestOfLine(); // c, the first byte that did not fit, is gone with it
    return capacity;
}

void waitForEnter()
{
    int c = inputByte();
    if (c >= 0 && c != '\n')
        skipRestOfLine();
}

void inputRelease()
{
    if (inputMode == INPUT_BLOCKS && inStart < inEnd)
        seekStandardInputBack(inEnd - inStart);
    inStart = inEnd = 0;
}
