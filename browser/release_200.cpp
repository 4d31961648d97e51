// SPDX-License-Identifier: MIT
// morvalo-2.00E: the oldest release, with a prompt loop of its own that
// compares whole lines and never takes a reply.
#include "browser.h"
#include "releases.h"

namespace {

const int lineMax = SHORT_LINE_MAX_CHARS;
static_assert(lineMax < INPUT_LINE_CAPACITY, "a typed line fits the input line");
static_assert(lineMax < FILTER_TEXT_CAPACITY, "a typed filter text fits the filter text");

} // namespace

const BrowserRelease thisRelease = {
    RELEASE_200,                        // mark
    "2.00E",                            // versionText
    "\nMorvalo v",                      // bannerHead
    "\nDrevanth Browser\nHelp: /?\n\n", // bannerTail
    oldestHelpHead,                     // helpHead
    lineMax,                            // lineMax
    0,                                  // filterOnAtStart
    nullptr,                            // lineRules
    runPromptLoop200,                   // run
};
