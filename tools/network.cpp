// SPDX-License-Identifier: MIT
// Paths in a network folder, and placing a server in one: what both of
// morvalo-netsetup's commands do with a network.
#include "netsetup.h"

#include "netlib.h"
#include "text.h"

namespace {

// The program's name inside its server folder: NAME.exe.
int programName(char* file, const char* name)
{
    return textCopy(file, NAME_CAPACITY, name) && textAppend(file, NAME_CAPACITY, ".exe");
}

} // namespace

int joinPath(char* path, const char* a, const char* b, const char* c, const char* d)
{
    return textCopy(path, TOOL_PATH_CAPACITY, a) && textAppend(path, TOOL_PATH_CAPACITY, b)
        && textAppend(path, TOOL_PATH_CAPACITY, c) && textAppend(path, TOOL_PATH_CAPACITY, d);
}

int serverPath(char* path, const char* net, const char* name)
{
    return composeServerPath(path, TOOL_PATH_CAPACITY, net, name);
}

int serverFolderUsable(const char* net, const char* name)
{
    char folder[TOOL_PATH_CAPACITY];
    return joinPath(folder, net, name) && (!nameExists(folder) || isPlainFolder(folder));
}

// The folder is never a link, whatever takes its name meanwhile: the copy
// goes into the folder that was checked.
int placeServer(int netFolder, const char* net, const char* name, const char* program, long group, int replace)
{
    char target[TOOL_PATH_CAPACITY];
    char file[NAME_CAPACITY];
    if (!serverPath(target, net, name) || !programName(file, name))
        return failCopyInto(program, net);
    int serverFolder = makeOwnFolder(netFolder, name, group);
    if (serverFolder == NO_FOLDER)
        return failForeignFolder(net, name);
    // A folder that was there joins the group the network is laid out for.
    if (group != NO_GROUP && groupOfNetwork(serverFolder) != group && !setFolderAccess(serverFolder, group))
        return failCannotShareServer(net, name);
    if (!replace && nameKind(serverFolder, file) != NAME_NONE)
        return failServerExists(name);
    if (!placeFile(serverFolder, file, FILE_PROGRAM, group, "", 0, program))
        return failCopyTo(program, target);
    return STATUS_DONE;
}
