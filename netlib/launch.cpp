// SPDX-License-Identifier: MIT
// startServer: names the server's executable and command line.
#include "netlib.h"

#include "console.h"
#include "startup.h"
#include "text.h"

namespace {

const char commandLineHead[] = " param ";
static_assert(sizeof commandLineHead - 1 == COMMAND_LINE_HEAD_LENGTH, "the head's length is known");

// Only a plain name inside the network directory can name a server:
// anything that could walk out of it never had a server.
int isServerName(const char* name)
{
    int length = textLength(name);
    if (length == 0 || length > SERVER_NAME_MAX)
        return 0;
    if (textEqual(name, ".") || textEqual(name, ".."))
        return 0;
    for (int i = 0; i < length; i++)
        if (name[i] == '/' || name[i] == '\\')
            return 0;
    return 1;
}

int composeServerPath(char* path, int capacity, const char* name)
{
    return textCopy(path, capacity, networkPath) && textAppend(path, capacity, name)
        && textAppend(path, capacity, "/") && textAppend(path, capacity, name)
        && textAppend(path, capacity, ".exe");
}

} // namespace

int startServer(const char* serverName, const char* argumentText)
{
    // The work area of one launch: the path, then the command line. A
    // launch that does not fit is not made; no cut-down line ever runs.
    char workArea[LAUNCH_WORK_AREA];
    char* path = workArea;
    char* commandLine = workArea + LAUNCH_PART_CAPACITY;
    lastServerInterruption = SERVER_NOT_INTERRUPTED;
    if (!isServerName(serverName) || !composeServerPath(path, LAUNCH_PART_CAPACITY, serverName))
        return LAUNCH_NOT_STARTED;
    if (!textCopy(commandLine, LAUNCH_PART_CAPACITY, commandLineHead)
        || !textAppend(commandLine, LAUNCH_PART_CAPACITY, argumentText))
        return LAUNCH_NOT_STARTED;
    // The server shares the console: what the client has written must be
    // out before it, and the input the client has not read is left to it.
    outFlush();
    inputRelease();
    return startProgram(path, commandLine, 1);
}
