// SPDX-License-Identifier: MIT
// Everything morvalo-netsetup says, each text once: what it was asked for
// on the standard output, and on the standard error each refusal and
// failure as one line after the tool's name.
#include "netsetup.h"

#include "capacities.h"
#include "console.h"
#include "text.h"

#include <stdio.h>

namespace {

const char toolName[] = "morvalo-netsetup";

const char folderRefusal[] = " is no folder of the network's own (a link?)";
const char settingFolderRefusal[] = " is no folder of the working folder's own (a link?)";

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

// A limit of the tool's in characters.
int failOverLimit(const char* what, int limit)
{
    char number[8];
    textFromNumber(number, sizeof number, limit);
    return fail(what, number, " characters");
}

int misuse(const char* a, const char* b = "", const char* c = "")
{
    errorLine(a, b, c);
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

void outUsage(const char* text)
{
    outText(text);
}

void errorUsage(const char* text)
{
    errorText(text);
}

} // namespace

// --- on the standard output ---

void showUsage()
{
    writeUsage(outUsage);
}

void showVersion()
{
    outText(toolName);
    outText(" " NETWORK_VERSION "\n");
}

void showLaidOut(const char* netPath, const char* settingFile, const char* key, int keyLength)
{
    outText("network laid out in ");
    outText(netPath);
    outText("\nsetting file ");
    outText(settingFile);
    outText("\n");
    if (!key) {
        outText("access key in ");
        outText(netPath);
        outText(keyFileName);
        outText("\n");
        return;
    }
    outText("access key: ");
    outBytes(key, keyLength);
    outText("\n");
}

void showAdded(const char* name, const char* target)
{
    outText("server ");
    outText(name);
    outText(" added as ");
    outText(target);
    outText("\n");
}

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

int misuseBothKeyModes()
{
    return misuse("create: give --new-key or --keep-key, not both");
}

int misuseCreateOperands()
{
    return misuse("create needs NETDIR and WORKDIR");
}

int misuseEmptyFolderName()
{
    return misuse("create: empty folder name");
}

int misuseAddOperands()
{
    return misuse("add needs NETDIR, NAME and PROGRAM");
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

int failForeignFolder(const char* folder, const char* name)
{
    return fail(folder, name, folderRefusal);
}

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

int failCannotGiveToGroup(const char* path, const char* group)
{
    return fail("cannot give ", path, " to the group ", group);
}

int failCannotShareServer(const char* net, const char* name)
{
    return fail("cannot give ", net, name, " to the network's group");
}

int failCannotWrite(const char* folder, const char* name)
{
    return fail("cannot write ", folder, name);
}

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
