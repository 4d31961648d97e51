// SPDX-License-Identifier: MIT
// The layout tool morvalo-netsetup: what its parts share. The commands
// (create.cpp, desk.cpp, add.cpp, servers.cpp, check.cpp, chosen in
// netsetup.cpp from the command line that options.cpp reads) check
// everything a run needs before they touch the file system, then place
// each file through placing.cpp, which can take a failed run back; what
// the tool says is in messages.cpp, its usage and reports in usage.cpp;
// the folders and files it holds are the library's (os.h, through
// folders.cpp), what differs by platform beyond them in system_posix.cpp
// and system_windows.cpp, the random source in the library (system.h).
//
// Another user may be able to write the folders the tool works in, and
// swap a name for a link between a check and a write. So a run holds
// every folder it works in open from the moment it has checked it, and
// names each file and folder inside relative to the folder it holds: a
// check and what follows it concern the same folder, wherever a link
// put in its path meanwhile would point.
#ifndef TOOLS_NETSETUP_H
#define TOOLS_NETSETUP_H

#include "capacities.h"
#include "netfiles.h"
#include "os.h"

// Any path the tool composes holds TOOL_PATH_CAPACITY bytes (capacities.h).
enum {
    // One name inside a folder.
    NAME_CAPACITY = 256,
    // Letters and digits: a key is passed as one word on command lines.
    KEY_LENGTH = 32,
    // The most words after a command that are no options.
    OPERANDS_MAX = 3,
    // The most servers list and check report.
    LISTED_MAX = 256,
    // How deep remove goes into a server's folder, and how many names it
    // takes from a folder at a time.
    REMOVED_DEPTH_MAX = 16,
    REMOVED_BATCH = 16,
    // The most groups a user is in that the tool looks through.
    USER_GROUPS_MAX = 256,
};

static_assert((int)KEY_LENGTH <= (int)NETWORK_TEXT_MAX, "a fresh key is read back whole");
static_assert((int)SERVER_NAME_MAX + 8 < (int)NAME_CAPACITY, "a server's program and its new copy have names");

// Exit statuses of the tool.
enum { STATUS_DONE = 0, STATUS_FAILED = 1, STATUS_MISUSE = 2 };

// What the tool places. Each has permissions of its own, whatever the
// user's file mask: a network is its owner's alone unless it is laid out
// for a group, whose members then share its folders, key and reply file.
enum FileKind { FILE_KEY, FILE_REPLY, FILE_PROGRAM, FILE_SETTING };
// No group: the network is its owner's.
const long NO_GROUP = -1;
int fileMode(FileKind kind, long group);
int folderMode(long group);

// A folder name inside a held folder: one on a path the user gave, where
// a link is followed as given, or one the tool itself adds, where a link
// is refused.
enum FolderName { GIVEN_NAME, OWN_NAME };
// What a name in a folder is; a link is not followed.
enum { NAME_NONE, NAME_FILE, NAME_FOLDER, NAME_OTHER };

// --- the platform (system_posix.cpp, system_windows.cpp) ---

// ".exe" where programs carry it in their names, else "".
extern const char programSuffix[];
// Whether the lines the tool prints to start a program are for cmd.exe
// rather than a POSIX shell.
extern const int commandsForCmd;
// Whether the setting file "C:/NetworkSetting.txt" is one fixed file of
// the machine (Windows) rather than a name inside the working folder.
extern const int settingFileIsFixed;
int isPathSeparator(char c);
// The length of the part of path that names where it starts (the root
// folder, a drive, a share); 0 for a path from the working folder.
int pathRootLength(const char* path);

// The absolute path of an existing folder, links resolved where the
// system has them, with one trailing separator.
int fullFolderPath(const char* folder, char* result, int capacity);
// Whether path is a regular file this system can run.
int isProgramFile(const char* path);

// The number of the group named (by name, or by number), or NO_GROUP.
long findGroup(const char* name);
// The name of the group of that number, or its number where it has none.
void nameOfGroup(long group, char* name, int capacity);
// Whether this user is in the group.
int isGroupMember(long group);

