// SPDX-License-Identifier: MIT
// What the layout tool needs of Windows beyond the library's layer
// (os.h): its paths, whether a file is a program, and no groups.
#include "netsetup.h"

#include "text.h"

#include <windows.h>

// Both flags choose wording in usage.cpp: settingFileIsFixed picks what writeUsage says of create,
// commandsForCmd picks cmd commands over shell ones in showDesk.
const char programSuffix[] = ".exe";
const int settingFileIsFixed = 1;
const int commandsForCmd = 1;

int isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

int pathRootLength(const char* path)
{
    // \\server\share\ : a share is where such a path starts.
    if (isPathSeparator(path[0]) && isPathSeparator(path[1])) {
        // For \\srv\pub\x the first round skips srv and its separator, the second pub and its own,
        // giving 10. A path that ends early stops at its NUL, so the result never passes the end.
        int at = 2;
        for (int part = 0; part < 2; part++) {
            while (path[at] != '\0' && !isPathSeparator(path[at]))
                at++;
            if (path[at] != '\0')
                at++;
        }
        return at;
    }
    // C:\x gives 3, while C:x, relative to the current folder of that drive, gives 2.
    if (path[0] != '\0' && path[1] == ':')
        return isPathSeparator(path[2]) ? 3 : 2;
    return isPathSeparator(path[0]) ? 1 : 0;
}

namespace {

// The attributes of whatever is at path; INVALID_FILE_ATTRIBUTES when
// nothing is.
DWORD attributesOf(const char* path)
{
    return GetFileAttributesA(path);
}

// Unlike isFolder, this does not rule out INVALID_FILE_ATTRIBUTES, which has every bit set; the
// caller must do so first.
int isLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int isFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

int fullFolderPath(const char* folder, char* result, int capacity)
{
    char full[TOOL_PATH_CAPACITY];
    DWORD length = GetFullPathNameA(folder, sizeof full, full, NULL);
    // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small. It
    // does not look whether the path exists, so the attributes are asked for as well.
    if (length == 0 || length >= sizeof full || !isFolder(attributesOf(full)))
        return 0;
    if (!textCopy(result, capacity, full))
        return 0;
    return isPathSeparator(result[length - 1]) ? 1 : textAppend(result, capacity, "\\");
}

int isProgramFile(const char* path)
{
    // Windows runs a file by its image, which starts with "MZ".
    if (!isRegularFile(path))
        return 0;
    int fd = openForReading(path);
    if (fd < 0)
        return 0;
    char head[2];
    long got = readFileBytes(fd, head, sizeof head);
    closeOpened(fd);
    // A file shorter than two bytes fails on got before head is looked at.
    return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

void nameOfGroup(long group, char* name, int capacity)
{
    textFromNumber(name, capacity, group);
}

int isGroupMember(long group)
{
    (void)group;
    return 0;
}

void factsOf(const char* path, PathFacts* facts)
{
    DWORD attributes = attributesOf(path);
    facts->isLink = attributes != INVALID_FILE_ATTRIBUTES && isLink(attributes);
    facts->kind = attributes == INVALID_FILE_ATTRIBUTES ? NAME_NONE
        : isFolder(attributes)                          ? NAME_FOLDER
        : (attributes & FILE_ATTRIBUTE_DEVICE) != 0     ? NAME_OTHER
                                                        : NAME_FILE;
    facts->links = 1;
    // A negative mode makes describeAccess give an empty text, so the owner and group of -1 are
    // not shown.
    facts->mode = -1;
    facts->owner = facts->group = -1;
    // Whether a file is readable is found by opening it, and it is closed again at once; a folder
    // counts as readable without a try.
    int fd = facts->kind == NAME_FILE ? openForReading(path) : -1;
    facts->readable = facts->kind == NAME_FOLDER || fd >= 0;
    if (fd >= 0)
        closeOpened(fd);
    facts->writable = facts->kind != NAME_NONE && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    facts->executable = facts->kind == NAME_FILE && isProgramFile(path);
}

long findGroup(const char* name)
{
    (void)name;
    return NO_GROUP;
}
