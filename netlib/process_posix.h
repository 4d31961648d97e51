// SPDX-License-Identifier: MIT
// The POSIX process layer's own helpers.
#ifndef NETLIB_PROCESS_POSIX_H
#define NETLIB_PROCESS_POSIX_H

#include <signal.h>

// The terminal's interrupt and quit (SIGINT, SIGQUIT), caught by a
// handler that only notes them and restarts nothing: a wait or a read they
// interrupt ends, the client goes on, and a server started meanwhile gets
// the default actions back at execve. One inherited as ignored stays
// ignored. previous, when not null, keeps what was there for restoring.
enum { TERMINAL_SIGNAL_COUNT = 2 };
void catchTerminalSignals(struct sigaction* previous);
void restoreTerminalSignals(const struct sigaction* previous);

#endif
