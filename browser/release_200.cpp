// SPDX-License-Identifier: MIT
// morvalo-2.00E: the oldest release, with a prompt loop of its own that
// compares whole lines and never takes a reply.
#include "browser.h"
#include "releases.h"

const BrowserRelease thisRelease = {
    "2.00E",                            // versionText
    "\nMorvalo v",                      // bannerHead
    "\nDrevanth Browser\nHelp: /?\n\n", // bannerTail
    oldestHelpText,                     // helpText
    511,                                // lineMax
    0,                                  // initialFilterStatus
    0,                                  // asksForKey
    0,                                  // commandsByWord
    0,                                  // reportsFailedFilter
    0,                                  // printsClosingText
    runOldestBrowser,                   // run
};
