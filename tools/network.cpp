// SPDX-License-Identifier: MIT
// Paths in a network folder, its servers, and placing a server in one:
// what morvalo-netsetup's commands share about a network.
#include "netsetup.h"

#include "netlib.h"
#include "netfiles.h"
#include "text.h"

#include <string.h>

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
int placeServer(FolderHandle netFolder, const char* net, const char* name, const char* program, long group,
                int replace)
{
    char target[TOOL_PATH_CAPACITY];
    char file[NAME_CAPACITY];
    if (!serverPath(target, net, name) || !programName(file, name))
        return failCopyInto(program, net);
    FolderHandle serverFolder = makeOwnFolder(netFolder, name, group);
    if (serverFolder == FOLDER_NOT_HELD)
        return failForeignFolder(net, name);
    // A folder that was there joins the group the network is laid out
    // for; one laid out for a group the network is not for is given back
    // to its owner alone.
    if ((group != NO_GROUP || groupOfNetwork(serverFolder) != NO_GROUP) && !folderHasAccess(serverFolder, group)
        && shareFolder(serverFolder, group) != ACCESS_GIVEN)
        return failCannotShareServer(net, name);
    if (!replace && nameKind(serverFolder, file) != NAME_NONE)
        return failServerExists(name);
    if (!placeFile(serverFolder, file, FILE_PROGRAM, group, "", 0, program))
        return failCopyTo(program, target);
    return STATUS_DONE;
}

int holdsLineBreak(const char* text)
{
    for (; *text; text++)
        if (*text == READING_ENDS_LINE || *text == READING_DROPS || *text == READING_ENDS_DATA)
            return 1;
    return 0;
}

int isNetwork(const char* net)
{
    char keyFile[TOOL_PATH_CAPACITY];
    return joinPath(keyFile, net, "/", keyFileName) && isRegularFile(keyFile);
}

ServerState judgeServer(const char* net, const char* name)
{
    // A request names its server as one word of its line.
    int judged = judgeServerName(name, SERVER_NAME_ONE_WORD);
    if (judged == SERVER_NAME_TOO_LONG)
        return SERVER_NAME_LONG;
    if (judged != SERVER_NAME_FITS)
        return SERVER_NAME_UNTYPABLE;
    char program[TOOL_PATH_CAPACITY];
    if (!serverPath(program, net, name))
        return SERVER_NO_PROGRAM;
    PathFacts facts;
    factsOf(program, &facts);
    if (facts.kind == NAME_NONE)
        return SERVER_NO_PROGRAM;
    if (facts.kind != NAME_FILE)
        return SERVER_NOT_FILE;
    return facts.executable ? SERVER_RUNS : SERVER_NOT_RUNNABLE;
}

int serverNames(FolderHandle netFolder, char names[][NAME_CAPACITY])
{
    char found[LISTED_MAX][NAME_CAPACITY];
    int count = listNames(netFolder, found, LISTED_MAX);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        // Hidden folders are no servers; a link to a folder is one, as a
        // request follows it.
        if (found[i][0] == '.' || !leadsToFolder(netFolder, found[i]))
            continue;
        // Sorted as they are kept: a list a person reads, and the same
        // on every run.
        int at = kept;
        while (at > 0 && strcmp(names[at - 1], found[i]) > 0) {
            textCopy(names[at], NAME_CAPACITY, names[at - 1]);
            at--;
        }
        textCopy(names[at], NAME_CAPACITY, found[i]);
        kept++;
    }
    return count < 0 ? -1 : kept;
}
