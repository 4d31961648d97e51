// SPDX-License-Identifier: MIT
// The fixed texts the programs print, as the tests expect them byte for
// byte.
#ifndef TESTS_SUPPORT_TRANSCRIPTS_H
#define TESTS_SUPPORT_TRANSCRIPTS_H

#include <string>

inline const std::string banner326 =
    "\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n";
inline const std::string closing326 = "\n[END: Morvalo v3.26E]\n";
inline const std::string help326 =
    "\n-----\nHelp:\n-----\n\n\t/end\texit\n\t/?\thelp\n\t/ver\tversion\n\t/setf\tset filter\n"
    "\t/getf\tget filter\n\t/fon\ton filter\n\t/foff\toff filter\n"
    "\t/print\tprint text with new line\n\t/printf\tprint text\n";
inline const std::string settingNotFound =
    "\nERROR : not found system file C:/NetworkSetting.txt"
    " (you can create this file with path your network)\n";
inline const std::string settingEmpty =
    "\nERROR : not system information in file C:/NetworkSetting.txt"
    " (you can write path your network)\n";

#endif
