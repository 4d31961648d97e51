// SPDX-License-Identifier: MIT
// The process layer on POSIX: the command line is split by the argument
// rule and the program started directly, with no shell and no search.
#include "netlib.h"

#include "arguments.h"

#include <cerrno>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Set by a child that could not replace itself; the child of vfork
// shares the parent's memory until it execs or exits.
volatile int execFailed;

// A server gets the console's three streams and none of the client's other
// files, not even those the client itself was started with. The library's
// own files are close-on-exec already; this covers the rest. Runs in the
// child, which has a file table of its own.
void closeOtherFiles()
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3, ~0U, 0) == 0)
        return;
#endif
    long last = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < last && fd < 65536; fd++)
        close((int)fd);
}

pid_t startChild(const char* path, char* const* argv)
{
    execFailed = 0;
    pid_t child = vfork();
    if (child == 0) {
        closeOtherFiles();
        execve(path, argv, environ);
        execFailed = 1;
        _exit(127);
    }
    return child;
}

// 1 when the child has ended (its status in *status), 0 when it cannot
// be waited for.
int waitForChild(pid_t child, int* status)
{
    for (;;) {
        if (waitpid(child, status, 0) == child)
            return 1;
        if (errno != EINTR)
            return 0;
    }
}

// Starts the program and waits for it: the network's one way of launching.
int startAndWait(const char* path, char* const* argv)
{
    int status;
    pid_t child = startChild(path, argv);
    if (child < 0)
        return LAUNCH_NOT_STARTED;
    if (execFailed) {
        waitForChild(child, &status);
        return LAUNCH_NOT_STARTED;
    }
    return waitForChild(child, &status) ? LAUNCH_DONE : LAUNCH_WAIT_FAILED;
}

// Starts the program without waiting for it, and without leaving a child
// that nobody reaps: a short-lived go-between starts it and ends at once,
// so the program belongs to the system from then on. The go-between's
// status says whether the program could be started.
int startDetached(const char* path, char* const* argv)
{
    pid_t between = fork();
    if (between < 0)
        return LAUNCH_NOT_STARTED;
    if (between == 0) {
        pid_t child = startChild(path, argv);
        _exit(child < 0 || execFailed ? 1 : 0);
    }
    int status;
    if (!waitForChild(between, &status))
        return LAUNCH_WAIT_FAILED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? LAUNCH_DONE : LAUNCH_NOT_STARTED;
}

} // namespace

int startProgram(const char* path, char* commandLine, int wait)
{
    char wordStore[LAUNCH_WORK_AREA];
    char* argv[260];
    argv[0] = (char*)"param";
    int count = splitCommandLine(commandLine, 1, wordStore, sizeof wordStore, argv + 1, 258, nullptr);
    if (count < 0)
        return LAUNCH_NOT_STARTED;
    argv[count + 1] = nullptr;

    // A missing server gets no process made for it: it is the common failed
    // launch, and a process start costs more than all the rest of a
    // client's run. Only a path that is certainly not there is refused
    // here; anything else that cannot be run fails in the child's execve.
    if (access(path, F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return LAUNCH_NOT_STARTED;
    return wait ? startAndWait(path, argv) : startDetached(path, argv);
}
