// SPDX-License-Identifier: MIT
// The oldest release: one prompt loop that compares whole lines with its
// seven commands and runs every other line as a server request. It never
// reads the reply file.
#include "browser.h"

#include "arguments.h"
#include "console.h"
#include "netlib.h"
#include "text.h"

namespace {

enum { OLDEST_LINE_CAPACITY = 512, OLDEST_ARGUMENTS_CAPACITY = 1024 };

void requestServer(const char* line)
{
    char serverName[SERVER_NAME_CAPACITY];
    char argumentText[OLDEST_ARGUMENTS_CAPACITY];
    if (filterStatus == 1) {
        if (composeFilteredRequest(line, serverName, sizeof serverName, argumentText,
                                   sizeof argumentText))
            startServer(serverName, argumentText);
        return;
    }
    int wordEnd = takeFirstWord(line, serverName, sizeof serverName);
    startServer(serverName, wordEnd < 0 ? line : line + wordEnd);
}

// Asks for the filter text on a line of its own; 0 when input has ended.
int askFilterText()
{
    char text[OLDEST_LINE_CAPACITY];
    outText("\nInput filter: ");
    if (readInputLine(text, sizeof text) < 0)
        return 0;
    setFilterText(text);
    return 1;
}

} // namespace

int runOldestBrowser(int argc, char** argv)
{
    programArguments(argc, argv);
    if (!loadNetworkSetting()) {
        outText("error\n");
        keyWait();
        return finishProgram();
    }
    resetBrowserState();
    showBanner();

    char line[OLDEST_LINE_CAPACITY];
    for (;;) {
        line[0] = '\0';
        outText(">");
        if (readInputLine(line, sizeof line) < 0)
            break;
        if (textEqual(line, "/getf"))
            showFilter();
        else if (textEqual(line, "/fon"))
            filterStatus = 1;
        else if (textEqual(line, "/foff"))
            filterStatus = 0;
        else if (textEqual(line, "/ver"))
            showVersion();
        else if (textEqual(line, "/?"))
            showHelp();
        else if (textEqual(line, "/setf")) {
            if (!askFilterText())
                break;
        } else if (textEqual(line, "/end"))
            break;
        else
            requestServer(line);
    }
    return finishProgram();
}
