// SPDX-License-Identifier: MIT
// The network library: the operations every program of the network uses.
//
// The network directory is named by the first line of the setting file;
// its key file holds the access key, its reply file the one-line answer a
// server leaves for the browser, and the server NAME lives at
// NAME/NAME.exe inside it.
#ifndef NETLIB_NETLIB_H
#define NETLIB_NETLIB_H

#include "capacities.h"

// Launch results.
enum { LAUNCH_DONE = 0, LAUNCH_NOT_STARTED = 1, LAUNCH_WAIT_FAILED = 2 };

// The network path, with its trailing separator; at most 254 characters.
extern char networkPath[NETWORK_TEXT_CAPACITY];
// The reply text that the last takeReply took; empty when there was none.
extern char replyText[LINE_CAPACITY];

// Fills networkPath from the setting file; 1 on success, 0 after one of
// the two setting-file messages has been written.
int loadNetworkSetting();
// Composes networkPath followed by fileName into path (capacity bytes,
// terminator included); 0, and an empty path, when the name would not fit.
int networkFilePath(const char* fileName, char* path, int capacity);
// 1 when candidate equals the first line of the key file exactly.
int checkAccessKey(const char* candidate);
// Takes the reply file's first line into replyText and empties the file;
// 1 when a line was taken. A reply file that is a link, a second name of
// another file, or one that cannot be emptied is never taken: replyText
// is then empty and the result 0.
int takeReply();
// The same for the reply file at replyPath (a reply file of the browser's
// own, outside the network).
int takeReplyFrom(const char* replyPath);

// What a server name may be. Any rule refuses an empty name, "." and
// "..", and a name with a / or a \ in it: none can leave the network
// directory. SERVER_NAME_ONE_WORD refuses as well what cannot be typed as
// one word (a blank, a control byte). A name of more than SERVER_NAME_MAX
// characters that the rule takes otherwise is too long.
enum { SERVER_NAME_AS_LAUNCHED = 0, SERVER_NAME_ONE_WORD = 1 };
enum { SERVER_NAME_FITS = 0, SERVER_NAME_REFUSED = 1, SERVER_NAME_TOO_LONG = 2 };
int judgeServerName(const char* name, int rule);
// Composes folder (with its trailing separator, or empty) followed by
// NAME/NAME.exe into path; 0 when it does not fit in capacity bytes.
int composeServerPath(char* path, int capacity, const char* folder, const char* name);

// How a started program ended: its launch result, and what an interrupt
// or quit from the terminal did to it, as a client kept through them
// sees it (any other launch always sees SERVER_NOT_INTERRUPTED): none
// came while it ran; one came and the program ended on its own (it
// caught it, say to clean up); or the program was ended by one.
enum { SERVER_NOT_INTERRUPTED, SERVER_INTERRUPTED, SERVER_ENDED_BY_INTERRUPT };
struct ServerEnd {
    int launch;
    int interruption;
};

// Starts the server of that name in the network directory with the
// command line " param " + argumentText and waits for it to end.
ServerEnd startServer(const char* serverName, const char* argumentText);
// Creates a process for the executable at path with the given command
// line, and waits for it (PROGRAM_WAITED_FOR, as every launch of the
// network does; PROGRAM_WAITED_OUTLIVING_INTERRUPTS for a client a person
// uses at a terminal, which an interrupt or quit typed while the program
// runs stops the program and not the client) or leaves it to run on its
// own (PROGRAM_DETACHED: it then leaves no child behind to be reaped, and
// the result tells only whether it started).
enum { PROGRAM_DETACHED = 0, PROGRAM_WAITED_FOR = 1, PROGRAM_WAITED_OUTLIVING_INTERRUPTS = 2 };
ServerEnd startProgram(const char* path, char* commandLine, int wait);
// What the system needs done once, before the first launch, for a client
// that outlives the interrupts typed while it waits; 1 when it is ready.
int prepareToOutliveInterrupts();

#endif
