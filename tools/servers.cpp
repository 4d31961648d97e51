// SPDX-License-Identifier: MIT
// morvalo-netsetup list and remove: the servers of a network, each with
// whether a request can start it, and taking one out. remove works only
// through the folders it holds, never following a link: what a link in
// a server's folder points at is never touched.
#include "netsetup.h"

#include "netlib.h"
#include "text.h"

namespace {

// Removes the folder name inside folder and all it holds; 1 when it is
// gone.
int removeTree(FolderHandle folder, const char* name, int depth)
{
    if (depth == REMOVED_DEPTH_MAX)
        return 0;
    FolderHandle inner = openFolderIn(folder, name, 0);
    if (inner == FOLDER_NOT_HELD)
        return 0;
    char names[REMOVED_BATCH][NAME_CAPACITY];
    int emptied = 0;
    for (;;) {
        int count = listNames(inner, names, REMOVED_BATCH);
        if (count <= 0) {
            emptied = count == 0;
            break;
        }
        int removed = 0;
        for (int i = 0; i < count; i++)
            removed += nameKind(inner, names[i]) == NAME_FOLDER ? removeTree(inner, names[i], depth + 1)
                                                                : removeNameIn(inner, names[i]);
        // Names that stay whatever is tried would be listed for ever.
        if (removed == 0)
            break;
    }
    // A folder is let go before it is removed (Windows removes no folder
    // that is held).
    closeFolder(inner);
    return emptied && removeFolderIn(folder, name);
}

} // namespace

int listServers(const CommandLine& asked)
{
    const char* net = asked.operands[0];
    char netPath[TOOL_PATH_CAPACITY];
    FolderHandle netFolder = isNetwork(net) ? holdFolder(net) : (FolderHandle)FOLDER_NOT_HELD;
    if (netFolder == FOLDER_NOT_HELD || !fullFolderPath(net, netPath, sizeof netPath))
        return failNoNetwork(net);
    char names[LISTED_MAX][NAME_CAPACITY];
    int count = serverNames(netFolder, names);
    if (count < 0)
        return failCannotEnter(net);
    for (int i = 0; i < count; i++)
        showServer(names[i], judgeServer(netPath, names[i]));
    return STATUS_DONE;
}

int removeServer(const CommandLine& asked)
{
    const char* net = asked.operands[0];
    const char* name = asked.operands[1];
    if (!isNetwork(net))
        return failNoNetwork(net);
    // Any name a server folder can have, and nothing outside the network.
    if (judgeServerName(name, SERVER_NAME_AS_LAUNCHED) == SERVER_NAME_REFUSED)
        return failServerName(name);
    char netPath[TOOL_PATH_CAPACITY];
    FolderHandle netFolder = holdFolder(net);
    if (netFolder == FOLDER_NOT_HELD || !fullFolderPath(net, netPath, sizeof netPath))
        return failCannotEnter(net);
    int kind = nameKind(netFolder, name);
    if (kind == NAME_NONE)
        return failNoServer(name, netPath);
    // A link at a server's name goes as a name; what it points at stays.
    int removed = kind == NAME_FOLDER ? removeTree(netFolder, name, 0) : removeNameIn(netFolder, name);
    if (!removed)
        return failCannotRemove(netPath, name);
    showRemoved(name, netPath);
    return STATUS_DONE;
}
