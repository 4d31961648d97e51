// SPDX-License-Identifier: MIT
#include "startup.h"

#include "arguments.h"
#include "console.h"
#include "netlib.h"
#include "stdstreams.h"

// Takes a program from its arguments through the setting and the gates in rules, then closes it
// down in finishProgram. Cleanups sit on a small fixed stack that runAtEnd fills and
// runEndCleanups empties, from finishProgram or a signal handler alike.
int beginProgram(int& argc, char**& argv, int rules)
{
    if (rules & START_STARTS_SERVERS)
        settleInheritedSignals();
    if (rules & START_LEAVES_ARGUMENT_ZERO)
        argc = programArgumentsButArgumentZero(argc, argv);
    else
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
    // Must come before the first runAtEnd: on POSIX, catchEndingSignals reads this flag to decide
    // whether SIGINT and SIGQUIT are caught too.
    if ((rules & START_TERMINAL_CLIENT) && standardStreamsAreTerminal())
        clientOutlivesServerInterrupts = prepareToOutliveInterrupts();
    return 1;
}

int clientOutlivesServerInterrupts;

int finishProgram()
{
    outFlush();
    inputRelease();
    runEndCleanups();
    return 0;
}

namespace {

void (*endCleanups[END_CLEANUP_MAX])();
// Read by a signal handler: how many of endCleanups are set.
volatile int endCleanupCount;

} // namespace

int runAtEnd(void (*cleanup)())
{
    int count = endCleanupCount;
    if (count == END_CLEANUP_MAX)
        return 0;
    if (count == 0)
        catchEndingSignals();
    // The slot is filled before the count covers it.
    endCleanups[count] = cleanup;
    endCleanupCount = count + 1;
    return 1;
}

void runEndCleanups()
{
    while (endCleanupCount > 0) {
        int last = endCleanupCount - 1;
        // Lowered before the call, so a signal during a cleanup does not start it again.
        endCleanupCount = last;
        endCleanups[last]();
    }
}
