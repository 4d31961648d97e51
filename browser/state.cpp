// SPDX-License-Identifier: MIT
#include "browser.h"

#include "console.h"
#include "text.h"

int endFlag;
int filterStatus;
char filterText[FILTER_TEXT_CAPACITY];
char workBuffer[WORK_BUFFER_CAPACITY];

void resetBrowserState()
{
    endFlag = 0;
    filterStatus = thisRelease.initialFilterStatus;
    textCopy(filterText, sizeof filterText, "go");
    workBuffer[0] = '\0';
}

void showBanner()
{
    outText(thisRelease.bannerHead);
    outText(thisRelease.versionText);
    outText(thisRelease.bannerTail);
}
