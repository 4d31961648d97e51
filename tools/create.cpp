// SPDX-License-Identifier: MIT
// morvalo-netsetup create: lays out a network folder with a key, an empty
// reply file and the shipped servers, taken from the folder this tool is
// in, and writes the setting file that names it.
//
// A run checks all it can before it touches the file system: a run that
// is refused changes nothing, and one that fails half-way takes back the
// folders and files it made. Names are taken exactly as given.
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

const char settingFileName[] = SETTING_FILE;

// One create run: what its command line asks, and what it has found and
// made so far.
struct CreateRun {
    CreateOptions asked;
    long group = NO_GROUP; // the group asked for, by its number
    char shippedPaths[SHIPPED_COUNT][TOOL_PATH_CAPACITY];
    // Whether the network's key is kept; key holds it as the network's
    // programs read it (its first line), or else the fresh key.
    int keepKey = 0;
    char key[NETWORK_TEXT_CAPACITY];
    int keyLength = 0;
    char netPath[TOOL_PATH_CAPACITY]; // absolute, with its trailing separator
    char settingFile[TOOL_PATH_CAPACITY];
    int netFolder = NO_FOLDER;
    int settingFolder = NO_FOLDER;
};

// A byte that the setting file cannot carry in the network path: its
// line ends at a line feed, carriage returns are dropped and a Ctrl-Z
// ends its data.
int holdsLineBreak(const char* text)
{
    for (; *text; text++)
        if (*text == READING_ENDS_LINE || *text == READING_DROPS || *text == READING_ENDS_DATA)
            return 1;
    return 0;
}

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
int readKeptKey(CreateRun* run, int folder)
{
    int fd = openFileIn(folder, keyFileName);
    if (fd < 0)
        return 0;
    run->keyLength = readFirstLineOf(fd, run->key, NETWORK_TEXT_MAX);
    closeFile(fd);
    return run->keyLength > 0;
}

// The key the network gets: the one it has when that is to be kept and
// there is one, otherwise a fresh one.
int chooseKey(CreateRun* run)
{
    int keyFolder = run->asked.keyMode == KEY_KEEP ? holdFolder(run->asked.net) : NO_FOLDER;
    run->keepKey = keyFolder != NO_FOLDER && readKeptKey(run, keyFolder);
    releaseFolder(keyFolder);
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
    const CreateOptions& asked = run->asked;
    if (holdsLineBreak(asked.net))
        return failLineBreak();
    int status = findShippedPrograms(run);
    if (status != STATUS_DONE)
        return status;
    if (asked.group && (run->group = findGroup(asked.group)) == NO_GROUP)
        return failUnknownGroup(asked.group);
    char keyFile[TOOL_PATH_CAPACITY];
    char netSlash[TOOL_PATH_CAPACITY];
    char settingFolderPath[TOOL_PATH_CAPACITY];
    if (!joinPath(keyFile, asked.net, "/", keyFileName) || !joinPath(netSlash, asked.net, "/")
        || !joinPath(settingFolderPath, asked.work, "/C:"))
        return failPathTooLong();
    if (nameExists(keyFile) && asked.keyMode == KEY_REFUSE)
        return failKeyExists(keyFile);
    for (int i = 0; i < SHIPPED_COUNT; i++)
        if (!serverFolderUsable(netSlash, shippedNames[i]))
            return failForeignFolder(netSlash, shippedNames[i]);
    if (!settingFileIsFixed && nameExists(settingFolderPath) && !isPlainFolder(settingFolderPath))
        return failForeignSettingFolder(settingFolderPath, "");
    return chooseKey(run);
}

// The network folder, made where missing and held; its path is checked
// once it is known in full.
int makeNetworkFolder(CreateRun* run)
{
    const char* net = run->asked.net;
    run->netFolder = makeFolders(net);
    if (run->netFolder == NO_FOLDER || !fullFolderPath(net, run->netPath, sizeof run->netPath))
        return failCannotMake(net);
    // The path written into the setting file names the folder laid out.
    if (!isFolderAt(run->netFolder, run->netPath))
        return failReplacedMeanwhile(net);
    if (holdsLineBreak(run->netPath))
        return failLineBreak();
    if (textLength(run->netPath) > NETWORK_PATH_FITTING_MAX)
        return failNetworkPathLength();
    if (run->group != NO_GROUP && !setFolderAccess(run->netFolder, run->group))
        return failCannotGiveToGroup(net, run->asked.group);
    return STATUS_DONE;
}

// The setting file's folder, made where missing and held, and the
// setting file's path.
int makeSettingFolder(CreateRun* run)
{
    const char* given = run->asked.work;
    char work[TOOL_PATH_CAPACITY];
    int workFolder = makeFolders(given);
    if (workFolder == NO_FOLDER || !fullFolderPath(given, work, sizeof work))
        return failCannotMake(given);
    if (settingFileIsFixed) {
        // The setting file is one file of the machine, whatever the
        // working folder: WORKDIR is only where the programs are started.
        textCopy(run->settingFile, sizeof run->settingFile, settingFileName);
        run->settingFolder = holdFolder(SETTING_FOLDER "/");
        if (run->settingFolder == NO_FOLDER)
            return failCannotWrite(run->settingFile, "");
        return STATUS_DONE;
    }
    // C: is the tool's own name in the working folder: a link there
    // would carry the setting file elsewhere.
    run->settingFolder = makeOwnFolder(workFolder, SETTING_FOLDER, NO_GROUP);
    if (run->settingFolder == NO_FOLDER)
        return failForeignSettingFolder(work, SETTING_FOLDER);
    if (!joinPath(run->settingFile, work, settingFileName))
        return failCannotWrite(work, settingFileName);
    return STATUS_DONE;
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
    const char* settingName = run->settingFile + textLength(run->settingFile) - textLength(SETTING_FILE_NAME);
    if (!placeFile(run->settingFolder, settingName, FILE_SETTING, NO_GROUP, run->netPath, textLength(run->netPath),
                   nullptr))
        return failCannotWrite(run->settingFile, "");
    return STATUS_DONE;
}

} // namespace

int create(int argc, char** argv)
{
    CreateRun run = {};
    int status = readCreateOptions(argc, argv, &run.asked);
    if (status == STATUS_DONE)
        status = checkBeforeCreate(&run);
    if (status == STATUS_DONE)
        status = makeNetworkFolder(&run);
    if (status == STATUS_DONE)
        status = makeSettingFolder(&run);
    if (status == STATUS_DONE)
        status = placeNetworkFiles(&run);
    if (status != STATUS_DONE) {
        // Whatever the run made is taken back.
        undoPlacing();
        return status;
    }
    showLaidOut(run.netPath, run.settingFile, run.asked.showKey ? run.key : nullptr, run.keyLength);
    return STATUS_DONE;
}
