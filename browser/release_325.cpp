// SPDX-License-Identifier: MIT
// morvalo-3.25E: no access key, shorter lines, most commands only as the
// whole line, a silent end, and no look at the launch result.
#include "browser.h"
#include "releases.h"

namespace {

const int lineMax = SHORT_LINE_MAX_CHARS;
static_assert(lineMax < INPUT_LINE_CAPACITY, "a typed line fits the input line");

const LineRules lineRules = {
    0, // asksForKey
    0, // commandsByWord
    0, // reportsFailedFilter
    0, // printsClosingText
};

} // namespace

const BrowserRelease thisRelease = {
    RELEASE_325,      // mark
    "3.25E",          // versionText
    framedBannerHead, // bannerHead
    framedBannerTail, // bannerTail
    currentHelpHead,  // helpHead
    lineMax,          // lineMax
    1,                // filterOnAtStart
    &lineRules,       // lineRules
    runPromptLoop,    // run
};
