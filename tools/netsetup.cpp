// SPDX-License-Identifier: MIT
// morvalo-netsetup: lays out a network folder (create.cpp) and working
// folders for it (desk.cpp), adds servers of one's own to it (add.cpp),
// lists and removes them (servers.cpp), and checks what a request from a
// working folder would meet (check.cpp). The servers shipped with the
// system are taken from the folder this tool's executable is in.
#include "netsetup.h"

#include "arguments.h"
#include "console.h"
#include "text.h"

namespace {

const Command commands[] = {
    {"create", TAKES_KEY_OPTIONS | TAKES_GROUP, 2, "NETDIR and WORKDIR", 1, create},
    {"desk", 0, 2, "NETDIR and WORKDIR", 1, desk},
    {"add", TAKES_REPLACE, 3, "NETDIR, NAME and PROGRAM", 0, add},
    {"list", 0, 1, "NETDIR", 1, listServers},
    {"remove", 0, 2, "NETDIR and NAME", 0, removeServer},
    {"check", 0, 1, "WORKDIR", 1, checkWorkFolder},
};

int runCommand(const Command& command, int argc, char** argv)
{
    CommandLine asked;
    int status = readCommandLine(command, argc, argv, &asked);
    if (status == HELP_SHOWN)
        return STATUS_DONE;
    if (status != STATUS_DONE)
        return status;
    for (int i = 0; command.operandsAreFolders && i < asked.operandCount; i++)
        if (asked.operands[i][0] == '\0')
            return misuseEmptyFolderName(command.name);
    return command.run(asked);
}

int runToolLine(int argc, char** argv)
{
    if (argc < 2)
        return misuseWithoutCommand();
    const char* word = argv[1];
    for (const Command& command : commands)
        if (textEqual(word, command.name))
            return runCommand(command, argc - 2, argv + 2);
    if (textEqual(word, "-h") || textEqual(word, "--help") || textEqual(word, "help")) {
        showUsage();
        return STATUS_DONE;
    }
    if (textEqual(word, "--version")) {
        showVersion();
        return STATUS_DONE;
    }
    return misuseUnknownCommand(word);
}

} // namespace

int main(int argc, char** argv)
{
    argc = programArguments(argc, argv);
    int status = runToolLine(argc, argv);
    outFlush();
    return status;
}
