// SPDX-License-Identifier: MIT
// morvalo-netsetup add: copies a program of one's own into a network laid
// out before, as a server of the name given. As create does, it checks all
// it can before it touches the file system, and a run that fails half-way
// takes back what it made.
#include "netsetup.h"

#include "netlib.h"
#include "text.h"

namespace {

// One add run: what its command line asks, and the network it adds to.
struct AddRun {
    AddOptions asked;
    int netFolder = NO_FOLDER;
    char net[TOOL_PATH_CAPACITY];    // absolute, with its trailing separator
    char target[TOOL_PATH_CAPACITY]; // the server's program once added
};

// Everything that can be checked before the file system is touched: a
// network, a name for the server, and a program.
int checkBeforeAdd(const AddOptions& asked)
{
    char keyFile[TOOL_PATH_CAPACITY];
    if (!joinPath(keyFile, asked.net, "/", keyFileName) || !isRegularFile(keyFile))
        return failNoNetwork(asked.net);
    // A server name is one word of a request line and a plain name in the
    // network folder.
    int judged = judgeServerName(asked.name, SERVER_NAME_ONE_WORD);
    if (judged == SERVER_NAME_REFUSED)
        return failServerName(asked.name);
    if (judged == SERVER_NAME_TOO_LONG)
        return failServerNameLength();
    if (!isRegularFile(asked.program))
        return failNoFile(asked.program);
    if (!isProgramFile(asked.program))
        return failNotProgram(asked.program);
    return STATUS_DONE;
}

// The network folder, held, and the place of the server in it.
int enterNetwork(AddRun* run)
{
    const AddOptions& asked = run->asked;
    run->netFolder = holdFolder(asked.net);
    if (run->netFolder == NO_FOLDER || !fullFolderPath(asked.net, run->net, sizeof run->net))
        return failCannotEnter(asked.net);
    if (!serverFolderUsable(run->net, asked.name))
        return failForeignFolder(run->net, asked.name);
    if (!serverPath(run->target, run->net, asked.name))
        return failCopyTo(asked.program, run->net);
    if (nameExists(run->target) && !asked.replace)
        return failServerExists(asked.name);
    return STATUS_DONE;
}

// A server of a network laid out for a group is the group's too.
int placeAddedServer(const AddRun* run)
{
    const AddOptions& asked = run->asked;
    return placeServer(run->netFolder, run->net, asked.name, asked.program, groupOfNetwork(run->netFolder),
                       asked.replace);
}

} // namespace

int add(int argc, char** argv)
{
    AddRun run = {};
    int status = readAddOptions(argc, argv, &run.asked);
    if (status == STATUS_DONE)
        status = checkBeforeAdd(run.asked);
    if (status == STATUS_DONE)
        status = enterNetwork(&run);
    if (status == STATUS_DONE)
        status = placeAddedServer(&run);
    if (status != STATUS_DONE) {
        // Whatever the run made is taken back.
        undoPlacing();
        return status;
    }
    showAdded(run.asked.name, run.target);
    return STATUS_DONE;
}
