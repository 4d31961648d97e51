// SPDX-License-Identifier: MIT
// runprobe's word reader for the server name.
#ifndef TESTCLIENT_NAMEREADER_H
#define TESTCLIENT_NAMEREADER_H

// The server name is the first word of the first line that holds
// anything but white space; the rest of that line is thrown away. A
// word longer than capacity - 1 characters is cut there (a name buffer
// of SERVER_NAME_CAPACITY keeps one character too many, so a longer word
// never names a server).
void readServerName(char* name, int capacity);

#endif