// What a path is, as a request would meet it: a link is followed for all
// but isLink. mode, owner and group are -1 where the system keeps none.
struct PathFacts {
    int kind;
    int isLink;
    long links;
    int mode;
    long owner;
    long group;
    int readable;
    int writable;
    int executable;
};
void factsOf(const char* path, PathFacts* facts);

// --- held folders and the files in them (folders.cpp, over os.h) ---

// Paths the user gives: the programs to copy in, and quick looks at names
// before a run touches anything (the held folders below decide).
int nameExists(const char* path);       // anything there; a link is not followed
int isPlainFolder(const char* path);    // a folder, and no link to one
int isRegularFile(const char* path);    // a regular file, a link followed
int openForReading(const char* path);   // a link followed

// Holds the folder at path, links in the path followed as given.
FolderHandle holdFolder(const char* path);
// Holds the folder name inside folder, made when missing (with exactly
// the mode and the group folderMode gives for group); *made tells whether
// it was.
FolderHandle enterFolder(FolderHandle folder, const char* name, FolderName rule, long group, int* made);
// Whether the held folder is the one path names now.
int isFolderAt(FolderHandle folder, const char* path);
int nameKind(FolderHandle folder, const char* name);
// Whether name in folder is a folder or a link to one.
int leadsToFolder(FolderHandle folder, const char* name);
// Up to max names in the held folder ("." and ".." left out), in the
// order the system gives them; -1 when it cannot be read.
int listNames(FolderHandle folder, char names[][NAME_CAPACITY], int max);

// Gives the held folder the mode folderMode gives for group, and the
// group unless NO_GROUP. ACCESS_GIVEN, or why it could not.
enum AccessResult { ACCESS_GIVEN, ACCESS_NOT_OWNER, ACCESS_NOT_MEMBER, ACCESS_FAILED };
AccessResult setFolderAccess(FolderHandle folder, long group);
// Whether the held folder has that mode and group already.
int folderHasAccess(FolderHandle folder, long group);
// The group of a network laid out for one (group-writable and set-group-
// ID), or NO_GROUP.
long groupOfNetwork(FolderHandle folder);

// The mode and group of a name in a held folder ("." for the folder
// itself), noted so that a run can give them back; 0 where the system
// keeps none.
struct Access {
    int mode;
    long group;
};
int readAccess(FolderHandle folder, const char* name, Access* access);
int restoreAccess(FolderHandle folder, const char* name, const Access* access);

// Replaces name in folder whole through the fresh file freshName, which
// must not exist yet, never through a link, with the mode fileMode gives
// and the group from its first byte: content, or, when source is an open
// file (not -1), what is left to read in it. 1 when name was replaced.
int replaceFileIn(FolderHandle folder, const char* freshName, const char* name, FileKind kind, long group,
                  const char* content, int count, int source);
// Opens the regular file name in folder for reading, never through a link
// and without waiting; a descriptor, or -1.
int openFileIn(FolderHandle folder, const char* name);

// --- the key (freshkey.cpp) ---

// KEY_LENGTH letters and digits and a terminator; 0 without a random source.
int makeFreshKey(char* key, int capacity);

// --- placing files (placing.cpp) ---

// Holds the folder at path, making every missing folder along it and
// remembering which it made; FOLDER_NOT_HELD when the whole path is no folder
// afterwards.
FolderHandle makeFolders(const char* path);
// Holds the folder name inside folder, a name the tool adds (never a
// link), made when missing and then remembered.
FolderHandle makeOwnFolder(FolderHandle folder, const char* name, long group);
// Places count bytes of content (or, with sourcePath, that file's bytes)
// as name in folder: they are written to name + ".new", created afresh,
// then renamed over name, so no link at either name is ever written
// through and a server that is running keeps its own file.
int placeFile(FolderHandle folder, const char* name, FileKind kind, long group, const char* content, int count,
              const char* sourcePath);
