// SPDX-License-Identifier: MIT
// morvalo-netsetup create: lays out a network folder with a key, an empty
// reply file and the shipped servers, taken from the folder this tool is
// in, and writes the setting file that names it.
//
// A run checks all it can before it touches the file system: a run that
// is refused changes nothing, and one that fails half-way takes back the
// folders and files it made, and gives what it changed back its mode and
// group. Run again over a network laid out for a group, it keeps the
// group unless told otherwise. Names are taken exactly as given.
#include "netsetup.h"

#include "arguments.h"
#include "text.h"
#include "textfile.h"

namespace {

// Each shipped server: its name in a network and the program it is
// installed as beside this tool.
enum { SHIPPED_COUNT = 3 };
const char* const shippedNames[SHIPPED_COUNT] = {"clocker", "argecho", "go"};
const char* const shippedPrograms[SHIPPED_COUNT] = {"clocker", "argecho", "morvalo-go"};

// One create run: what its command line asks, and what it has found and
// made so far.
struct CreateRun {
    const char* net = "";  // NETDIR as given
    const char* work = ""; // WORKDIR as given
    const CommandLine* asked = nullptr;
    long group = NO_GROUP; // the group asked for or kept, by its number
    int groupKept = 0;     // whether the group is the one the network had
    char shippedPaths[SHIPPED_COUNT][TOOL_PATH_CAPACITY];
    // Whether the network's key is kept; key holds it as the network's
    // programs read it (its first line), or else the fresh key.
    int keepKey = 0;
    char key[NETWORK_TEXT_CAPACITY];
    int keyLength = 0;
    char netPath[TOOL_PATH_CAPACITY]; // absolute, with its trailing separator
    FolderHandle netFolder = FOLDER_NOT_HELD;
    Desk desk;
};

// The folder this tool's executable is in, with its trailing separator;
// 0 when the system does not say, or the path does not fit whole.
int findOwnFolder(char* folder, int capacity)
{
    char own[TOOL_PATH_CAPACITY];
    int length = ownExecutablePath(own, sizeof own);
    if (length == 0 || length == (int)sizeof own - 1)
        return 0;
    while (length > 0 && !isPathSeparator(own[length - 1]))
        length--;
    own[length] = '\0';
    return length > 0 && textCopy(folder, capacity, own);
}

// The shipped programs, each beside this tool.
int findShippedPrograms(CreateRun* run)
{
    char own[TOOL_PATH_CAPACITY];
    if (!findOwnFolder(own, sizeof own))
        return failOwnFolderUnknown();
    for (int i = 0; i < SHIPPED_COUNT; i++) {
        if (!joinPath(run->shippedPaths[i], own, shippedPrograms[i], programSuffix)
            || !isProgramFile(run->shippedPaths[i])) {
            int length = textLength(own);
            if (length > 1)
                own[length - 1] = '\0'; // named without its trailing separator
            return failNotBesideTool(shippedPrograms[i], own);
        }
    }
    return STATUS_DONE;
}

// The key of the network in the folder held: the first line of a key file
// of the network itself, as the network's programs read it; 0 when there
// is none (no key file, a link, or nothing in it).
int readKeptKey(CreateRun* run, FolderHandle folder)
{
    int fd = openFileIn(folder, keyFileName);
    if (fd < 0)
        return 0;
    run->keyLength = readFirstLineOf(fd, run->key, NETWORK_TEXT_MAX);
    closeOpened(fd);
    return run->keyLength > 0;
}

// The key the network gets: the one it has when that is to be kept and
// there is one, otherwise a fresh one.
int chooseKey(CreateRun* run)
{
    FolderHandle keyFolder = run->asked->keyMode == KEY_KEEP ? holdFolder(run->net) : (FolderHandle)FOLDER_NOT_HELD;
    run->keepKey = keyFolder != FOLDER_NOT_HELD && readKeptKey(run, keyFolder);
    closeFolder(keyFolder);
    if (run->keepKey)
        return STATUS_DONE;
    if (!makeFreshKey(run->key, sizeof run->key))
        return failNoRandomSource();
    run->keyLength = textLength(run->key);
    return STATUS_DONE;
}

// Everything that can be checked before the file system is touched.
int checkBeforeCreate(CreateRun* run)
{
    const CommandLine& asked = *run->asked;
    if (holdsLineBreak(run->net))
        return failLineBreak();
    int status = findShippedPrograms(run);
    if (status != STATUS_DONE)
        return status;
    if (asked.group && (run->group = findGroup(asked.group)) == NO_GROUP)
        return failUnknownGroup(asked.group);
    char keyFile[TOOL_PATH_CAPACITY];
    char netSlash[TOOL_PATH_CAPACITY];
    if (!joinPath(keyFile, run->net, "/", keyFileName) || !joinPath(netSlash, run->net, "/"))
        return failPathTooLong();
    if (nameExists(keyFile) && asked.keyMode == KEY_REFUSE)
        return failKeyExists(keyFile);
    for (int i = 0; i < SHIPPED_COUNT; i++)
        if (!serverFolderUsable(netSlash, shippedNames[i]))
            return failForeignFolder(netSlash, shippedNames[i]);
    status = checkDeskFolder(run->work);
    if (status != STATUS_DONE)
        return status;
    return chooseKey(run);
}

// The group the network is laid out for: the one asked for; else, unless
// --no-group asks for the owner alone, the one the network has, so that a
// member who lays a group's network out again keeps it the group's.
int chooseGroup(CreateRun* run)
{
    const CommandLine& asked = *run->asked;
    long found = groupOfNetwork(run->netFolder);
    if (!asked.group && !asked.noGroup && found != NO_GROUP) {
        run->group = found;
        run->groupKept = 1;
    }
    // A folder laid out for a group, or for another, is given its layout.
    if (run->group == NO_GROUP && found == NO_GROUP)
        return STATUS_DONE;
    AccessResult shared = shareFolder(run->netFolder, run->group);
    if (shared != ACCESS_GIVEN) {
        // NO_GROUP: the folder was to be its owner's alone again.
        char group[NAME_CAPACITY];
        nameOfGroup(run->group, group, sizeof group);
        return failCannotGiveToGroup(run->net, run->group == NO_GROUP ? nullptr : asked.group ? asked.group : group,
                                     shared);
    }
    return STATUS_DONE;
}

// The network folder, made where missing and held; its path is checked
// once it is known in full.
int makeNetworkFolder(CreateRun* run)
{
    const char* net = run->net;
    run->netFolder = makeFolders(net);
    if (run->netFolder == FOLDER_NOT_HELD || !fullFolderPath(net, run->netPath, sizeof run->netPath))
        return failCannotMake(net);
    // The path written into the setting file names the folder laid out.
    if (!isFolderAt(run->netFolder, run->netPath))
        return failReplacedMeanwhile(net);
    if (holdsLineBreak(run->netPath))
        return failLineBreak();
    if (textLength(run->netPath) > NETWORK_PATH_FITTING_MAX)
        return failNetworkPathLength();
    return chooseGroup(run);
}

// The key, the reply file, the servers and the setting file, each placed
// afresh; the setting file last, so that it names a network laid out. A
// kept key is placed afresh too, so that it has the key's permissions.
int placeNetworkFiles(CreateRun* run)
{
    if (run->keepKey && !readKeptKey(run, run->netFolder))
        return failKeyToKeep(run->netPath);
    if (!placeFile(run->netFolder, keyFileName, FILE_KEY, run->group, run->key, run->keyLength, nullptr))
        return failCannotWrite(run->netPath, keyFileName);
    if (!placeFile(run->netFolder, replyFileName, FILE_REPLY, run->group, "", 0, nullptr))
        return failCannotWrite(run->netPath, replyFileName);
    for (int i = 0; i < SHIPPED_COUNT; i++) {
        int status = placeServer(run->netFolder, run->netPath, shippedNames[i], run->shippedPaths[i], run->group, 1);
        if (status != STATUS_DONE)
            return status;
    }
    return writeDesk(run->desk, run->netPath);
}

} // namespace

int create(const CommandLine& asked)
{
    CreateRun run;
    run.asked = &asked;
    run.net = asked.operands[0];
    run.work = asked.operands[1];
    int status = checkBeforeCreate(&run);
    if (status == STATUS_DONE)
        status = makeNetworkFolder(&run);
    if (status == STATUS_DONE)
        status = makeDesk(run.work, &run.desk);
    if (status == STATUS_DONE)
        status = placeNetworkFiles(&run);
    if (status != STATUS_DONE) {
        // Whatever the run made or changed is taken back.
        undoPlacing();
        return status;
    }
    showLaidOut(run.netPath, run.desk.settingFile, asked.showKey ? run.key : nullptr, run.keyLength);
    if (run.groupKept) {
        char group[NAME_CAPACITY];
        nameOfGroup(run.group, group, sizeof group);
        showKeptGroup(group);
    }
    return STATUS_DONE;
}
