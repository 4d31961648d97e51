// SPDX-License-Identifier: MIT
// The process layer on POSIX: the command line is split by the argument
// rule and the program started directly, with no shell and no search.
#include "netlib.h"

#include "arguments.h"
#include "system.h"
#include "terminal_signals.h"
#include "text.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Set by a child that could not replace itself; the child of vfork
// shares the parent's memory until it execs or exits.
volatile int execFailed;

// Set when an interrupt or quit from the terminal has been caught (see
// catchTerminalSignals); cleared as each launch begins.
volatile sig_atomic_t terminalSignalCaught;

void markCloseOnExec(int fd)
{
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// A server gets the console's three streams and none of the client's other
// files, not even those the client itself was started with. The library's
// own files are opened close-on-exec; the rest, those the client was
// started with, are marked so in the client before its first launch,
// where that is safe and can take its time: the child of vfork does
// nothing but replace itself. Marking is one call where the system has
// it; else the open files it lists are marked, and where it lists none,
// every descriptor up to the limit.
int otherFilesMarked;

void markOtherFilesCloseOnExec()
{
    if (otherFilesMarked)
        return;
    otherFilesMarked = 1;
    if (markFileRangeCloseOnExec())
        return;
    if (markListedFilesCloseOnExec())
        return;
    long last = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < last && fd < 65536; fd++)
        markCloseOnExec((int)fd);
}

pid_t startChild(const char* path, char* const* argv)
{
    execFailed = 0;
    pid_t child = vfork();
    if (child == 0) {
        execve(path, argv, environ);
        execFailed = 1;
        _exit(127);
    }
    return child;
}

// 1 when the child has ended (its status in *status), 0 when it cannot
// be waited for. A child that has stopped itself would hold an interrupt
// from the terminal pending for ever, and its client with it: after one,
// the child is continued, so that it gets the interrupt (a shell without
// job control has to do the same).
int waitForChild(pid_t child, int* status)
{
    for (;;) {
        if (waitpid(child, status, 0) == child)
            return 1;
        if (errno != EINTR)
            return 0;
        if (terminalSignalCaught)
            kill(child, SIGCONT);
    }
}

// The program the last launch started. A client asks for one server again
// and again (the browser for its filter, above all): that one is not
// looked for before it is started.
char lastStarted[LAUNCH_PART_CAPACITY];

// A missing server gets no process made for it: it is the common failed
// launch, and a process start costs more than all the rest of a client's
// run. Only a path that is certainly not there is refused here; anything
// else that cannot be run fails in the child's execve, and so does the
// program the last launch started if it has gone since.
int certainlyMissing(const char* path)
{
    return !textEqual(path, lastStarted) && access(path, F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Starts the program and waits for it: the network's one way of launching.
// The status it ended with goes to *status.
int startAndWait(const char* path, char* const* argv, int* status)
{
    pid_t child = startChild(path, argv);
    if (child < 0)
        return LAUNCH_NOT_STARTED;
    if (execFailed) {
        lastStarted[0] = '\0';
        waitForChild(child, status);
        return LAUNCH_NOT_STARTED;
    }
    if (!textCopy(lastStarted, sizeof lastStarted, path))
        lastStarted[0] = '\0';
    return waitForChild(child, status) ? LAUNCH_DONE : LAUNCH_WAIT_FAILED;
}

// What the terminal's interrupt or quit did to a server that ended with
// status (see ServerEnd).
int interruptionOf(int status)
{
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        return SERVER_ENDED_BY_INTERRUPT;
    return terminalSignalCaught ? SERVER_INTERRUPTED : SERVER_NOT_INTERRUPTED;
}

// The same, for a client that a person uses at a terminal: an interrupt
// or quit typed while the server runs stops the server only, and the
// client learns that it came.
ServerEnd startAndWaitOutlivingSignals(const char* path, char* const* argv)
{
    struct sigaction previous[TERMINAL_SIGNAL_COUNT];
    catchTerminalSignals(previous);
    terminalSignalCaught = 0;
    int status = 0;
    ServerEnd end = {startAndWait(path, argv, &status), SERVER_NOT_INTERRUPTED};
    restoreTerminalSignals(previous);
    if (end.launch == LAUNCH_DONE)
        end.interruption = interruptionOf(status);
    return end;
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

// Only notes the signal: it has done its work by ending a server, or by
// interrupting a read.
void outliveSignal(int)
{
    terminalSignalCaught = 1;
}

// The signals from the terminal that stop a server and not its client.
const int terminalSignals[TERMINAL_SIGNAL_COUNT] = {SIGINT, SIGQUIT};

} // namespace

void catchTerminalSignals(struct sigaction* previous)
{
    struct sigaction catcher;
    catcher.sa_handler = outliveSignal;
    catcher.sa_flags = 0;
    sigemptyset(&catcher.sa_mask);
    for (int i = 0; i < TERMINAL_SIGNAL_COUNT; i++) {
        struct sigaction found;
        sigaction(terminalSignals[i], nullptr, &found);
        if (previous)
            previous[i] = found;
        if (found.sa_handler == SIG_DFL)
            sigaction(terminalSignals[i], &catcher, nullptr);
    }
}

void restoreTerminalSignals(const struct sigaction* previous)
{
    for (int i = 0; i < TERMINAL_SIGNAL_COUNT; i++)
        sigaction(terminalSignals[i], &previous[i], nullptr);
}

// The signals are caught around each wait; nothing is needed beforehand.
int prepareToOutliveInterrupts()
{
    return 1;
}

ServerEnd startProgram(const char* path, char* commandLine, int wait)
{
    char wordStore[LAUNCH_WORK_AREA];
    char* argv[LAUNCH_ARGUMENT_VECTOR_CAPACITY];
    argv[0] = (char*)"param";
    ServerEnd end = {LAUNCH_NOT_STARTED, SERVER_NOT_INTERRUPTED};
    int count = splitCommandLine(commandLine, 1, wordStore, sizeof wordStore, argv + 1, LAUNCH_WORDS_MAX, nullptr);
    if (count < 0)
        return end;
    argv[count + 1] = nullptr;

    markOtherFilesCloseOnExec();
    if (certainlyMissing(path))
        return end;
    if (wait == PROGRAM_WAITED_OUTLIVING_INTERRUPTS)
        return startAndWaitOutlivingSignals(path, argv);
    int status;
    end.launch = wait == PROGRAM_DETACHED ? startDetached(path, argv) : startAndWait(path, argv, &status);
    return end;
}
