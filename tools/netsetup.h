// SPDX-License-Identifier: MIT
// The layout tool morvalo-netsetup: what its parts share. The commands
// (create.cpp, add.cpp, chosen in netsetup.cpp from the command line that
// options.cpp reads) check everything a run needs before they touch the
// file system, then place each file through placing.cpp, which can take a
// failed run back; what the tool says is in messages.cpp; the platform's
// file system sits behind system_posix.cpp and system_windows.cpp, the
// random source in the library (system.h).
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

// Any path the tool composes holds TOOL_PATH_CAPACITY bytes (capacities.h).
enum {
    // One name inside a folder.
    NAME_CAPACITY = 256,
    // Letters and digits: a key is passed as one word on command lines.
    KEY_LENGTH = 32,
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

// A folder held open for the rest of the run (a small number), or none.
enum { NO_FOLDER = -1 };
// A folder name inside a held folder: one on a path the user gave, where
// a link is followed as given, or one the tool itself adds, where a link
// is refused.
enum FolderName { GIVEN_NAME, OWN_NAME };
// What a name in a folder is; a link is not followed.
enum { NAME_NONE, NAME_FILE, NAME_FOLDER, NAME_OTHER };

// --- the platform (system_posix.cpp, system_windows.cpp) ---

// ".exe" where programs carry it in their names, else "".
extern const char programSuffix[];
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

// Paths the user gives: the programs to copy in, and quick looks at names
// before a run touches anything (the held folders below decide).
int nameExists(const char* path);       // anything there; a link is not followed
int isPlainFolder(const char* path);    // a folder, and no link to one
int isRegularFile(const char* path);    // a regular file, a link followed
int isProgramFile(const char* path);    // a regular file this system can run
int openForReading(const char* path);

// Holds the folder at path, links in the path followed as given.
int holdFolder(const char* path);
// Holds the folder name inside folder, made when missing (with exactly
// the mode and the group folderMode gives for group); *made tells whether
// it was.
int enterFolder(int folder, const char* name, FolderName rule, long group, int* made);
void releaseFolder(int folder);
// Whether the held folder is the one path names now.
int isFolderAt(int folder, const char* path);
int nameKind(int folder, const char* name);
// Gives the held folder the mode folderMode gives for group, and the
// group unless NO_GROUP.
int setFolderAccess(int folder, long group);
// The group of a network laid out for one (group-writable and set-group-
// ID), or NO_GROUP.
long groupOfNetwork(int folder);
// The number of the group named (by name, or by number), or NO_GROUP.
long findGroup(const char* name);

// Replaces name in folder whole through the fresh file freshName, which
// must not exist yet, never through a link, with the mode fileMode gives
// and the group from its first byte: content, or, when source is an open
// file (not -1), what is left to read in it. 1 when name was replaced.
int replaceFileIn(int folder, const char* freshName, const char* name, FileKind kind, long group,
                  const char* content, int count, int source);
// Opens the regular file name in folder for reading, never through a link
// and without waiting; a descriptor, or -1.
int openFileIn(int folder, const char* name);
int removeName(int folder, const char* name);   // a file or a link (never what it points at)
int removeFolder(int folder, const char* name); // 1 when an empty folder was removed
int closeFile(int fd);                  // 1 when what was written is kept

// --- the key (freshkey.cpp) ---

// KEY_LENGTH letters and digits and a terminator; 0 without a random source.
int makeFreshKey(char* key, int capacity);

// --- placing files (placing.cpp) ---

// Holds the folder at path, making every missing folder along it and
// remembering which it made; NO_FOLDER when the whole path is no folder
// afterwards.
int makeFolders(const char* path);
// Holds the folder name inside folder, a name the tool adds (never a
// link), made when missing and then remembered.
int makeOwnFolder(int folder, const char* name, long group);
// Places count bytes of content (or, with sourcePath, that file's bytes)
// as name in folder: they are written to name + ".new", created afresh,
// then renamed over name, so no link at either name is ever written
// through and a server that is running keeps its own file.
int placeFile(int folder, const char* name, FileKind kind, long group, const char* content, int count,
              const char* sourcePath);
// Takes the run back as far as it can: removes the files it placed where
// none were, then the folders it made, the last made first. What was
// there before the run stays, replaced or not.
void undoPlacing();

// --- the commands (create.cpp, add.cpp, options.cpp) ---

// The file names of a network folder that the tool places or looks for.
const char keyFileName[] = KEY_FILE_NAME;
const char replyFileName[] = REPLY_FILE_NAME;

// What create does with the key of a network that has one.
enum KeyMode { KEY_REFUSE, KEY_NEW, KEY_KEEP };

// What a create command line asks.
struct CreateOptions {
    KeyMode keyMode = KEY_REFUSE;
    int showKey = 0;
    const char* group = nullptr; // as given, or none
    const char* net = "";        // NETDIR as given
    const char* work = "";       // WORKDIR as given
};

// What an add command line asks.
struct AddOptions {
    int replace = 0;
    const char* net = "";     // NETDIR as given
    const char* name = "";    // the server's name
    const char* program = ""; // the program to copy in
};

// Each reads the words after the command; a status, STATUS_MISUSE with
// its message given when they ask nothing the command can do.
int readCreateOptions(int argc, char** argv, CreateOptions* asked);
int readAddOptions(int argc, char** argv, AddOptions* asked);

// Each runs the command on the words after it and gives the tool's status.
int create(int argc, char** argv);
int add(int argc, char** argv);

// --- a network's folders and servers (network.cpp) ---

// path = a b c d, 0 when it does not fit TOOL_PATH_CAPACITY.
int joinPath(char* path, const char* a, const char* b, const char* c = "", const char* d = "");
// The server's executable in the network: NET NAME/NAME.exe.
int serverPath(char* path, const char* net, const char* name);
// A quick look before anything is touched: a server folder that is there
// must be a folder of the network itself, since a link there would carry
// the server somewhere else. The held folders decide in the end.
int serverFolderUsable(const char* net, const char* name);
// Makes the server folder NAME in the network folder held, and copies the
// program in as NAME.exe; net names the network folder in messages.
int placeServer(int netFolder, const char* net, const char* name, const char* program, long group, int replace);

// --- what the tool says (messages.cpp) ---

// On the standard output.
void showUsage();
void showVersion();
// key is the access key to show (keyLength bytes), or null to say only
// where it is.
void showLaidOut(const char* netPath, const char* settingFile, const char* key, int keyLength);
void showAdded(const char* name, const char* target);

// A command line the tool cannot take: a line on the standard error, a
// pointer to --help, and STATUS_MISUSE.
int misuseWithoutCommand(); // the usage itself instead
int misuseUnknownCommand(const char* command);
int misuseUnknownOption(const char* command, const char* option);
int misuseGroupMissing();
int misuseBothKeyModes();
int misuseCreateOperands();
int misuseEmptyFolderName();
int misuseAddOperands();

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
int failCannotGiveToGroup(const char* path, const char* group);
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

#endif
