// SPDX-License-Identifier: MIT
// morvalo-netsetup: lays out a network folder, and adds servers of one's
// own to it. The servers shipped with the system are taken from the
// folder this tool's executable is in.
//
// Every run checks all it can before it touches the file system: a run
// that is refused changes nothing, and one that fails half-way takes back
// the folders and files it made. Names are taken exactly as given.
#include "netsetup.h"

#include "arguments.h"
#include "console.h"
#include "netfiles.h"
#include "netlib.h"
#include "text.h"
#include "textfile.h"

#include <stdio.h>

namespace {

const char toolName[] = "morvalo-netsetup";

// Each shipped server: its name in a network and the program it is
// installed as beside this tool.
const char* const shippedNames[] = {"clocker", "argecho", "go"};
const char* const shippedPrograms[] = {"clocker", "argecho", "morvalo-go"};
const int shippedCount = 3;

const char settingFileName[] = SETTING_FILE;

// --- messages ---

void errorText(const char* text)
{
    fputs(text, stderr);
}

// "morvalo-netsetup: " and up to four pieces of text, one line.
void errorLine(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    errorText(toolName);
    errorText(": ");
    errorText(a);
    errorText(b);
    errorText(c);
    errorText(d);
    errorText("\n");
    fflush(stderr);
}

int fail(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    errorLine(a, b, c, d);
    return STATUS_FAILED;
}

int failAndUndo(const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    undoPlacing();
    return fail(a, b, c, d);
}

int misuse(const char* a, const char* b = "")
{
    errorLine(a, b);
    errorText("try '");
    errorText(toolName);
    errorText(" --help'\n");
    fflush(stderr);
    return STATUS_MISUSE;
}

void writeUsage(void (*write)(const char*))
{
    write("usage: morvalo-netsetup create [--new-key | --keep-key] [--show-key]\n"
          "                               [--group GROUP] NETDIR WORKDIR\n"
          "       morvalo-netsetup add [--replace] NETDIR NAME PROGRAM\n"
          "       morvalo-netsetup --help | --version\n"
          "\n"
          "create  lays out the network folder NETDIR (made if missing): a fresh\n"
          "        random access key in " KEY_FILE_NAME ", an empty reply file " REPLY_FILE_NAME ", and\n"
          "        the servers clocker, argecho and go as NAME/NAME.exe, taken from\n"
          "        the folder this tool is in.\n");
    if (settingFileIsFixed)
        write("        Then it writes " SETTING_FILE " naming NETDIR, and makes\n"
              "        WORKDIR if missing: start the programs of the network there.\n");
    else
        write("        Then it writes WORKDIR/" SETTING_FILE " naming NETDIR:\n"
              "        start the programs of the network in WORKDIR.\n");
    write("          --new-key   replace the key of an existing network\n"
          "          --keep-key  keep the key of an existing network (or make one)\n"
          "          --show-key  print the access key\n"
          "          --group GROUP  lay the network out for the members of GROUP\n"
          "add     copies PROGRAM (an executable file) into the network NETDIR as\n"
          "        the server NAME, that is NETDIR/NAME/NAME.exe.\n"
          "          --replace   replace a server of that name\n");
}

// --- names ---

int joinPath(char* path, const char* a, const char* b, const char* c = "", const char* d = "")
{
    return textCopy(path, TOOL_PATH_CAPACITY, a) && textAppend(path, TOOL_PATH_CAPACITY, b)
        && textAppend(path, TOOL_PATH_CAPACITY, c) && textAppend(path, TOOL_PATH_CAPACITY, d);
}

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

// The server's executable in the network: NET NAME/NAME.exe.
int serverPath(char* path, const char* net, const char* name)
{
    return composeServerPath(path, TOOL_PATH_CAPACITY, net, name);
}

// The program's name inside its server folder: NAME.exe.
int programName(char* file, const char* name)
{
    return textCopy(file, NAME_CAPACITY, name) && textAppend(file, NAME_CAPACITY, ".exe");
}

const char folderRefusal[] = " is no folder of the network's own (a link?)";

// A quick look before anything is touched: a server folder that is there
// must be a folder of the network itself, since a link there would carry
// the server somewhere else. The held folders decide in the end.
int serverFolderUsable(const char* net, const char* name)
{
    char folder[TOOL_PATH_CAPACITY];
    return joinPath(folder, net, name) && (!nameExists(folder) || isPlainFolder(folder));
}

// Makes the server folder NAME in the network folder held, and copies the
// program in as NAME.exe; net names the network folder in messages. The
// folder is never a link, whatever takes its name meanwhile: the copy
// goes into the folder that was checked.
int placeServer(int netFolder, const char* net, const char* name, const char* program, long group, int replace)
{
    char target[TOOL_PATH_CAPACITY];
    char file[NAME_CAPACITY];
    if (!serverPath(target, net, name) || !programName(file, name))
        return fail("cannot copy ", program, " into ", net);
    int serverFolder = makeOwnFolder(netFolder, name, group);
    if (serverFolder == NO_FOLDER)
        return fail(net, name, folderRefusal);
    // A folder that was there joins the group the network is laid out for.
    if (group != NO_GROUP && groupOfNetwork(serverFolder) != group && !setFolderAccess(serverFolder, group))
        return fail("cannot give ", net, name, " to the network's group");
    if (!replace && nameKind(serverFolder, file) != NAME_NONE)
        return fail("the server ", name, " exists: give --replace to replace it");
    if (!placeFile(serverFolder, file, FILE_PROGRAM, group, "", 0, program))
        return fail("cannot copy ", program, " to ", target);
    return STATUS_DONE;
}

// --- create ---

enum KeyMode { KEY_REFUSE, KEY_NEW, KEY_KEEP };

// One create run: what its command line asks, and what it has found and
// made so far.
KeyMode keyMode = KEY_REFUSE;
int showKey = 0;
const char* groupGiven = nullptr;
long networkGroup = NO_GROUP;
const char* netGiven = "";
const char* workGiven = "";
char shippedPaths[3][TOOL_PATH_CAPACITY];
int keepKey = 0;
char freshKey[KEY_LENGTH + 1];
// The key as the network's programs read it (its first line), to keep.
char keptKey[NETWORK_TEXT_CAPACITY];
int keptKeyLength = 0;
char netPath[TOOL_PATH_CAPACITY];       // absolute, with its trailing separator
char settingFile[TOOL_PATH_CAPACITY];
int netFolder = NO_FOLDER;
int settingFolder = NO_FOLDER;

const char lineBreakRefusal[] = "the network folder's path holds a line break or a Ctrl-Z,"
                                " which the setting file cannot carry";
const char settingFolderRefusal[] = " is no folder of the working folder's own (a link?)";

int readCreateOptions(int argc, char** argv)
{
    int at = 0;
    int newKey = 0;
    int keptKeyAsked = 0;
    for (; at < argc && argv[at][0] == '-'; at++) {
        if (textEqual(argv[at], "--new-key")) {
            newKey = 1;
            keyMode = KEY_NEW;
        } else if (textEqual(argv[at], "--keep-key")) {
            keptKeyAsked = 1;
            keyMode = KEY_KEEP;
        }
        else if (textEqual(argv[at], "--show-key"))
            showKey = 1;
        else if (textEqual(argv[at], "--group")) {
            if (++at == argc)
                return misuse("create: --group needs a group");
            groupGiven = argv[at];
        } else if (textEqual(argv[at], "--")) {
            at++;
            break;
        } else
            return misuse("create: unknown option ", argv[at]);
    }
    // A key cannot be both replaced and kept.
    if (newKey && keptKeyAsked)
        return misuse("create: give --new-key or --keep-key, not both");
    if (argc - at != 2)
        return misuse("create needs NETDIR and WORKDIR");
    netGiven = argv[at];
    workGiven = argv[at + 1];
    if (netGiven[0] == '\0' || workGiven[0] == '\0')
        return misuse("create: empty folder name");
    return STATUS_DONE;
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
int findShippedPrograms()
{
    char own[TOOL_PATH_CAPACITY];
    if (!findOwnFolder(own, sizeof own))
        return fail("cannot find the folder this tool is in");
    for (int i = 0; i < shippedCount; i++) {
        if (!joinPath(shippedPaths[i], own, shippedPrograms[i], programSuffix) || !isProgramFile(shippedPaths[i])) {
            int length = textLength(own);
            if (length > 1)
                own[length - 1] = '\0'; // named without its trailing separator
            return fail("the program ", shippedPrograms[i], " is not beside this tool in ", own);
        }
    }
    return STATUS_DONE;
}

// The key of the network in the folder held: the first line of a key file
// of the network itself, as the network's programs read it; 0 when there
// is none (no key file, a link, or nothing in it).
int readKeptKey(int folder)
{
    int fd = openFileIn(folder, KEY_FILE_NAME);
    if (fd < 0)
        return 0;
    keptKeyLength = readFirstLineOf(fd, keptKey, NETWORK_TEXT_MAX);
    closeFile(fd);
    return keptKeyLength > 0;
}

// Everything that can be checked before the file system is touched.
int checkBeforeCreate()
{
    if (holdsLineBreak(netGiven))
        return fail(lineBreakRefusal);
    int status = findShippedPrograms();
    if (status != STATUS_DONE)
        return status;
    if (groupGiven && (networkGroup = findGroup(groupGiven)) == NO_GROUP)
        return fail("no group ", groupGiven, " is known here");
    char keyFile[TOOL_PATH_CAPACITY];
    char netSlash[TOOL_PATH_CAPACITY];
    char settingFolderPath[TOOL_PATH_CAPACITY];
    if (!joinPath(keyFile, netGiven, "/" KEY_FILE_NAME) || !joinPath(netSlash, netGiven, "/")
        || !joinPath(settingFolderPath, workGiven, "/" SETTING_FOLDER))
        return fail("the network folder's path is too long");
    if (nameExists(keyFile) && keyMode == KEY_REFUSE)
        return fail(keyFile, " exists: give --new-key to replace that network's key or --keep-key to keep it");
    for (int i = 0; i < shippedCount; i++)
        if (!serverFolderUsable(netSlash, shippedNames[i]))
            return fail(netSlash, shippedNames[i], folderRefusal);
    if (!settingFileIsFixed && nameExists(settingFolderPath) && !isPlainFolder(settingFolderPath))
        return fail(settingFolderPath, settingFolderRefusal);
    int keyFolder = keyMode == KEY_KEEP ? holdFolder(netGiven) : NO_FOLDER;
    keepKey = keyFolder != NO_FOLDER && readKeptKey(keyFolder);
    releaseFolder(keyFolder);
    if (!keepKey && !makeFreshKey(freshKey, sizeof freshKey))
        return fail("cannot read the system's random source for a key");
    return STATUS_DONE;
}

// The network folder and the setting file's folder, made where missing
// and held; the network path is checked once it is known in full.
int makeCreateFolders()
{
    netFolder = makeFolders(netGiven);
    if (netFolder == NO_FOLDER || !fullFolderPath(netGiven, netPath, sizeof netPath))
        return failAndUndo("cannot make ", netGiven);
    // The path written into the setting file names the folder laid out.
    if (!isFolderAt(netFolder, netPath))
        return failAndUndo(netGiven, " was replaced while it was laid out");
    if (holdsLineBreak(netPath))
        return failAndUndo(lineBreakRefusal);
    if (textLength(netPath) > NETWORK_PATH_FITTING_MAX) {
        char limit[8];
        textFromNumber(limit, sizeof limit, NETWORK_PATH_FITTING_MAX);
        return failAndUndo("the network folder's path is longer than ", limit, " characters");
    }
    if (networkGroup != NO_GROUP && !setFolderAccess(netFolder, networkGroup))
        return failAndUndo("cannot give ", netGiven, " to the group ", groupGiven);
    char work[TOOL_PATH_CAPACITY];
    int workFolder = makeFolders(workGiven);
    if (workFolder == NO_FOLDER || !fullFolderPath(workGiven, work, sizeof work))
        return failAndUndo("cannot make ", workGiven);
    if (settingFileIsFixed) {
        // The setting file is one file of the machine, whatever the
        // working folder: WORKDIR is only where the programs are started.
        textCopy(settingFile, sizeof settingFile, settingFileName);
        settingFolder = holdFolder(SETTING_FOLDER "/");
        if (settingFolder == NO_FOLDER)
            return failAndUndo("cannot write ", settingFile);
        return STATUS_DONE;
    }
    // C: is the tool's own name in the working folder: a link there
    // would carry the setting file elsewhere.
    settingFolder = makeOwnFolder(workFolder, SETTING_FOLDER, NO_GROUP);
    if (settingFolder == NO_FOLDER)
        return failAndUndo(work, SETTING_FOLDER, settingFolderRefusal);
    if (!joinPath(settingFile, work, settingFileName))
        return failAndUndo("cannot write ", work, settingFileName);
    return STATUS_DONE;
}

// The key, the reply file, the servers and the setting file, each placed
// afresh; the setting file last, so that it names a network laid out. A
// kept key is placed afresh too, so that it has the key's permissions.
int placeNetworkFiles()
{
    if (keepKey && !readKeptKey(netFolder))
        return failAndUndo("cannot read the key to keep in ", netPath, KEY_FILE_NAME);
    const char* key = keepKey ? keptKey : freshKey;
    int keyLength = keepKey ? keptKeyLength : textLength(freshKey);
    if (!placeFile(netFolder, KEY_FILE_NAME, FILE_KEY, networkGroup, key, keyLength, nullptr))
        return failAndUndo("cannot write ", netPath, KEY_FILE_NAME);
    if (!placeFile(netFolder, REPLY_FILE_NAME, FILE_REPLY, networkGroup, "", 0, nullptr))
        return failAndUndo("cannot write ", netPath, REPLY_FILE_NAME);
    for (int i = 0; i < shippedCount; i++)
        if (placeServer(netFolder, netPath, shippedNames[i], shippedPaths[i], networkGroup, 1) != STATUS_DONE) {
            undoPlacing();
            return STATUS_FAILED;
        }
    const char* settingName = settingFile + textLength(settingFile) - textLength(SETTING_FILE_NAME);
    if (!placeFile(settingFolder, settingName, FILE_SETTING, NO_GROUP, netPath, textLength(netPath), nullptr))
        return failAndUndo("cannot write ", settingFile);
    return STATUS_DONE;
}

void showLaidOut()
{
    outText("network laid out in ");
    outText(netPath);
    outText("\nsetting file ");
    outText(settingFile);
    outText("\n");
    if (!showKey) {
        outText("access key in ");
        outText(netPath);
        outText(KEY_FILE_NAME "\n");
        return;
    }
    outText("access key: ");
    if (keepKey)
        outBytes(keptKey, keptKeyLength);
    else
        outText(freshKey);
    outText("\n");
}

int create(int argc, char** argv)
{
    int status = readCreateOptions(argc, argv);
    if (status == STATUS_DONE)
        status = checkBeforeCreate();
    if (status == STATUS_DONE)
        status = makeCreateFolders();
    if (status == STATUS_DONE)
        status = placeNetworkFiles();
    if (status == STATUS_DONE)
        showLaidOut();
    return status;
}

// --- add ---

// The name and the program of a server to add.
int checkServerToAdd(const char* name, const char* program)
{
    // A server name is one word of a request line and a plain name in the
    // network folder.
    int judged = judgeServerName(name, SERVER_NAME_ONE_WORD);
    if (judged == SERVER_NAME_REFUSED)
        return fail("'", name, "' cannot name a server: use one word without / or \\");
    if (judged == SERVER_NAME_TOO_LONG) {
        char limit[8];
        textFromNumber(limit, sizeof limit, SERVER_NAME_MAX);
        return fail("a server name has at most ", limit, " characters");
    }
    if (!isRegularFile(program))
        return fail(program, " is no file");
    if (!isProgramFile(program))
        return fail(program, " is not an executable program");
    return STATUS_DONE;
}

int add(int argc, char** argv)
{
    int replace = 0;
    int at = 0;
    for (; at < argc && argv[at][0] == '-'; at++) {
        if (textEqual(argv[at], "--replace"))
            replace = 1;
        else if (textEqual(argv[at], "--")) {
            at++;
            break;
        } else
            return misuse("add: unknown option ", argv[at]);
    }
    if (argc - at != 3)
        return misuse("add needs NETDIR, NAME and PROGRAM");
    const char* netAsGiven = argv[at];
    const char* name = argv[at + 1];
    const char* program = argv[at + 2];

    char keyFile[TOOL_PATH_CAPACITY];
    if (!joinPath(keyFile, netAsGiven, "/" KEY_FILE_NAME) || !isRegularFile(keyFile))
        return fail(netAsGiven, " is no network (it has no " KEY_FILE_NAME "); lay one out with 'morvalo-netsetup create'");
    int status = checkServerToAdd(name, program);
    if (status != STATUS_DONE)
        return status;
    char net[TOOL_PATH_CAPACITY];
    int heldNet = holdFolder(netAsGiven);
    if (heldNet == NO_FOLDER || !fullFolderPath(netAsGiven, net, sizeof net))
        return fail("cannot enter ", netAsGiven);
    if (!serverFolderUsable(net, name))
        return fail(net, name, folderRefusal);
    char target[TOOL_PATH_CAPACITY];
    if (!serverPath(target, net, name))
        return fail("cannot copy ", program, " to ", net);
    if (nameExists(target) && !replace)
        return fail("the server ", name, " exists: give --replace to replace it");

    // A server of a network laid out for a group is the group's too.
    if (placeServer(heldNet, net, name, program, groupOfNetwork(heldNet), replace) != STATUS_DONE) {
        undoPlacing();
        return STATUS_FAILED;
    }
    outText("server ");
    outText(name);
    outText(" added as ");
    outText(target);
    outText("\n");
    return STATUS_DONE;
}

void outUsage(const char* text)
{
    outText(text);
}

void errorUsage(const char* text)
{
    errorText(text);
}

int runCommand(int argc, char** argv)
{
    if (argc < 2) {
        writeUsage(errorUsage);
        return STATUS_MISUSE;
    }
    const char* command = argv[1];
    if (textEqual(command, "create"))
        return create(argc - 2, argv + 2);
    if (textEqual(command, "add"))
        return add(argc - 2, argv + 2);
    if (textEqual(command, "-h") || textEqual(command, "--help") || textEqual(command, "help")) {
        writeUsage(outUsage);
        return STATUS_DONE;
    }
    if (textEqual(command, "--version")) {
        outText(toolName);
        outText(" " NETWORK_VERSION "\n");
        return STATUS_DONE;
    }
    return misuse("unknown command ", command);
}

} // namespace

int main(int argc, char** argv)
{
    argc = programArguments(argc, argv);
    int status = runCommand(argc, argv);
    outFlush();
    return status;
}
