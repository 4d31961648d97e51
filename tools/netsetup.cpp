// SPDX-License-Identifier: MIT
// morvalo-netsetup: lays out a network folder (create.cpp), and adds
// servers of one's own to it (add.cpp). The servers shipped with the
// system are taken from the folder this tool's executable is in.
#include "netsetup.h"

#include "arguments.h"
#include "console.h"
#include "text.h"

namespace {

int runCommand(int argc, char** argv)
{
    if (argc < 2)
        return misuseWithoutCommand();
    const char* command = argv[1];
    if (textEqual(command, "create"))
        return create(argc - 2, argv + 2);
    if (textEqual(command, "add"))
        return add(argc - 2, argv + 2);
    if (textEqual(command, "-h") || textEqual(command, "--help") || textEqual(command, "help")) {
        showUsage();
        return STATUS_DONE;
    }
    if (textEqual(command, "--version")) {
        showVersion();
        return STATUS_DONE;
    }
    return misuseUnknownCommand(command);
}

} // namespace

int main(int argc, char** argv)
{
    argc = programArguments(argc, argv);
    int status = runCommand(argc, argv);
    outFlush();
    return status;
}
