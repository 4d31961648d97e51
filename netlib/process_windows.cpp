// SPDX-License-Identifier: MIT
// The process layer on Windows: the server is created in the client's
// own console with the client's start-up information, and waited for.
#include "netlib.h"

#include <windows.h>

// A console sends Ctrl-C and Ctrl-Break to every program attached to it,
// the client and the server it waits for alike. The client answers them
// with a handler of its own, which a server does not inherit (the ignore
// flag of SetConsoleCtrlHandler(NULL, TRUE) would be inherited, and the
// server could not be stopped): the server ends by the default action, the
// client goes on, and learns that an interrupt came. The handler stays for
// the whole run: one removed when the wait ends could be gone before the
// console's late call reaches it.

namespace {

// How many interrupts have come; the console calls the handler on a
// thread of its own.
volatile LONG interruptsSeen;

BOOL WINAPI keepThroughInterrupt(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedIncrement(&interruptsSeen);
    return TRUE;
}

// The exit code of a program that the console's Ctrl-C ended.
const DWORD endedByControlC = 0xC000013AUL;

} // namespace

int prepareToOutliveInterrupts()
{
    return SetConsoleCtrlHandler(keepThroughInterrupt, TRUE) != 0;
}

namespace {

// What the console's interrupts did to the server that has ended (see
// ServerEnd); seenBefore is the count when it started.
int interruptionOf(HANDLE server, LONG seenBefore)
{
    DWORD code = 0;
    if (GetExitCodeProcess(server, &code) && code == endedByControlC)
        return SERVER_ENDED_BY_INTERRUPT;
    return interruptsSeen != seenBefore ? SERVER_INTERRUPTED : SERVER_NOT_INTERRUPTED;
}

// Room for an attribute list of one entry (the system asks for far less).
alignas(8) char attributeStore[256];
HANDLE inheritedHandles[3];

// A client whose standard handles were redirected (to a file or a pipe)
// passes them on in its start-up record. Handle values mean something in
// the new process only when they are inherited, so then the three of them,
// and nothing else of the client's, are handed down: inheritance on, but
// limited by the list below. Returns the number of handles to hand down;
// 0 at a console, where the launch stays as it has always been.
int collectStandardHandles(const STARTUPINFOA& startup)
{
    if (!(startup.dwFlags & STARTF_USESTDHANDLES))
        return 0;
    HANDLE candidates[3] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    int count = 0;
    for (HANDLE handle : candidates) {
        if (handle == NULL || handle == INVALID_HANDLE_VALUE)
            continue;
        int listed = 0;
        for (int i = 0; i < count; i++)
            listed = listed || inheritedHandles[i] == handle;
        if (listed || !SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            continue;
        inheritedHandles[count++] = handle;
    }
    return count;
}

// The attribute list that limits inheritance to the collected handles;
// null when it cannot be made (the handles are then not handed down).
LPPROC_THREAD_ATTRIBUTE_LIST limitInheritance(int count)
{
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(NULL, 1, 0, &size);
    if (size == 0 || size > sizeof attributeStore)
        return NULL;
    LPPROC_THREAD_ATTRIBUTE_LIST list = (LPPROC_THREAD_ATTRIBUTE_LIST)attributeStore;
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
        return NULL;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inheritedHandles,
                                   (SIZE_T)count * sizeof(HANDLE), NULL, NULL)) {
        DeleteProcThreadAttributeList(list);
        return NULL;
    }
    return list;
}

} // namespace

ServerEnd startProgram(const char* path, char* commandLine, int wait)
{
    STARTUPINFOEXA startup;
    ZeroMemory(&startup, sizeof startup);
    GetStartupInfoA(&startup.StartupInfo);
    PROCESS_INFORMATION info;

    BOOL inherit = FALSE;
    DWORD flags = 0;
    LPPROC_THREAD_ATTRIBUTE_LIST list = NULL;
    int handles = collectStandardHandles(startup.StartupInfo);
    if (handles > 0)
        list = limitInheritance(handles);
    if (list != NULL) {
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = list;
        inherit = TRUE;
        flags = EXTENDED_STARTUPINFO_PRESENT;
    }
    ServerEnd end = {LAUNCH_NOT_STARTED, SERVER_NOT_INTERRUPTED};
    LONG seenBefore = interruptsSeen;
    BOOL created = CreateProcessA(path, commandLine, NULL, NULL, inherit, flags, NULL, NULL,
                                  &startup.StartupInfo, &info);
    if (list != NULL)
        DeleteProcThreadAttributeList(list);
    if (!created)
        return end;

    end.launch = LAUNCH_DONE;
    if (wait != PROGRAM_DETACHED && WaitForSingleObject(info.hProcess, INFINITE) != 0)
        end.launch = LAUNCH_WAIT_FAILED;
    else if (wait == PROGRAM_WAITED_OUTLIVING_INTERRUPTS)
        end.interruption = interruptionOf(info.hProcess, seenBefore);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return end;
}