// Gives the held folder the access folderMode gives for group, noting
// the access it had so that a run taken back gives it back.
AccessResult shareFolder(FolderHandle folder, long group);
// Takes the run back as far as it can: removes the files it placed where
// none were, gives what was there the mode and group it had, then removes
// the folders it made, the last made first. What was there before the
// run stays, replaced or not.
void undoPlacing();

// --- the commands (create.cpp, desk.cpp, add.cpp, servers.cpp, check.cpp) ---

// The file names of a network folder that the tool places or looks for.
const char keyFileName[] = KEY_FILE_NAME;
const char replyFileName[] = REPLY_FILE_NAME;
const char settingFileName[] = SETTING_FILE;

// What create does with the key of a network that has one.
enum KeyMode { KEY_REFUSE, KEY_NEW, KEY_KEEP };

// The options a command takes.
enum {
    TAKES_KEY_OPTIONS = 1, // --new-key, --keep-key, --show-key
    TAKES_GROUP = 2,       // --group GROUP, --no-group
    TAKES_REPLACE = 4,     // --replace
};

// What a command line asks: its options, and the words that are none
// (folders, names and programs) in their order.
struct CommandLine {
    const char* command = "";
    KeyMode keyMode = KEY_REFUSE;
    int showKey = 0;
    int replace = 0;
    const char* group = nullptr; // as given, or none
    int noGroup = 0;
    const char* operands[OPERANDS_MAX] = {};
    int operandCount = 0;
};

// Each command: its name, the options it takes, its operands (their
// count and names for the complaint) and what runs it.
struct Command {
    const char* name;
    int options;
    int operandCount;
    const char* operandNames;
    int operandsAreFolders; // an empty one is then refused
    int (*run)(const CommandLine& asked);
};

// Reads the words after the command: options anywhere before "--", which
// ends them. STATUS_DONE; STATUS_MISUSE with its message given when they
// ask nothing the command can do; or, for --help, the usage shown and -1.
enum { HELP_SHOWN = -1 };
int readCommandLine(const Command& command, int argc, char** argv, CommandLine* asked);

// The commands.
int create(const CommandLine& asked);
int desk(const CommandLine& asked);
int add(const CommandLine& asked);
int listServers(const CommandLine& asked);
int removeServer(const CommandLine& asked);
int checkWorkFolder(const CommandLine& asked);

// --- a working folder's setting file (desk.cpp) ---

// The setting file of a working folder, once its folder is held.
struct Desk {
    FolderHandle settingFolder = FOLDER_NOT_HELD;
    char settingFile[TOOL_PATH_CAPACITY] = {};
};
// The path of the setting file of work (the machine's one where it is
// fixed).
int settingFilePath(const char* work, char* path);
// Whether the setting file's folder in work is, where it is there, a
// folder of the working folder's own: a status.
int checkDeskFolder(const char* work);
// Makes the working folder and the setting file's folder where missing,
// and holds the latter; then writes the setting file naming netPath.
int makeDesk(const char* work, Desk* made);
int writeDesk(const Desk& made, const char* netPath);

// --- a network's folders and servers (network.cpp) ---

// path = a b c d, 0 when it does not fit TOOL_PATH_CAPACITY.
int joinPath(char* path, const char* a, const char* b, const char* c = "", const char* d = "");
// The server's executable in the network: NET NAME/NAME.exe.
int serverPath(char* path, const char* net, const char* name);
// A quick look before anything is touched: a server folder that is there
// must be a folder of the network itself, since a link there would carry
// the server somewhere else. The held folders decide in the end.
int serverFolderUsable(const char* net, const char* name);
// Whether text holds a byte that the setting file cannot carry in the
// network path: its line ends at a line feed, carriage returns are
// dropped and a Ctrl-Z ends its data.
int holdsLineBreak(const char* text);
// Whether net (as given) is a network: it has a key file.
int isNetwork(const char* net);
// What a request for the server name in the network net (with its
// trailing separator) would meet.
enum ServerState {
    SERVER_RUNS,
    SERVER_NAME_UNTYPABLE, // no request line can name it as one word
    SERVER_NAME_LONG,      // longer than a request's server name
    SERVER_NO_PROGRAM,     // no NAME/NAME.exe
    SERVER_NOT_FILE,       // NAME.exe is a folder or a device
    SERVER_NOT_RUNNABLE,   // not executable by this user
};
ServerState judgeServer(const char* net, const char* name);
// The server names in the held network folder (its folders, and links to
// folders, without hidden ones), sorted; how many, or -1.
int serverNames(FolderHandle netFolder, char names[][NAME_CAPACITY]);
// Makes the server folder NAME in the network folder held, and copies the
// program in as NAME.exe; net names the network folder in messages.
int placeServer(FolderHandle netFolder, const char* net, const char* name, const char* program, long group,
                int replace);

