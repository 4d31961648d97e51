// SPDX-License-Identifier: MIT
// morvalo: the current release.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "3.26E",          // versionText
    framedBannerHead, // bannerHead
    framedBannerTail, // bannerTail
    currentHelpText,  // helpText
    1023,             // lineMax
    1,                // initialFilterStatus
    1,                // asksForKey
    1,                // commandsByWord
    1,                // reportsFailedFilter
    1,                // printsClosingText
    runBrowser,       // run
};
