// SPDX-License-Identifier: MIT
// How every program of the network begins: its arguments by the one rule,
// the setting file, and the gates that may end it before it does anything.
#ifndef NETLIB_STARTUP_H
#define NETLIB_STARTUP_H

// What sets one program's start apart; combine with |.
enum {
    // A setting that cannot be loaded is followed by "error" and a wait
    // for Enter (the setting file's own message comes first in any case).
    START_REPORTS_SETTING = 1,
    // The program ends silently unless its argument 1 is the access key.
    START_NEEDS_KEY = 2,
    // The program starts servers: the signal settings it inherited that
    // would break waiting for them are put back to their defaults.
    START_STARTS_SERVERS = 4,
    // A client a person uses: at a terminal (standard input and output
    // both terminals), an interrupt or quit typed while one of its servers
    // runs stops that server and not the client. Elsewhere every signal
    // keeps its default action, so a script can still be interrupted.
    START_TERMINAL_CLIENT = 8,
    // The program never looks at its argument 0, which may then stay as
    // the system gave it (programArgumentsButArgumentZero).
    START_LEAVES_ARGUMENT_ZERO = 16,
};

// Forms argc and argv by the one argument rule and loads the setting,
// then applies the gates that rules name. 1 when the program goes on; 0
// when it ends now, which it does by returning finishProgram().
int beginProgram(int& argc, char**& argv, int rules);

// How every program of the network ends: flushes output, releases input,
// runs what runAtEnd was given; the exit status of every program (0).
int finishProgram();

// Puts back what a program that starts servers needs of the signal
// settings it inherited (the platform's part of beginProgram).
void settleInheritedSignals();

// Set at a terminal client (START_TERMINAL_CLIENT) where the process
// layer can keep it through an interrupt or quit from the terminal while
// a server runs, which each launch then asks of it; the server itself
// gets the default actions.
extern int clientOutlivesServerInterrupts;

// Ends a client whose server was ended by an interrupt from the terminal
// as that server ended, so that its own client sees an interrupted server
// in turn, as a shell passes an interrupt on (POSIX: by SIGINT with its
// default action, after finishProgram). Returns where the platform needs
// no such end: a Windows console tells every program attached to it.
void endAsInterrupted();

// Work that must be done however the program ends, such as giving the
// terminal its mode back: finishProgram runs it, and so does a signal that
// ends programs (POSIX: SIGTERM and SIGHUP, unless inherited as ignored),
// which then ends the program by its default action. Each is run once,
// the last added first, and must be safe in a signal handler. 0 when
// there is no room for another.
enum { END_CLEANUP_MAX = 4 };
int runAtEnd(void (*cleanup)());
// Runs (and forgets) what runAtEnd was given.
void runEndCleanups();
// Lets the ending signals run the cleanups (the platform's part of
// runAtEnd; called once).
void catchEndingSignals();

#endif
