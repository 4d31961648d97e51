// SPDX-License-Identifier: MIT
// The folders the layout tool holds and the files in them, over the
// library's operating-system layer (os.h): every name is reached through
// the folder held, so a check and what follows it concern the same
// folder.
#include "netsetup.h"

#include "filewrite.h"
#include "text.h"

namespace {

// A folder the tool makes is its owner's alone until it has its group and
// its mode, so nobody else can put anything in it meanwhile.
const int FOLDER_WHILE_MADE = 0700;
// The user every file belongs to, as far as changing its mode goes.
const long SUPERUSER = 0;
// Mode bits a network laid out for a group has.
const int SET_GROUP_ID = 02000;
const int GROUP_WRITES = 020;

struct Listing {
    char (*names)[NAME_CAPACITY];
    int max;
    int count;
};

void noteListed(const char* name, void* context)
{
    Listing* listing = (Listing*)context;
    if (textEqual(name, ".") || textEqual(name, "..") || listing->count == listing->max)
        return;
    if (textCopy(listing->names[listing->count], NAME_CAPACITY, name))
        listing->count++;
}

} // namespace

int nameExists(const char* path)
{
    FileFacts facts;
    return factsOfName(NAMES_ARE_PATHS, path, 0, &facts) && facts.kind != KIND_MISSING;
}

int isPlainFolder(const char* path)
{
    FileFacts facts;
    return factsOfName(NAMES_ARE_PATHS, path, 0, &facts) && facts.kind == KIND_FOLDER;
}

int isRegularFile(const char* path)
{
    FileFacts facts;
    return factsOfName(NAMES_ARE_PATHS, path, 1, &facts) && facts.kind == KIND_REGULAR;
}

int openForReading(const char* path)
{
    return openNameIn(NAMES_ARE_PATHS, path, FILE_READ | FILE_FOLLOWS_LINK);
}

FolderHandle holdFolder(const char* path)
{
    return openFolderIn(NAMES_ARE_PATHS, path, 1);
}

FolderHandle enterFolder(FolderHandle folder, const char* name, FolderName rule, long group, int* made)
{
    // A folder that cannot be made may still be there (a file system that
    // answers a refusal before it looks, a drive, a share): only holding
    // it decides.
    *made = makeFolderIn(folder, name, FOLDER_WHILE_MADE);
    // A folder just made is entered as itself: a link in its place now
    // was put there by someone else.
    FolderHandle held = openFolderIn(folder, name, rule == GIVEN_NAME && !*made);
    if (held == FOLDER_NOT_HELD)
        return FOLDER_NOT_HELD;
    if (*made && setFolderAccess(held, group) != ACCESS_GIVEN) {
        closeFolder(held);
        return FOLDER_NOT_HELD;
    }
    return held;
}

int isFolderAt(FolderHandle folder, const char* path)
{
    FileFacts held;
    FileFacts named;
    return factsOfFolder(folder, &held) && factsOfName(NAMES_ARE_PATHS, path, 1, &named)
        && named.kind != KIND_MISSING && held.device == named.device && held.identity == named.identity;
}

int nameKind(FolderHandle folder, const char* name)
{
    FileFacts facts;
    if (!factsOfName(folder, name, 0, &facts) || facts.kind == KIND_MISSING)
        return NAME_NONE;
    if (facts.kind == KIND_REGULAR)
        return NAME_FILE;
    return facts.kind == KIND_FOLDER ? NAME_FOLDER : NAME_OTHER;
}

int leadsToFolder(FolderHandle folder, const char* name)
{
    FileFacts facts;
    return factsOfName(folder, name, 1, &facts) && facts.kind == KIND_FOLDER;
}

int listNames(FolderHandle folder, char names[][NAME_CAPACITY], int max)
{
    Listing listing = {names, max, 0};
    return listFolder(folder, noteListed, &listing) ? listing.count : -1;
}

AccessResult setFolderAccess(FolderHandle folder, long group)
{
    FileFacts facts;
    if (!factsOfFolder(folder, &facts))
        return ACCESS_FAILED;
    // Only a folder's owner may change its mode or group.
    long user = currentUser();
    if (facts.owner != user && user != SUPERUSER)
        return ACCESS_NOT_OWNER;
    // The group first: changing it may clear the set-group-ID bit.
    if (group != NO_GROUP && group != facts.group && !setFolderGroup(folder, group))
        return fileFailure() == FAILED_NOT_PERMITTED ? ACCESS_NOT_MEMBER : ACCESS_FAILED;
    return setFolderMode(folder, folderMode(group)) ? ACCESS_GIVEN : ACCESS_FAILED;
}

int folderHasAccess(FolderHandle folder, long group)
{
    // Where the system has no modes, a folder has its parent's access
    // rules, and no group.
    FileFacts facts;
    if (!factsOfFolder(folder, &facts))
        return 0;
    if (facts.mode == NO_MODE)
        return group == NO_GROUP;
    return facts.mode == folderMode(group) && (group == NO_GROUP || facts.group == group);
}

long groupOfNetwork(FolderHandle folder)
{
    FileFacts facts;
    if (!factsOfFolder(folder, &facts) || facts.mode == NO_MODE || (facts.mode & SET_GROUP_ID) == 0
        || (facts.mode & GROUP_WRITES) == 0)
        return NO_GROUP;
    return facts.group;
}

int readAccess(FolderHandle folder, const char* name, Access* access)
{
    FileFacts facts;
    if (!factsOfName(folder, name, 0, &facts) || facts.kind == KIND_MISSING || facts.kind == KIND_LINK
        || facts.mode == NO_MODE)
        return 0;
    access->mode = facts.mode;
    access->group = facts.group;
    return 1;
}

int restoreAccess(FolderHandle folder, const char* name, const Access* access)
{
    int fd = openNameIn(folder, name, FILE_READ);
    if (fd < 0)
        return 0;
    // The group first: changing it may clear the set-group-ID bit.
    int restored = setFileGroup(fd, access->group);
    restored = setFileMode(fd, access->mode) && restored;
    closeOpened(fd);
    return restored;
}

int replaceFileIn(FolderHandle folder, const char* freshName, const char* name, FileKind kind, long group,
                  const char* content, int count, int source)
{
    return replaceThroughFreshFile(folder, freshName, name, fileMode(kind, group), group, content, count, source)
        == FRESH_REPLACED;
}

int openFileIn(FolderHandle folder, const char* name)
{
    int fd = openNameIn(folder, name, FILE_READ);
    FileFacts facts;
    if (fd >= 0 && (!factsOfFile(fd, &facts) || facts.kind != KIND_REGULAR)) {
        closeOpened(fd);
        return -1;
    }
    return fd;
}

int fileMode(FileKind kind, long group)
{
    int shared = group != NO_GROUP;
    switch (kind) {
    case FILE_KEY:
        // The key is the group's shared secret, read by its members only.
        return shared ? 0640 : 0600;
    case FILE_REPLY:
        // A reply line often carries the key; members take and empty it.
        return shared ? 0660 : 0600;
    case FILE_PROGRAM:
        return 0755;
    case FILE_SETTING:
        return 0644;
    }
    return 0600;
}

int folderMode(long group)
{
    // Set-group-ID: what a member makes inside belongs to the group too.
    return group != NO_GROUP ? 02775 : 0755;
}
