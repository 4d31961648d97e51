// SPDX-License-Identifier: MIT
// What morvalo-netsetup says on the standard error, each text once: each
// refusal and failure as one line after the tool's name. What it says on
// the standard output is in usage.cpp, what check finds in check.cpp.
#include "netsetup.h"

#include "capacities.h"
#include "console.h"
#include "text.h"

#include <stdio.h>

namespace {

// Both endings start with a space because they are printed straight after a folder and a name,
// with nothing put in between.
const char folderRefusal[] = " is no folder of the network's own (a link?)";
const char settingFolderRefusal[] = " is no folder of the working folder's own (a link?)";

// Adds no line end of its own, so one line can be built from several calls.
void errorText(const char* text)
{
    fputs(text, stderr);
}

// "morvalo-netsetup: " and up to six pieces of text, one line.
void errorLine(const char* a, const char* b = "", const char* c = "", const char* d = "", const char* e = "",
               const char* f = "")
{
    // The pieces are printed with no space between them, so each caller puts the spaces and colons
    // into its own texts. A piece left out is "" and prints nothing; a null pointer must not get
    // here, since fputs needs a string.
    const char* const pieces[] = {toolName, ": ", a, b, c, d, e, f, "\n"};
    for (const char* piece : pieces)
        errorText(piece);
    // Sends the line out before the caller goes on, for instance to take back what a run has made.
    fflush(stderr);
}

// Returns the status as well as printing, so that a caller can report and leave in one return
// statement; create and desk undo their work when they see a status other than STATUS_DONE.
int fail(const char* a, const char* b = "", const char* c = "", const char* d = "", const char* e = "",
         const char* f = "")
{
    errorLine(a, b, c, d, e, f);
    return STATUS_FAILED;
}

// A limit of the tool's in characters.
int failOverLimit(const char* what, int limit)
{
    // Room for seven digits and the terminator, which bounds the limits that can be passed in.
    char number[8];
    textFromNumber(number, sizeof number, limit);
    return fail(what, number, " characters");
}

// For a wrong command line: the error line is followed by a second one pointing to --help, and the
// status differs from that of a failed run. An unknown option -x of create gives "create: unknown
// option -x" after the tool's name.
int misuse(const char* a, const char* b = "", const char* c = "")
{
    errorLine(a, b, c);
    errorText("try '");
    errorText(toolName);
    errorText(" --help'\n");
    fflush(stderr);
    return STATUS_MISUSE;
}

// Gives writeUsage a function to print through, so the usage text lands on the standard error
// here.
void errorUsage(const char* text)
{
    errorText(text);
}

} // namespace

// --- misuse ---

int misuseWithoutCommand()
{
    writeUsage(errorUsage);
    return STATUS_MISUSE;
}

int misuseUnknownCommand(const char* command)
{
    return misuse("unknown command ", command);
}

int misuseUnknownOption(const char* command, const char* option)
{
    return misuse(command, ": unknown option ", option);
}

int misuseGroupMissing()
{
    return misuse("create: --group needs a group");
}

int misuseGroupAndNoGroup()
{
    return misuse("create: give --group or --no-group, not both");
}

int misuseBothKeyModes()
{
    return misuse("create: give --new-key or --keep-key, not both");
}

// The operand names are ready wording, as in the command table: "create" with "NETDIR and WORKDIR"
// reads "create needs NETDIR and WORKDIR".
int misuseOperands(const char* command, const char* operandNames)
{
    return misuse(command, " needs ", operandNames);
}

// runCommand returns this before the command itself runs, so nothing has been touched yet.
int misuseEmptyFolderName(const char* command)
{
    return misuse(command, ": empty folder name");
}

// --- failures ---

int failOwnFolderUnknown()
{
    return fail("cannot find the folder this tool is in");
}

int failNotBesideTool(const char* program, const char* folder)
{
    return fail("the program ", program, " is not beside this tool in ", folder);
}

int failLineBreak()
{
    return fail("the network folder's path holds a line break or a Ctrl-Z,"
                " which the setting file cannot carry");
}

