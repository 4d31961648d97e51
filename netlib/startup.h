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
};

// Forms argc and argv by the one argument rule and loads the setting,
// then applies the gates that rules name. 1 when the program goes on; 0
// when it ends now, which it does by returning finishProgram().
int beginProgram(int& argc, char**& argv, int rules);

// Puts back what a program that starts servers needs of the signal
// settings it inherited (the platform's part of beginProgram).
void settleInheritedSignals();

// Keeps this client through an interrupt or quit from the terminal while
// a server runs; the server itself gets the default actions (the
// platform's part of beginProgram, at a terminal only).
void keepClientThroughServerInterrupts();

// Set by keepClientThroughServerInterrupts where the process layer does
// the keeping around each wait.
extern int clientOutlivesServerInterrupts;

#endif
