// SPDX-License-Identifier: MIT
// Release 2.00E: one prompt loop that takes a line that is exactly one of
// its seven commands as that command, and runs every other line as a
// server request. It never reads the reply file.
#include "browser.h"

#include "console.h"
#include "line_editor.h"
#include "netlib.h"
#include "private_reply.h"
#include "startup.h"

namespace {

void requestServer(const char* line)
{
    char serverName[SERVER_NAME_CAPACITY];
    char argumentText[LINE_CAPACITY];
    ServerEnd end;
    if (filterOn) {
        if (!composeFilteredRequest(line, serverName, sizeof serverName, argumentText,
                                    sizeof argumentText))
            return;
        end = startRequestedServer(serverName, argumentText);
    } else {
        int wordEnd = takeFirstWord(line, serverName, sizeof serverName);
        end = startRequestedServer(serverName, wordEnd < 0 ? line : line + wordEnd);
    }
    serverWasInterrupted(end.interruption); // no reply to end here, only the line
}

} // namespace

int runPromptLoop200(int argc, char** argv)
{
    if (!startBrowser(argc, argv, 0))
        return finishProgram();

    char line[INPUT_LINE_CAPACITY];
    while (!endFlag) {
        line[0] = '\0';
        if (readPromptedLine(">", line, thisRelease.lineMax + 1) < 0)
            break;
        if (!runCommandByWholeLine(line))
            requestServer(line);
    }
    // This release never takes a reply, but its servers' replies still go
    // to its own file (made at its first request): in the shared
    // Return.txt another person's browser would take and run them.
    removePrivateReply();
    return finishProgram();
}
