// SPDX-License-Identifier: MIT
// runprobe's word reader for the server name.
#ifndef TESTCLIENT_NAMEREADER_H
#define TESTCLIENT_NAMEREADER_H

// The server name is the first word of the first line that holds
// anything but white space; the rest of that line is thrown away. A
// word longer than capacity - 1 characters is cut there (64 characters
// keep a longer word from ever naming a server).
void readServerName(char* name, int capacity);

#endif
