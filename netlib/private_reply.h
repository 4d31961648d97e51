// SPDX-License-Identifier: MIT
// The browser's reply channel of its own.
//
// Several people may use one network folder at once, from several
// machines, and the folder's one reply file would then carry a reply of
// one person's server to another person's browser. So each browser makes
// a reply file of its own, on its own machine, that only its user can
// read or write (when it is about to start its first server: a browser
// that starts none makes none, and its start costs no more than before): "reply-PID" in a private folder, the user's
// runtime folder's "morvalo" ($XDG_RUNTIME_DIR) or else "morvalo-UID" in
// the temporary folder ($TMPDIR, or /tmp); on Windows "morvalo" in the
// user's temporary folder. It names that file to every server it starts
// in the environment variable MORVALO_REPLY_FILE (a server the gateway
// starts inherits it unchanged). After each server the browser takes its
// own file first and, when that holds nothing, the network's Return.txt
// as ever, so servers that do not know the variable keep working.
//
// The file is removed when the browser ends, also by an interrupt, a
// termination or a hang-up; the name carries the process number, and a
// starting browser removes the files of processes that are gone (one
// killed outright leaves its file behind).
#ifndef NETLIB_PRIVATE_REPLY_H
#define NETLIB_PRIVATE_REPLY_H

// Makes the private reply file and names it in the environment; 1 when it
// did. Otherwise (no private folder can be had: one of that name that is
// not the user's own, or a path too long) the variable is taken out of
// the environment, since one inherited from another browser names that
// browser's file, and replies come through Return.txt alone. The browser
// calls it before each server it starts: only the first call does
// anything, later ones give its result again.
int openPrivateReply();

// Takes the reply after a server: the private file's first line when it
// holds one (the file is emptied), else takeReply's. The result and
// replyText as takeReply gives them.
int takeOwnReply();

// The private reply file's path while it exists; null before it is made,
// when it could not be, and once it is removed.
const char* privateReplyPath();
// Whether the private file holds anything (is a regular file, not a
// link, and not empty): one look at it, so that a reply that did not come
// this way costs the browser next to nothing.
int privateReplyWaiting();

// Removes the private reply file, if there is one. Safe in a signal
// handler: a handler that ends the browser may call it.
void removePrivateReply();

#endif
