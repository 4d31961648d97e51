// SPDX-License-Identifier: MIT
// What may name a server, and where its program lives: the launch, the
// layout tool and the browser's completion all ask here, so a name one of
// them takes is one the others take too.
#include "netlib.h"

#include "text.h"

namespace {

// A name that could walk out of the network directory never had a server.
int leavesTheFolder(const char* name)
{
    if (textEqual(name, ".") || textEqual(name, ".."))
        return 1;
    for (; *name; name++)
        if (*name == '/' || *name == '\\')
            return 1;
    return 0;
}

// A blank or a control byte splits or ends a typed word.
int breaksAWord(const char* name)
{
    for (; *name; name++) {
        unsigned char c = (unsigned char)*name;
        if (c <= ' ' || c == 127)
            return 1;
    }
    return 0;
}

} // namespace

int judgeServerName(const char* name, int rule)
{
    if (name[0] == '\0' || leavesTheFolder(name))
        return SERVER_NAME_REFUSED;
    if (rule == SERVER_NAME_ONE_WORD && breaksAWord(name))
        return SERVER_NAME_REFUSED;
    if (textLength(name) > SERVER_NAME_MAX)
        return SERVER_NAME_TOO_LONG;
    return SERVER_NAME_FITS;
}

int composeServerPath(char* path, int capacity, const char* folder, const char* name)
{
    return textCopy(path, capacity, folder) && textAppend(path, capacity, name)
        && textAppend(path, capacity, "/") && textAppend(path, capacity, name)
        && textAppend(path, capacity, ".exe");
}
