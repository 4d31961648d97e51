// SPDX-License-Identifier: MIT
// The start-up's console events on Windows: the inherited settings, and
// the events that end a program. Keeping the client through a server's
// interrupt is the process layer's (process_windows.cpp), whose wait
// counts them.
#include "startup.h"

#include <windows.h>

// The console told every program attached to it, the client's own client
// included.
void endAsInterrupted()
{
}

namespace {

// The console's window closed, the user logged off, the system shuts
// down, or Ctrl-C or Ctrl-Break came where they end the program (not at a
// console client, which outlives them): the cleanups run, and the next
// handler (in the end the system's) decides what follows.
BOOL WINAPI endWithConsole(DWORD event)
{
    int interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (!interrupt || !clientOutlivesServerInterrupts)
        runEndCleanups();
    return FALSE;
}

} // namespace

void catchEndingSignals()
{
    SetConsoleCtrlHandler(endWithConsole, TRUE);
}

// Windows hands a new process no signal settings that could hide its
// servers' ends from the wait.
void settleInheritedSignals()
{
}
