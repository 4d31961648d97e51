// SPDX-License-Identifier: MIT
// The process layer on Windows: the server is created in the client's
// own console with the client's start-up information, and waited for.
#include "netlib.h"


#include <windows.h>

int startProgram(const char* path, char* commandLine, int wait)
{
    STARTUPINFOA startup;
    PROCESS_INFORMATION info;
    GetStartupInfoA(&startup);

    if (!CreateProcessA(path, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info))
        return LAUNCH_NOT_STARTED;

    int result = LAUNCH_DONE;
    if (wait && WaitForSingleObject(info.hProcess, INFINITE) != 0)
        result = LAUNCH_WAIT_FAILED;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return result;
}
