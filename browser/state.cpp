// SPDX-License-Identifier: MIT
#include "browser.h"

#include "console.h"
#include "line_editor.h"
#include "startup.h"
#include "stdstreams.h"
#include "text.h"

// Keeps the state that the prompt loops and request code share; startBrowser resets it to the
// release's defaults before a line is read.
int endFlag;
int filterOn;
char filterText[FILTER_TEXT_CAPACITY];

void resetBrowserState()
{
    endFlag = 0;
    filterOn = thisRelease.filterOnAtStart;
    // With this text a filtered line "x" starts server go with argument text " x".
    textCopy(filterText, sizeof filterText, "go");
}

void showBanner()
{
    outText(thisRelease.bannerHead);
    outText(thisRelease.versionText);
    outText(thisRelease.bannerTail);
}

// When beginProgram fails, state and banner stay untouched and the callers go straight to
// finishProgram.
int startBrowser(int& argc, char**& argv, int extraRules)
{
    int rules = START_REPORTS_SETTING | START_STARTS_SERVERS | START_TERMINAL_CLIENT | START_LEAVES_ARGUMENT_ZERO;
    if (!beginProgram(argc, argv, rules | extraRules))
        return 0;
    resetBrowserState();
    startLineEditor(argv);
    keepOutputThroughBrokenPipe(); // the browser writes after every request
    showBanner();
    return 1;
}
