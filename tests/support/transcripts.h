// SPDX-License-Identifier: MIT
// The fixed texts the programs print, as the tests expect them byte for
// byte: the three browser releases and the test client.
#ifndef TESTS_SUPPORT_TRANSCRIPTS_H
#define TESTS_SUPPORT_TRANSCRIPTS_H

#include <string>

// The setting file's two messages, the same in every program.
inline const std::string settingNotFound =
    "\nERROR : not found system file C:/NetworkSetting.txt"
    " (you can create this file with path your network)\n";
inline const std::string settingEmpty =
    "\nERROR : not system information in file C:/NetworkSetting.txt"
    " (you can write path your network)\n";

// The current browser, 3.26E; "/?" prints its help text.
inline const std::string banner326 =
    "\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n";
inline const std::string version326 = "\tMorvalo v3.26E\n";
inline const std::string closing326 = "\n[END: Morvalo v3.26E]\n";
inline const std::string help326 =
    "\n-----\nHelp:\n-----\n\n\t/end\texit\n\t/?\thelp\n\t/ver\tversion\n\t/setf\tset filter\n"
    "\t/getf\tget filter\n\t/fon\ton filter\n\t/foff\toff filter\n"
    "\t/print\tprint text with new line\n\t/printf\tprint text\n\n";
// The line that ends a reply chain at its bound (3.26E and 3.25E).
inline const std::string chainStopped = "Reply chain stopped after 1000 requests\n";

// Release 3.25E: it ends silently, without a closing text.
inline const std::string banner325 =
    "\n\t************\n\tMorvalo v3.25E\n\t************\n\nHelp: /?\n--------\n";
inline const std::string version325 = "\tMorvalo v3.25E\n";
inline const std::string& help325 = help326; // the same text

// Release 2.00E: "/setf" asks for the filter text on a line of its own.
inline const std::string banner200 = "\nMorvalo v2.00E\nDrevanth Browser\nHelp: /?\n\n";
inline const std::string version200 = "\tMorvalo v2.00E\n";
inline const std::string help200 =
    "\nHelp:\n\n\t/end\texit\n\t/?\thelp\n\t/ver\tversion\n\t/setf\tset filter\n"
    "\t/getf\tget filter\n\t/fon\ton filter\n\t/foff\toff filter\n\n";
inline const std::string filterPrompt200 = "\nInput filter: ";

// The test client runprobe: its title, its two questions and the line
// before the server runs, then, after whatever the server printed, the
// launch result.
inline const std::string runprobeTitle = "\nOmbrel v0.1 (test version)\n";
inline const std::string runprobeAskName = "Input server name: ";
inline const std::string runprobeAskParameters = "Input your parametrs: ";
inline const std::string runprobeQuestions = runprobeAskName + "\n" + runprobeAskParameters + "\n";
inline const std::string runprobeRunLine = "Run server:\n";
inline const std::string runprobeHead = runprobeTitle + runprobeQuestions + runprobeRunLine;
inline const std::string runprobeResultHead = "\nOmbrel result:";
inline std::string runprobeResult(int result)
{
    return runprobeResultHead + std::to_string(result) + "\n";
}

#endif