int failUnknownGroup(const char* group)
{
    return fail("no group ", group, " is known here");
}

int failPathTooLong()
{
    return fail("the network folder's path is too long");
}

// A path of exactly the limit passes; create and desk refuse only a longer one.
int failNetworkPathLength()
{
    return failOverLimit("the network folder's path is longer than ", NETWORK_PATH_FITTING_MAX);
}

int failKeyExists(const char* keyFile)
{
    return fail(keyFile, " exists: give --new-key to replace that network's key or --keep-key to keep it");
}

int failNoRandomSource()
{
    return fail("cannot read the system's random source for a key");
}

// The name follows the folder directly, so the folder must end in its separator: "net/" and "go"
// print as "net/go".
int failForeignFolder(const char* folder, const char* name)
{
    return fail(folder, name, folderRefusal);
}

// The name is "" when the folder argument is already the whole path, as checkDeskFolder passes it.
int failForeignSettingFolder(const char* folder, const char* name)
{
    return fail(folder, name, settingFolderRefusal);
}

int failCannotMake(const char* path)
{
    return fail("cannot make ", path);
}

int failReplacedMeanwhile(const char* path)
{
    return fail(path, " was replaced while it was laid out");
}

// A null group means the folder was to go back to its owner alone. Any reason other than the two
// tested is worded as a refusal by the file system, so call this only after a failed change.
int failCannotGiveToGroup(const char* path, const char* group, AccessResult why)
{
    const char* reason = why == ACCESS_NOT_OWNER ? ": the folder is another user's, and only its owner (or root) can"
                                                   " change it; ask them to run this, or lay the network out in a"
                                                   " folder of your own"
        : why == ACCESS_NOT_MEMBER ? ": you are not a member of that group; ask for a place in it (then log in"
                                     " again), or name a group you are in (see 'id -Gn')"
                                   : ": the file system refused the change; check that it keeps owners and groups";
    // Decided before the second text is built, because a null group cannot be printed as a piece.
    if (!group)
        return fail("cannot make ", path, " its owner's alone again", reason);
    return fail("cannot give ", path, " to the group ", group, reason);
}

int failCannotShareServer(const char* net, const char* name)
{
    return fail("cannot give ", net, name, " to the network's group");
}

// As writeDesk does, a caller with the full file path passes it as the folder and "" as the name.
int failCannotWrite(const char* folder, const char* name)
{
    return fail("cannot write ", folder, name);
}

// Create reads a kept key while checking and again through the held folder; this reports that the
// second reading found none.
int failKeyToKeep(const char* netPath)
{
    return fail("cannot read the key to keep in ", netPath, keyFileName);
}

int failCopyInto(const char* program, const char* net)
{
    return fail("cannot copy ", program, " into ", net);
}

int failCopyTo(const char* program, const char* target)
{
    return fail("cannot copy ", program, " to ", target);
}

int failServerExists(const char* name)
{
    return fail("the server ", name, " exists: give --replace to replace it");
}

// KEY_FILE_NAME is joined to the texts around it at compile time, so it has to stay a macro for a
// string literal.
int failNoNetwork(const char* net)
{
    return fail(net, " is no network (it has no " KEY_FILE_NAME "); lay one out with '", toolName, " create'");
}

int failCannotEnter(const char* net)
{
    return fail("cannot enter ", net);
}

int failServerName(const char* name)
{
    return fail("'", name, "' cannot name a server: use one word without / or \\");
}

int failServerNameLength()
{
    return failOverLimit("a server name has at most ", SERVER_NAME_MAX);
}

int failNoFile(const char* path)
{
    return fail(path, " is no file");
}

int failNotProgram(const char* path)
{
    return fail(path, " is not an executable program");
}

int failNoServer(const char* name, const char* net)
{
    return fail("no server ", name, " in ", net);
}

int failCannotRemove(const char* net, const char* name)
{
    return fail("cannot remove all of ", net, name);
}
