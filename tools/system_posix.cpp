// SPDX-License-Identifier: MIT
// What the layout tool needs of a POSIX system beyond the library's
// layer (os.h): its paths, whether a user may run a file, and its groups.
#include "netsetup.h"

#include "text.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

const char programSuffix[] = "";
const int commandsForCmd = 0;
const int settingFileIsFixed = 0;

int isPathSeparator(char c)
{
    return c == '/';
}

int pathRootLength(const char* path)
{
    return path[0] == '/' ? 1 : 0;
}

int fullFolderPath(const char* folder, char* result, int capacity)
{
    char resolved[PATH_MAX];
    if (!realpath(folder, resolved) || !isPlainFolder(resolved))
        return 0;
    if (!textCopy(result, capacity, resolved))
        return 0;
    int length = textLength(result);
    return length > 0 && result[length - 1] == '/' ? 1 : textAppend(result, capacity, "/");
}

int isProgramFile(const char* path)
{
    return isRegularFile(path) && access(path, X_OK) == 0;
}

namespace {

// A line of the group file: name:password:number:members. The group it
// names, when it is the one asked for (by name, or, with no name, by
// number), else NO_GROUP; its name goes to foundName.
long groupOnLine(const char* line, const char* name, long number, char* foundName, int capacity)
{
    const char* at = line;
    while (*at != '\0' && *at != ':')
        at++;
    int nameLength = (int)(at - line);
    if (*at++ != ':')
        return NO_GROUP;
    while (*at != '\0' && *at != ':')
        at++; // the password
    if (*at++ != ':')
        return NO_GROUP;
    long onLine = textLeadingNumber(at, INT_MAX, &at);
    if (onLine < 0 || *at != ':')
        return NO_GROUP;
    int matches = name ? nameLength == textLength(name) && strncmp(line, name, (size_t)nameLength) == 0
                       : onLine == number;
    if (!matches)
        return NO_GROUP;
    foundName[0] = '\0';
    textAppendBytes(foundName, capacity, line, nameLength);
    return onLine;
}

// The group file is read as it stands, as a statically linked program
// must: the system's name services cannot be loaded into one.
long groupInFile(const char* name, long number, char* foundName, int capacity)
{
    int fd = openForReading("/etc/group");
    if (fd < 0)
        return NO_GROUP;
    char block[4096];
    // The start of each line: a name, a password and a number fit.
    char line[512];
    int kept = 0;
    long found = NO_GROUP;
    long got;
    while (found == NO_GROUP && (got = readFileBytes(fd, block, sizeof block)) > 0) {
        for (long i = 0; i < got && found == NO_GROUP; i++) {
            if (block[i] != '\n') {
                if (kept < (int)sizeof line - 1)
                    line[kept++] = block[i];
                continue;
            }
            line[kept] = '\0';
            found = groupOnLine(line, name, number, foundName, capacity);
            kept = 0;
        }
    }
    if (found == NO_GROUP && kept > 0) {
        line[kept] = '\0';
        found = groupOnLine(line, name, number, foundName, capacity);
    }
    closeOpened(fd);
    return found;
}

} // namespace

long findGroup(const char* name)
{
    if (name[0] == '\0')
        return NO_GROUP;
    char foundName[NAME_CAPACITY];
    long found = groupInFile(name, NO_GROUP, foundName, sizeof foundName);
    if (found != NO_GROUP)
        return found;
    // A number names the group of that number, as chown takes it.
    const char* end;
    long number = textLeadingNumber(name, INT_MAX, &end);
    return number >= 0 && *end == '\0' ? number : NO_GROUP;
}

void nameOfGroup(long group, char* name, int capacity)
{
    if (groupInFile(nullptr, group, name, capacity) == NO_GROUP)
        textFromNumber(name, capacity, group);
}

int isGroupMember(long group)
{
    if ((long)getegid() == group)
        return 1;
    gid_t groups[USER_GROUPS_MAX];
    int count = getgroups(USER_GROUPS_MAX, groups);
    for (int i = 0; i < count; i++)
        if ((long)groups[i] == group)
            return 1;
    return 0;
}

void factsOf(const char* path, PathFacts* facts)
{
    FileFacts found;
    facts->isLink = factsOfName(NAMES_ARE_PATHS, path, 0, &found) && found.kind == KIND_LINK;
    facts->kind = NAME_NONE;
    facts->links = 0;
    facts->mode = facts->owner = facts->group = -1;
    facts->readable = facts->writable = facts->executable = 0;
    if (!factsOfName(NAMES_ARE_PATHS, path, 1, &found) || found.kind == KIND_MISSING)
        return;
    facts->kind = found.kind == KIND_REGULAR ? NAME_FILE : found.kind == KIND_FOLDER ? NAME_FOLDER : NAME_OTHER;
    facts->links = found.links;
    facts->mode = found.mode;
    facts->owner = found.owner;
    facts->group = found.group;
    facts->readable = access(path, R_OK) == 0;
    facts->writable = access(path, W_OK) == 0;
    facts->executable = facts->kind == NAME_FILE && access(path, X_OK) == 0;
}
