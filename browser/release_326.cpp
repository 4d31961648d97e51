// SPDX-License-Identifier: MIT
// morvalo: the current release.
#include "browser.h"
#include "releases.h"

namespace {

const int lineMax = LINE_MAX_CHARS;
static_assert(lineMax < INPUT_LINE_CAPACITY, "a typed line fits the input line");

const LineRules lineRules = {
    1, // asksForKey
    1, // commandsByWord
    1, // reportsFailedFilter
    1, // printsClosingText
};

} // namespace

// Its version is the project's, NETWORK_VERSION, with the E every
// release's version ends in.
const BrowserRelease thisRelease = {
    RELEASE_326,         // mark
    NETWORK_VERSION "E", // versionText
    framedBannerHead,    // bannerHead
    framedBannerTail,    // bannerTail
    currentHelpHead,     // helpHead
    lineMax,             // lineMax
    1,                   // filterOnAtStart
    &lineRules,          // lineRules
    runPromptLoop,       // run
};
