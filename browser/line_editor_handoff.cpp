// SPDX-License-Identifier: MIT
// The browser as it is started: with no line editor linked in, so that a
// start through a pipe or from a file costs what a plain program costs (a
// statically linked editor and its terminal database would add to every
// start). At a terminal it hands over at once, before it has printed or
// read a byte, to its twin that carries the editor: the program of the
// same name in the editors' folder beside the programs' own, which starts
// again from the same arguments. Without the twin it reads lines as typed,
// and so it does when the twin is this very program (a link to it, as a
// packager might make), which would otherwise start itself for ever.
#include "line_editor.h"

#include "arguments.h"
#include "capacities.h"
#include "console.h"
#include "stdstreams.h"
#include "text.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path of the twin: this program's folder, the editors' folder
// relative to it, and this program's own file name.
int composeTwinPath(char* path, int capacity)
{
    char own[SYSTEM_PATH_CAPACITY];
    int length = ownExecutablePath(own, sizeof own);
    if (length == 0 || length == (int)sizeof own - 1)
        return 0;
    int nameStart = length;
    while (nameStart > 0 && own[nameStart - 1] != '/')
        nameStart--;
    if (nameStart == 0)
        return 0;
    path[0] = '\0';
    return textAppendBytes(path, capacity, own, nameStart) && textAppend(path, capacity, EDITOR_TWIN_FOLDER "/")
        && textAppend(path, capacity, own + nameStart);
}

// Whether path names the file this program runs from.
int isThisProgram(const char* path)
{
    char ownPath[SYSTEM_PATH_CAPACITY];
    struct stat twin;
    struct stat own;
    return ownExecutablePath(ownPath, sizeof ownPath) > 0 && stat(path, &twin) == 0 && stat(ownPath, &own) == 0
        && twin.st_dev == own.st_dev && twin.st_ino == own.st_ino;
}

// Kept out of line: its buffers are no part of a start that is not at a
// terminal.
__attribute__((noinline)) void handOverToTwin(char** argv)
{
    char twin[SYSTEM_PATH_CAPACITY];
    if (!composeTwinPath(twin, sizeof twin) || isThisProgram(twin))
        return;
    outFlush();
    execv(twin, argv);
}

} // namespace

int setUpLineEditor(char** argv)
{
    if (standardStreamsAreTerminal())
        handOverToTwin(argv);
    return 0; // no twin here: lines are read as typed
}

int editLine(const char* prompt, char* line, int capacity)
{
    outText(prompt);
    return readInputLine(line, capacity);
}
