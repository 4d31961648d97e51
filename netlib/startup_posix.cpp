// SPDX-License-Identifier: MIT
// The start-up's signal settings on POSIX: those inherited, the client's
// through a server's interrupt, and the signals that end a program.
#include "startup.h"

#include "console.h"

#include <signal.h>
#include <unistd.h>

// A program started with SIGCHLD ignored (a setting that survives exec)
// would have its servers reaped by the system, and every wait for one
// would fail; a shell puts it back to the default for the same reason.
void settleInheritedSignals()
{
    signal(SIGCHLD, SIG_DFL);
}

void endAsInterrupted()
{
    finishProgram();
    signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    raise(SIGINT);
}

namespace {

// The process that caught the ending signals. The child of vfork runs a
// handler in the parent's memory until it has replaced itself; there the
// cleanups are the parent's, not its own, and the signal is left alone.
pid_t endingSignalsCatcher;

void endBySignal(int caught)
{
    if (getpid() != endingSignalsCatcher)
        return;
    runEndCleanups();
    // Blocked until the handler returns; then it ends the program.
    signal(caught, SIG_DFL);
    raise(caught);
}

// A hang-up and a termination always end a program; an interrupt and a
// quit only where they keep their default actions, which at a terminal
// client they do not (there they stop a server, or drop the typed line).
const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

int endingSignalCount()
{
    return clientOutlivesServerInterrupts ? 2 : 4;
}

} // namespace

void catchEndingSignals()
{
    endingSignalsCatcher = getpid();
    struct sigaction catcher;
    catcher.sa_handler = endBySignal;
    catcher.sa_flags = 0;
    sigemptyset(&catcher.sa_mask);
    int count = endingSignalCount();
    for (int i = 0; i < count; i++)
        sigaddset(&catcher.sa_mask, endingSignals[i]);
    for (int i = 0; i < count; i++) {
        struct sigaction found;
        if (sigaction(endingSignals[i], nullptr, &found) == 0 && !(found.sa_flags & SA_SIGINFO)
            && found.sa_handler == SIG_DFL)
            sigaction(endingSignals[i], &catcher, nullptr);
    }
}
