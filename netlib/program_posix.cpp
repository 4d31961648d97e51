// SPDX-License-Identifier: MIT
// A program's own argument list on POSIX: the words arrive split already;
// argument 0 is replaced by the executable's full path, where the system
// tells it (system_linux.cpp, system_unix.cpp).
#include "arguments.h"

#include "capacities.h"
#include "system.h"
#include "text.h"

const LeadByteTest platformLeadByte = nullptr;

namespace {

// Argument 0: at most 254 characters of the executable's path.
char ownPath[NETWORK_TEXT_MAX + 1];

} // namespace

int programArgumentsButArgumentZero(int argc, char**& argv)
{
    keepArgumentZero(argc > 0 ? argv[0] : nullptr);
    return argc;
}

int programArguments(int argc, char**& argv)
{
    keepArgumentZero(argc > 0 ? argv[0] : nullptr);
    if (ownExecutablePath(ownPath, sizeof ownPath) == 0)
        textCopy(ownPath, sizeof ownPath, argc > 0 && argv[0] ? argv[0] : "");
    if (argc > 0)
        argv[0] = ownPath;
    return argc;
}
