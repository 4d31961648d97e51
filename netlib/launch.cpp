// SPDX-License-Identifier: MIT
// startServer: names the server's executable and command line.
#include "netlib.h"

#include "console.h"
#include "startup.h"
#include "text.h"

namespace {

const char commandLineHead[] = " param ";
static_assert(sizeof commandLineHead - 1 == COMMAND_LINE_HEAD_LENGTH, "the head's length is known");

} // namespace

ServerEnd startServer(const char* serverName, const char* argumentText)
{
    // The work area of one launch: the path, then the command line. A
    // launch that does not fit is not made; no cut-down line ever runs.
    char workArea[LAUNCH_WORK_AREA];
    char* path = workArea;
    char* commandLine = workArea + LAUNCH_PART_CAPACITY;
    const ServerEnd notStarted = {LAUNCH_NOT_STARTED, SERVER_NOT_INTERRUPTED};
    if (judgeServerName(serverName, SERVER_NAME_AS_LAUNCHED) != SERVER_NAME_FITS
        || !composeServerPath(path, LAUNCH_PART_CAPACITY, networkPath, serverName))
        return notStarted;
    if (!textCopy(commandLine, LAUNCH_PART_CAPACITY, commandLineHead)
        || !textAppend(commandLine, LAUNCH_PART_CAPACITY, argumentText))
        return notStarted;
    // The server shares the console: what the client has written must be
    // out before it, and the input the client has not read is left to it.
    outFlush();
    inputRelease();
    return startProgram(path, commandLine,
                        clientOutlivesServerInterrupts ? PROGRAM_WAITED_OUTLIVING_INTERRUPTS : PROGRAM_WAITED_FOR);
}
