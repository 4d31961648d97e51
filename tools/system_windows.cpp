// SPDX-License-Identifier: MIT
// The layout tool's file system on Windows. A held folder is a handle opened without delete sharing, which pins the folder
// in place: while the run holds it, nobody can rename it, remove it or put
// a link in its place, so a name joined to its path stays inside it.
#include "netsetup.h"

#include "filewrite.h"
#include "text.h"
#include "textfile.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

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
        int at = 2;
        for (int part = 0; part < 2; part++) {
            while (path[at] != '\0' && !isPathSeparator(path[at]))
                at++;
            if (path[at] != '\0')
                at++;
        }
        return at;
    }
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

int isLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int isFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folders a run holds: each one's handle and full path. A run holds
// the folders along the paths it is given only while it walks them, and
// keeps those it made and those it works in.
enum { HELD_MAX = 128 };
HANDLE heldHandles[HELD_MAX];
char heldPaths[HELD_MAX][TOOL_PATH_CAPACITY];
int heldInUse[HELD_MAX];

int joinHeld(char* path, int folder, const char* name)
{
    if (folder < 0 || folder >= HELD_MAX || !heldInUse[folder] || !textCopy(path, TOOL_PATH_CAPACITY, heldPaths[folder]))
        return 0;
    int length = textLength(path);
    return (length > 0 && isPathSeparator(path[length - 1]) ? 1 : textAppend(path, TOOL_PATH_CAPACITY, "\\"))
        && textAppend(path, TOOL_PATH_CAPACITY, name);
}

// Opens the folder at path and holds it; a link there is opened as itself
// (and refused) unless followLink.
int holdPath(const char* path, int followLink)
{
    int slot = 0;
    while (slot < HELD_MAX && heldInUse[slot])
        slot++;
    char full[TOOL_PATH_CAPACITY];
    DWORD length = GetFullPathNameA(path, sizeof full, full, NULL);
    if (slot == HELD_MAX || length == 0 || length >= sizeof full)
        return NO_FOLDER;
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileA(full, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                flags, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return NO_FOLDER;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) || !isFolder(info.dwFileAttributes)
        || (!followLink && isLink(info.dwFileAttributes)) || !textCopy(heldPaths[slot], TOOL_PATH_CAPACITY, full)) {
        CloseHandle(handle);
        return NO_FOLDER;
    }
    heldHandles[slot] = handle;
    heldInUse[slot] = 1;
    return slot;
}

} // namespace

int fullFolderPath(const char* folder, char* result, int capacity)
{
    char full[TOOL_PATH_CAPACITY];
    DWORD length = GetFullPathNameA(folder, sizeof full, full, NULL);
    if (length == 0 || length >= sizeof full || !isFolder(attributesOf(full)))
        return 0;
    if (!textCopy(result, capacity, full))
        return 0;
    return isPathSeparator(result[length - 1]) ? 1 : textAppend(result, capacity, "\\");
}

