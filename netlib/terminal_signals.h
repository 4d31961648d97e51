// SPDX-License-Identifier: MIT
// The terminal's interrupt and quit (SIGINT, SIGQUIT) at a client that
// outlives them, on POSIX: the process layer catches them around each
// wait for a server, and a line editor that reads at the terminal catches
// them for the whole run.
#ifndef NETLIB_TERMINAL_SIGNALS_H
#define NETLIB_TERMINAL_SIGNALS_H

#include <signal.h>

// The two signals, caught by a handler that only notes them and restarts
// nothing: a wait or a read they interrupt ends, the client goes on, and
// a server started meanwhile gets the default actions back at execve. One
// inherited as ignored stays ignored. previous, when not null, keeps what
// was there for restoring.
enum { TERMINAL_SIGNAL_COUNT = 2 };
void catchTerminalSignals(struct sigaction* previous);
void restoreTerminalSignals(const struct sigaction* previous);

#endif
