// SPDX-License-Identifier: MIT
// Start-up and prompt loop of the releases with a line interpreter.
#include "browser.h"

#include "console.h"
#include "line_editor.h"
#include "netlib.h"
#include "private_reply.h"
#include "startup.h"
#include "text.h"

namespace {

// Arguments 2 and later, each followed by one space; cut at the line's
// capacity like a typed line.
void formStartUpLine(char* line, int capacity, int argc, char** argv)
{
    line[0] = '\0';
    for (int i = 2; i < argc; i++)
        if (!textAppend(line, capacity, argv[i]) || !textAppend(line, capacity, " "))
            return;
}

} // namespace

int runPromptLoop(int argc, char** argv)
{
    const LineRules& rules = *thisRelease.lineRules;
    if (!startBrowser(argc, argv, rules.asksForKey ? START_NEEDS_KEY : 0))
        return finishProgram();

    char inputLine[INPUT_LINE_CAPACITY];
    int lineCapacity = thisRelease.lineMax + 1;
    if (rules.asksForKey && argc > 2) {
        formStartUpLine(inputLine, lineCapacity, argc, argv);
        interpretLine(inputLine);
    }
    while (!endFlag) {
        inputLine[0] = '\0';
        if (readPromptedLine(">", inputLine, lineCapacity) < 0)
            break; // input has ended
        interpretLine(inputLine);
    }
    // The reply file of its own, if a request made one (at a terminal in
    // the editing twin, which the browser has become by now).
    removePrivateReply();
    return finishProgram();
}
