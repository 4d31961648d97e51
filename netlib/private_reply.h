// SPDX-License-Identifier: MIT
// The browser's reply channel of its own.
//
// Several people may use one network folder at once, from several
// machines, and the folder's one reply file would then carry a reply of
// one person's server to another person's browser. So each browser makes
// a reply file of its own, on its own machine, that only its user can
// read or write (when it is about to start its first server: a browser
// that starts none makes none, and its start costs no more than before),
// in a folder of the user's own under a name nobody else can guess
// (private_reply.cpp tells where). It
// names that file to every server it starts in the environment variable
// MORVALO_REPLY_FILE (a server the gateway starts inherits it unchanged).
// After each server the browser takes its own file first and, when that
// holds nothing, the network's Return.txt as ever, so servers that do not
// know the variable keep working.
//
// The file is removed when the browser ends, also by an interrupt, a
// termination or a hang-up. A browser killed outright cannot remove it:
// each browser holds its file (a lock, a handle) for its whole run, and a
// starting browser removes what no live browser holds.
#ifndef NETLIB_PRIVATE_REPLY_H
#define NETLIB_PRIVATE_REPLY_H

// Makes the private reply file and names it in the environment; 1 when it
// did. Otherwise (no private place can be had at all) every entry of the
// variable is taken out of the environment, since one inherited from
// another browser names that browser's file, replies come through
// Return.txt alone, and a person at a terminal is told so once. The
// browser calls it before each server it starts: only the first call
// does anything, later ones give its result again.
int openPrivateReply();

// Takes the reply after a server: the private file's first line when it
// holds one (the file is emptied), else takeReply's. The result and
// replyText as takeReply gives them.
int takeOwnReply();

// The private file's part of that: 1 when it held a line, now in
// replyText. A file that its name no longer reaches (taken away, or
// replaced by anything) is laid out afresh, under a new name that the
// environment then holds.
int takePrivateReply();

// Takes every entry of the variable out of the environment: what a
// program that starts servers but takes no private reply (the test
// client) does, so that its servers answer through Return.txt.
void removeReplyVariable();

// Removes the private reply file, if there is one. Safe in a signal
// handler: a handler that ends the browser may call it.
void removePrivateReply();

#endif