int nameExists(const char* path)
{
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

int isPlainFolder(const char* path)
{
    DWORD attributes = attributesOf(path);
    return isFolder(attributes) && !isLink(attributes);
}

int isRegularFile(const char* path)
{
    struct _stat64 info;
    return _stat64(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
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
    closeFile(fd);
    return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

int openForReading(const char* path)
{
    return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int holdFolder(const char* path)
{
    return holdPath(path, 1);
}

int enterFolder(int folder, const char* name, FolderName rule, long group, int* made)
{
    *made = 0;
    char path[TOOL_PATH_CAPACITY];
    if (group != NO_GROUP || !joinHeld(path, folder, name))
        return NO_FOLDER;
    // A folder that cannot be made here (a drive, a share, a folder of
    // the system's) may still be there: only holding it decides.
    *made = CreateDirectoryA(path, NULL) != 0;
    return holdPath(path, rule == GIVEN_NAME && !*made);
}

void releaseFolder(int folder)
{
    if (folder < 0 || folder >= HELD_MAX || !heldInUse[folder])
        return;
    CloseHandle(heldHandles[folder]);
    heldInUse[folder] = 0;
}

int isFolderAt(int folder, const char* path)
{
    if (folder < 0 || folder >= HELD_MAX || !heldInUse[folder])
        return 0;
    HANDLE named = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (named == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION held;
    BY_HANDLE_FILE_INFORMATION there;
    int same = GetFileInformationByHandle(heldHandles[folder], &held) && GetFileInformationByHandle(named, &there)
        && held.dwVolumeSerialNumber == there.dwVolumeSerialNumber && held.nFileIndexHigh == there.nFileIndexHigh
        && held.nFileIndexLow == there.nFileIndexLow;
    CloseHandle(named);
    return same;
}

int nameKind(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    if (!joinHeld(path, folder, name))
        return NAME_NONE;
    DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NAME_NONE;
    if (isLink(attributes) || (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return NAME_OTHER;
    return isFolder(attributes) ? NAME_FOLDER : NAME_FILE;
}

int leadsToFolder(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    return joinHeld(path, folder, name) && isFolder(attributesOf(path));
}

int holdFolderIn(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    return joinHeld(path, folder, name) ? holdPath(path, 0) : NO_FOLDER;
}

int listNames(int folder, char names[][NAME_CAPACITY], int max)
{
    char pattern[TOOL_PATH_CAPACITY];
    if (!joinHeld(pattern, folder, "*"))
        return -1;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    int count = 0;
    do {
        if (textEqual(entry.cFileName, ".") || textEqual(entry.cFileName, ".."))
            continue;
        if (textCopy(names[count], NAME_CAPACITY, entry.cFileName))
            count++;
    } while (count < max && FindNextFileA(search, &entry));
    FindClose(search);
    return count;
}

// Windows has no groups of this kind: a folder takes the access rules of
// the one it is in.
AccessResult setFolderAccess(int folder, long group)
{
    return folder != NO_FOLDER && group == NO_GROUP ? ACCESS_GIVEN : ACCESS_FAILED;
}

int folderHasAccess(int folder, long group)
{
    return folder != NO_FOLDER && group == NO_GROUP;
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

int readAccess(int folder, const char* name, Access* access)
{
    (void)folder;
    (void)name;
    (void)access;
    return 0;
}

int restoreAccess(int folder, const char* name, const Access* access)
{
    (void)folder;
    (void)name;
    (void)access;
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
    facts->mode = -1;
    facts->owner = facts->group = -1;
    int fd = facts->kind == NAME_FILE ? openForReading(path) : -1;
    facts->readable = facts->kind == NAME_FOLDER || fd >= 0;
    if (fd >= 0)
        closeFile(fd);
    facts->writable = facts->kind != NAME_NONE && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    facts->executable = facts->kind == NAME_FILE && isProgramFile(path);
}

long groupOfNetwork(int folder)
{
    (void)folder;
    return NO_GROUP;
}

long findGroup(const char* name)
{
    (void)name;
    return NO_GROUP;
}

int replaceFileIn(int folder, const char* freshName, const char* name, FileKind kind, long group,
                  const char* content, int count, int source)
{
    // The files take the folder's access rules; the read-only flag would
    // keep the key from being replaced later, so it is not set.
    (void)kind;
    char freshPath[TOOL_PATH_CAPACITY];
    char path[TOOL_PATH_CAPACITY];
    return group == NO_GROUP && joinHeld(freshPath, folder, freshName) && joinHeld(path, folder, name)
        && replaceThroughFreshFile(NAMES_ARE_PATHS, freshPath, path, FRESH_NO_MODE, FRESH_NO_GROUP, content, count,
                                   source)
        == FRESH_REPLACED;
}

int openFileIn(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    if (nameKind(folder, name) != NAME_FILE || !joinHeld(path, folder, name))
        return -1;
    return openForReading(path);
}

int removeName(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    return joinHeld(path, folder, name) && DeleteFileA(path) != 0;
}

int removeFolder(int folder, const char* name)
{
    char path[TOOL_PATH_CAPACITY];
    return joinHeld(path, folder, name) && RemoveDirectoryA(path) != 0;
}

int closeFile(int fd)
{
    return _close(fd) == 0;
}
