// SPDX-License-Identifier: MIT
// A program's own argument list on Windows: argument 0 is the path the
// system reports for the executable, the others are read from the command
// line by the network's own rule. The C runtime's argv is never used: its
// quote and backslash rules are not the network's.
#include "arguments.h"

#include "capacities.h"
#include "text.h"

#include <windows.h>

namespace {

int isSystemLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) ? 1 : 0;
}

} // namespace

const LeadByteTest platformLeadByte = isSystemLeadByte;

namespace {

// Argument 0: at most 254 characters of the executable's path.
char ownPath[NETWORK_TEXT_MAX + 1];
char wordStore[WINDOWS_COMMAND_LINE_MAX + 1];
char* arguments[WINDOWS_WORDS_MAX + 2];

} // namespace

int ownExecutablePath(char* path, int capacity)
{
    if (capacity <= 0)
        return 0;
    // A longer name comes back cut to the buffer (and, before Windows
    // Vista, unterminated); 0 is a failure.
    DWORD length = GetModuleFileNameA(NULL, path, (DWORD)capacity);
    if (length >= (DWORD)capacity)
        length = (DWORD)capacity - 1;
    path[length] = '\0';
    return (int)length;
}

// The command line is split here in any case, and argument 0 asked of
// the system costs next to nothing.
int programArgumentsButArgumentZero(int argc, char**& argv)
{
    return programArguments(argc, argv);
}

int programArguments(int argc, char**& argv)
{
    (void)argc;
    ownExecutablePath(ownPath, sizeof ownPath); // only its first 254 characters count
    arguments[0] = ownPath;
    int count = splitCommandLine(GetCommandLineA(), 1, wordStore, sizeof wordStore, arguments + 1,
                                 WINDOWS_WORDS_MAX, platformLeadByte);
    if (count < 0)
        count = 0; // cannot happen within the system's limit on a command line
    arguments[count + 1] = nullptr;
    argv = arguments;
    return count + 1;
}