// --- what the tool says (usage.cpp: on the standard output) ---

const char toolName[] = "morvalo-netsetup";
// The usage, written through write (to the standard output, or to the
// standard error as a complaint).
void writeUsage(void (*write)(const char*));
void showUsage();
void showVersion();
// key is the access key to show (keyLength bytes), or null to say only
// where it is.
void showLaidOut(const char* netPath, const char* settingFile, const char* key, int keyLength);
// A layout create found and kept: the group's name.
void showKeptGroup(const char* group);
void showAdded(const char* name, const char* target);
void showRemoved(const char* name, const char* net);
// desk: the setting file, and how to start the browser in work with the
// network's key file keyFile.
void showDesk(const char* settingFile, const char* netPath, const char* keyFile, const char* work);
// list: a server, and whether it can run.
void showServer(const char* name, ServerState state);
// check: one line of what a request meets; ok or failing, the subject,
// and what is wrong or how to fix it.
enum { CHECK_OK = 0, CHECK_FAILS = 1, CHECK_NOTE = 2 };
void showChecked(int verdict, const char* a, const char* b = "", const char* c = "", const char* d = "",
                 const char* e = "", const char* f = "");
void showCheckedServer(const char* net, const char* name, ServerState state);
// "0640, owner 1000, group lan": a path's mode and who it is for.
void describeAccess(const PathFacts& facts, char* text, int capacity);

// --- what the tool says (messages.cpp: on the standard error) ---

// A command line the tool cannot take: a line on the standard error, a
// pointer to --help, and STATUS_MISUSE.
int misuseWithoutCommand(); // the usage itself instead
int misuseUnknownCommand(const char* command);
int misuseUnknownOption(const char* command, const char* option);
int misuseGroupMissing();
int misuseGroupAndNoGroup();
int misuseBothKeyModes();
int misuseOperands(const char* command, const char* operandNames);
int misuseEmptyFolderName(const char* command);

// A run that cannot be done: a line on the standard error, and
// STATUS_FAILED. Where a message takes a folder and a name, the folder is
// given with its trailing separator.
int failOwnFolderUnknown();
int failNotBesideTool(const char* program, const char* folder);
int failLineBreak();
int failUnknownGroup(const char* group);
int failPathTooLong();
int failNetworkPathLength();
int failKeyExists(const char* keyFile);
int failNoRandomSource();
int failForeignFolder(const char* folder, const char* name);
int failForeignSettingFolder(const char* folder, const char* name);
int failCannotMake(const char* path);
int failReplacedMeanwhile(const char* path);
int failCannotGiveToGroup(const char* path, const char* group, AccessResult why);
int failCannotShareServer(const char* net, const char* name);
int failCannotWrite(const char* folder, const char* name);
int failKeyToKeep(const char* netPath);
int failCopyInto(const char* program, const char* net);
int failCopyTo(const char* program, const char* target);
int failServerExists(const char* name);
int failNoNetwork(const char* net);
int failCannotEnter(const char* net);
int failServerName(const char* name);
int failServerNameLength();
int failNoFile(const char* path);
int failNotProgram(const char* path);
int failNoServer(const char* name, const char* net);
int failCannotRemove(const char* net, const char* name);

#endif
