// SPDX-License-Identifier: MIT
#include "startup.h"

#include "arguments.h"
#include "console.h"
#include "netlib.h"
#include "stdstreams.h"

int beginProgram(int& argc, char**& argv, int rules)
{
    if (rules & START_STARTS_SERVERS)
        settleInheritedSignals();
    argc = programArguments(argc, argv);
    if (!loadNetworkSetting()) {
        if (rules & START_REPORTS_SETTING) {
            outText("error\n");
            waitForEnter();
        }
        return 0;
    }
    if ((rules & START_NEEDS_KEY) && (argc < 2 || !checkAccessKey(argv[1])))
        return 0;
    if ((rules & START_TERMINAL_CLIENT) && standardStreamsAreTerminal())
        keepClientThroughServerInterrupts();
    return 1;
}
