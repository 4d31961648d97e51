// SPDX-License-Identifier: MIT
// morvalo-3.25E: no access key, shorter lines, most commands only as the
// whole line, a silent end, and no look at the launch result.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "3.25E",          // versionText
    framedBannerHead, // bannerHead
    framedBannerTail, // bannerTail
    currentHelpText,  // helpText
    511,              // lineMax
    1,                // initialFilterStatus
    0,                // asksForKey
    0,                // commandsByWord
    0,                // reportsFailedFilter
    0,                // printsClosingText
    runBrowser,       // run
};
