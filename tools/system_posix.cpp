// SPDX-License-Identifier: MIT
// The layout tool's file system on POSIX. A held folder
// is a descriptor of it, and every name inside is opened, made, renamed
// or removed relative to that descriptor (openat and its kin).
#include "netsetup.h"

#include "filewrite.h"
#include "text.h"
#include "textfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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

int nameExists(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

int isPlainFolder(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int isRegularFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int isProgramFile(const char* path)
{
    return isRegularFile(path) && access(path, X_OK) == 0;
}

int openForReading(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int holdFolder(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? NO_FOLDER : fd;
}

int enterFolder(int folder, const char* name, FolderName rule, long group, int* made)
{
    // Made for its owner alone until it has its group and its mode, so
    // nobody else can put anything in it meanwhile.
    // A folder that cannot be made may still be there (a file system that
    // answers a refusal before it looks): only holding it decides.
    *made = mkdirat(folder, name, 0700) == 0;
    // A folder just made is entered as itself: a link in its place now
    // was put there by someone else.
    int noLink = rule == OWN_NAME || *made ? O_NOFOLLOW : 0;
    int held;
    do
        held = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | noLink);
    while (held < 0 && errno == EINTR);
    if (held < 0)
        return NO_FOLDER;
    if (*made && setFolderAccess(held, group) != ACCESS_GIVEN) {
        close(held);
        return NO_FOLDER;
    }
    return held;
}

void releaseFolder(int folder)
{
    if (folder != NO_FOLDER)
        close(folder);
}

int isFolderAt(int folder, const char* path)
{
    struct stat held;
    struct stat named;
    return fstat(folder, &held) == 0 && stat(path, &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

int nameKind(int folder, const char* name)
{
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return NAME_NONE;
    if (S_ISREG(info.st_mode))
        return NAME_FILE;
    return S_ISDIR(info.st_mode) ? NAME_FOLDER : NAME_OTHER;
}

int leadsToFolder(int folder, const char* name)
{
    struct stat info;
    return fstatat(folder, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

int holdFolderIn(int folder, const char* name)
{
    int held;
    do
        held = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    while (held < 0 && errno == EINTR);
    return held < 0 ? NO_FOLDER : held;
}

int listNames(int folder, char names[][NAME_CAPACITY], int max)
{
    // A descriptor of its own: the listing moves its position.
    int listed = holdFolderIn(folder, ".");
    DIR* dir = listed == NO_FOLDER ? nullptr : fdopendir(listed);
    if (!dir) {
        releaseFolder(listed);
        return -1;
    }
    int count = 0;
    while (count < max) {
        dirent* entry = readdir(dir);
        if (!entry)
            break;
        if (textEqual(entry->d_name, ".") || textEqual(entry->d_name, ".."))
            continue;
        if (textCopy(names[count], NAME_CAPACITY, entry->d_name))
            count++;
    }
    closedir(dir);
    return count;
}

AccessResult setFolderAccess(int folder, long group)
{
    struct stat info;
    if (fstat(folder, &info) != 0)
        return ACCESS_FAILED;
    // Only a folder's owner may change its mode or group.
    if (info.st_uid != geteuid() && geteuid() != 0)
        return ACCESS_NOT_OWNER;
    // The group first: changing it may clear the set-group-ID bit.
    if (group != NO_GROUP && (gid_t)group != info.st_gid && fchown(folder, (uid_t)-1, (gid_t)group) != 0)
        return errno == EPERM ? ACCESS_NOT_MEMBER : ACCESS_FAILED;
    return fchmod(folder, (mode_t)folderMode(group)) == 0 ? ACCESS_GIVEN : ACCESS_FAILED;
}

int folderHasAccess(int folder, long group)
{
    struct stat info;
    return fstat(folder, &info) == 0 && (int)(info.st_mode & 07777) == folderMode(group)
        && (group == NO_GROUP || (long)info.st_gid == group);
}

long groupOfNetwork(int folder)
{
    struct stat info;
    if (fstat(folder, &info) != 0 || (info.st_mode & S_ISGID) == 0 || (info.st_mode & S_IWGRP) == 0)
        return NO_GROUP;
    return (long)info.st_gid;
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
    if (*at++ != ':' || *at < '0' || *at > '9')
        return NO_GROUP;
    long onLine = 0;
    for (; *at >= '0' && *at <= '9' && onLine <= (long)INT_MAX; at++)
        onLine = onLine * 10 + (*at - '0');
    if (*at != ':' || onLine > (long)INT_MAX)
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
    closeFile(fd);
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
    long number = 0;
    for (const char* at = name; *at; at++) {
        if (*at < '0' || *at > '9' || number > (long)INT_MAX)
            return NO_GROUP;
        number = number * 10 + (*at - '0');
    }
    return number <= (long)INT_MAX ? number : NO_GROUP;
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

int readAccess(int folder, const char* name, Access* access)
{
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode))
        return 0;
    access->mode = (int)(info.st_mode & 07777);
    access->group = (long)info.st_gid;
    return 1;
}

int restoreAccess(int folder, const char* name, const Access* access)
{
    int fd;
    do
        fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;
    // The group first: changing it may clear the set-group-ID bit.
    int restored = fchown(fd, (uid_t)-1, (gid_t)access->group) == 0;
    restored = fchmod(fd, (mode_t)access->mode) == 0 && restored;
    close(fd);
    return restored;
}

void factsOf(const char* path, PathFacts* facts)
{
    struct stat info;
    facts->isLink = lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
    facts->kind = NAME_NONE;
    facts->links = 0;
    facts->mode = facts->owner = facts->group = -1;
    facts->readable = facts->writable = facts->executable = 0;
    if (stat(path, &info) != 0)
        return;
    facts->kind = S_ISREG(info.st_mode) ? NAME_FILE : S_ISDIR(info.st_mode) ? NAME_FOLDER : NAME_OTHER;
    facts->links = (long)info.st_nlink;
    facts->mode = (int)(info.st_mode & 07777);
    facts->owner = (long)info.st_uid;
    facts->group = (long)info.st_gid;
    facts->readable = access(path, R_OK) == 0;
    facts->writable = access(path, W_OK) == 0;
    facts->executable = facts->kind == NAME_FILE && access(path, X_OK) == 0;
}

int replaceFileIn(int folder, const char* freshName, const char* name, FileKind kind, long group,
                  const char* content, int count, int source)
{
    return replaceThroughFreshFile(folder, freshName, name, fileMode(kind, group), group, content, count, source)
        == FRESH_REPLACED;
}

int openFileIn(int folder, const char* name)
{
    int fd;
    do
        fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int removeName(int folder, const char* name)
{
    return unlinkat(folder, name, 0) == 0;
}

int removeFolder(int folder, const char* name)
{
    return unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

int closeFile(int fd)
{
    return close(fd) == 0;
}
