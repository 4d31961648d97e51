// SPDX-License-Identifier: MIT
// Start-up and prompt loop of the releases with a line interpreter.
#include "browser.h"

#include "arguments.h"
#include "console.h"
#include "netlib.h"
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

int runBrowser(int argc, char** argv)
{
    argc = programArguments(argc, argv);
    if (!loadNetworkSetting()) {
        outText("error\n");
        keyWait();
        return finishProgram();
    }
    if (thisRelease.asksForKey && (argc < 2 || !checkAccessKey(argv[1])))
        return finishProgram();
    resetBrowserState();
    showBanner();

    char inputLine[INPUT_LINE_CAPACITY];
    int lineCapacity = thisRelease.lineMax + 1;
    if (thisRelease.asksForKey && argc > 2) {
        formStartUpLine(inputLine, lineCapacity, argc, argv);
        interpretLine(inputLine);
    }
    while (!endFlag) {
        inputLine[0] = '\0';
        outText(">");
        if (readInputLine(inputLine, lineCapacity) < 0)
            break; // input has ended
        interpretLine(inputLine);
    }
    return finishProgram();
}
