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
    const CommandLine* asked = nullptr;
    const char* netGiven = "";  // NETDIR as given
    const char* name = "";      // the server's name
    const char* program = "";   // the program to copy in
    FolderHandle netFolder = FOLDER_NOT_HELD;
    char net[TOOL_PATH_CAPACITY];    // absolute, with its trailing separator
    char target[TOOL_PATH_CAPACITY]; // the server's program once added
};

// Everything that can be checked before the file system is touched: a
// network, a name for the server, and a program.
int checkBeforeAdd(const AddRun& asked)
{
    if (!isNetwork(asked.netGiven))
        return failNoNetwork(asked.netGiven);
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
    const AddRun& asked = *run;
    run->netFolder = holdFolder(asked.netGiven);
    if (run->netFolder == FOLDER_NOT_HELD || !fullFolderPath(asked.netGiven, run->net, sizeof run->net))
        return failCannotEnter(asked.netGiven);
    if (!serverFolderUsable(run->net, asked.name))
        return failForeignFolder(run->net, asked.name);
    if (!serverPath(run->target, run->net, asked.name))
        return failCopyTo(asked.program, run->net);
    if (nameExists(run->target) && !asked.asked->replace)
        return failServerExists(asked.name);
    return STATUS_DONE;
}

// A server of a network laid out for a group is the group's too.
int placeAddedServer(const AddRun* run)
{
    return placeServer(run->netFolder, run->net, run->name, run->program, groupOfNetwork(run->netFolder),
                       run->asked->replace);
}

} // namespace

int add(const CommandLine& asked)
{
    AddRun run;
    run.asked = &asked;
    run.netGiven = asked.operands[0];
    run.name = asked.operands[1];
    run.program = asked.operands[2];
    int status = checkBeforeAdd(run);
    if (status == STATUS_DONE)
        status = enterNetwork(&run);
    if (status == STATUS_DONE)
        status = placeAddedServer(&run);
    if (status != STATUS_DONE) {
        // Whatever the run made or changed is taken back.
        undoPlacing();
        return status;
    }
    showAdded(run.name, run.target);
    return STATUS_DONE;
}
