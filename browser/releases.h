// SPDX-License-Identifier: MIT
// Texts that several releases print alike.
#ifndef BROWSER_RELEASES_H
#define BROWSER_RELEASES_H

static const char framedBannerHead[] = "\n\t************\n\tMorvalo v";
static const char framedBannerTail[] = "\n\t************\n\nHelp: /?\n--------\n";

static const char currentHelpText[] =
    "\n-----\nHelp:\n-----\n\n\t/end\texit\n\t/?\thelp\n\t/ver\tversion\n\t/setf\tset filter\n"
    "\t/getf\tget filter\n\t/fon\ton filter\n\t/foff\toff filter\n"
    "\t/print\tprint text with new line\n\t/printf\tprint text\n";

static const char oldestHelpText[] =
    "\nHelp:\n\n\t/end\texit\n\t/?\thelp\n\t/ver\tversion\n\t/setf\tset filter\n"
    "\t/getf\tget filter\n\t/fon\ton filter\n\t/foff\toff filter\n";

#endif
