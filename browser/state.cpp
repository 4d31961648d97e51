// SPDX-License-Identifier: MIT
#include "browser.h"

#include "console.h"
#include "text.h"

int endFlag;
int filterOn;
char filterText[FILTER_TEXT_CAPACITY];

void resetBrowserState()
{
    endFlag = 0;
    filterOn = thisRelease.filterOnAtStart;
    textCopy(filterText, sizeof filterText, "go");
}

void showBanner()
{
    outText(thisRelease.bannerHead);
    outText(thisRelease.versionText);
    outText(thisRelease.bannerTail);
}
