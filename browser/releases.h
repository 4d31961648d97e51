// SPDX-License-Identifier: MIT
// The releases' banners and the headings of their help.
#ifndef BROWSER_RELEASES_H
#define BROWSER_RELEASES_H

static const char framedBannerHead[] = "\n\t************\n\tMorvalo v";
static const char framedBannerTail[] = "\n\t************\n\nHelp: /?\n--------\n";

// The help's heading; the commands' lines follow (commands.cpp).
static const char currentHelpHead[] = "\n-----\nHelp:\n-----\n\n";
static const char oldestHelpHead[] = "\nHelp:\n\n";

#endif
