// SPDX-License-Identifier: MIT
// The same calls on a POSIX system that has none of Linux's own: the own
// path found from argument 0 (a path, or a name searched for in PATH),
// every descriptor up to the limit marked one by one, the random device,
// and folders read through a directory stream.
#include "system.h"

#include "arguments.h"
#include "capacities.h"
#include "text.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Argument 0 as the program was started with it (programArguments).
const char* argumentZero = "";

int isRunnableFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// Where a name without a slash was found: the first folder of PATH that
// holds a runnable file of that name.
int searchPath(const char* name, char* found, int capacity)
{
    const char* folders = getenv("PATH");
    if (!folders)
        return 0;
    while (*folders) {
        int length = 0;
        while (folders[length] != '\0' && folders[length] != ':')
            length++;
        found[0] = '\0';
        // An empty entry is the working folder.
        int composed = length == 0 ? textCopy(found, capacity, "./")
                                   : textAppendBytes(found, capacity, folders, length) && textAppend(found, capacity, "/");
        if (composed && textAppend(found, capacity, name) && isRunnableFile(found))
            return 1;
        folders += length;
        if (*folders == ':')
            folders++;
    }
    return 0;
}

} // namespace

const int systemListsOpenFiles = 0;

void keepArgumentZero(const char* argument)
{
    argumentZero = argument ? argument : "";
}

int ownExecutablePath(char* path, int capacity)
{
    if (capacity <= 0)
        return 0;
    path[0] = '\0';
    char given[SYSTEM_PATH_CAPACITY];
    int named = 0;
    for (const char* at = argumentZero; *at; at++)
        if (*at == '/')
            named = 1;
    if (named ? !textCopy(given, sizeof given, argumentZero) : !searchPath(argumentZero, given, sizeof given))
        return 0;
    char resolved[PATH_MAX];
    if (!realpath(given, resolved) || !textCopy(path, capacity, resolved)) {
        path[0] = '\0';
        return 0;
    }
    return textLength(path);
}

int systemRandomBytes(unsigned char* bytes, int count)
{
    return randomFromDevice(bytes, count);
}

int markFileRangeCloseOnExec()
{
    return 0;
}

int markListedFilesCloseOnExec()
{
    return 0;
}

int visitFolderNames(int folderFd, void (*visit)(const char* name, void* context), void* context)
{
    // The stream takes a descriptor of its own, so that closing it leaves
    // the caller's open.
    int own = dup(folderFd);
    if (own < 0)
        return 0;
    DIR* folder = fdopendir(own);
    if (!folder) {
        close(own);
        return 0;
    }
    rewinddir(folder);
    for (;;) {
        // A visit may set errno: only readdir's own counts.
        errno = 0;
        struct dirent* entry = readdir(folder);
        if (!entry)
            break;
        visit(entry->d_name, context);
    }
    int whole = errno == 0;
    closedir(folder);
    return whole;
}

int folderSizesAreCurrent(const char*)
{
    // No portable way tells a local file system from a shared one: every
    // file is read to learn whether it is empty.
    return 0;
}
