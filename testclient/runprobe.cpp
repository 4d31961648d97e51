// SPDX-License-Identifier: MIT
// runprobe: asks for a server name and a parameters line, starts the
// server and shows the launch result.
#include "console.h"
#include "namereader.h"
#include "netlib.h"
#include "private_reply.h"
#include "startup.h"
#include "text.h"

int main(int argc, char** argv)
{
    if (!beginProgram(argc, argv, START_REPORTS_SETTING | START_STARTS_SERVERS | START_TERMINAL_CLIENT
                                         | START_LEAVES_ARGUMENT_ZERO))
        return finishProgram();
    // The test client takes no reply: a reply file named by a browser that
    // started it is that browser's, and its server answers into Return.txt.
    removeReplyVariable();
    outText("\nOmbrel v0.1 (test version)");
    outText("\nInput server name: ");
    char serverName[SERVER_NAME_CAPACITY];
    readServerName(serverName, sizeof serverName);

    outText("\nInput your parametrs: ");
    char parameters[SHORT_LINE_CAPACITY];
    int parametersLength = readInputLine(parameters, sizeof parameters);
    outText("\nRun server:\n");
    // A parameters line that does not fit is not cut down and run.
    int result = parametersLength > SHORT_LINE_MAX_CHARS ? LAUNCH_NOT_STARTED
                                                   : startServer(serverName, parameters).launch;
    outText("\nOmbrel result:");
    outNumber(result);
    outText("\n");
    waitForEnter();
    return finishProgram();
}
