// SPDX-License-Identifier: MIT
// interpretLine: one line, and the chain of replies it sets off.
//
// Each reply is interpreted like a typed line. The chain runs as a loop,
// not as nested calls: a step uses the reply text only until it starts
// the next server, so nothing needs saving, and a chain cannot grow the
// stack. It is bounded all the same, since a server that
// always answers with a further request (or a reply file that cannot be
// emptied) would otherwise keep it going for ever. At a terminal Ctrl-C
// ends it too: the interrupted server's reply is taken, so that it cannot
// run later, but it is not run.
#include "browser.h"

#include "console.h"
#include "netlib.h"
#include "private_reply.h"
#include "text.h"

namespace {

enum { REQUEST_RAN, REQUEST_FAILED_FILTER, REQUEST_NONE };

// How the line's server ended goes to *end.
int runRequest(char* line, ServerEnd* end)
{
    char serverName[SERVER_NAME_CAPACITY];
    if (filterOn) {
        char filteredArguments[LINE_CAPACITY];
        if (composeFilteredRequest(line, serverName, sizeof serverName, filteredArguments,
                                   sizeof filteredArguments))
            *end = startRequestedServer(serverName, filteredArguments);
        if (end->launch != LAUNCH_DONE && thisRelease.lineRules->reportsFailedFilter)
            return REQUEST_FAILED_FILTER;
        return REQUEST_RAN;
    }
    int wordEnd = takeFirstWord(line, serverName, sizeof serverName);
    if (wordEnd < 0)
        return REQUEST_NONE; // white space only: nothing to request
    *end = startRequestedServer(serverName, line + wordEnd);
    return REQUEST_RAN;
}

int runCommand(const char* line)
{
    return thisRelease.lineRules->commandsByWord ? runCommandByWord(line) : runCommandByLine(line);
}

// A reply longer than the release's lines is cut like a typed line.
void cutToLine(char* text)
{
    if (textLength(text) > thisRelease.lineMax)
        text[thisRelease.lineMax] = '\0';
}

} // namespace

int interpretLine(char* line)
{
    for (int steps = 0;; steps++) {
        if (runCommand(line))
            return 0;
        if (steps == CHAIN_BOUND) {
            outText("Reply chain stopped after ");
            outNumber(CHAIN_BOUND);
            outText(" requests\n");
            return 0;
        }
        ServerEnd end = {LAUNCH_NOT_STARTED, SERVER_NOT_INTERRUPTED};
        int outcome = runRequest(line, &end);
        if (outcome == REQUEST_FAILED_FILTER)
            outText("ERROR\n");
        if (outcome != REQUEST_RAN)
            return 0;
        takeOwnReply();
        if (serverWasInterrupted(end.interruption))
            return 0;
        cutToLine(replyText);
        line = replyText;
    }
}

int serverWasInterrupted(int interruption)
{
    if (interruption == SERVER_ENDED_BY_INTERRUPT)
        outText("\n");
    return interruption != SERVER_NOT_INTERRUPTED;
}
