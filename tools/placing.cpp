// SPDX-License-Identifier: MIT
// Placing the network's files, and taking a failed run back: every folder
// the run made and every file it placed where there was none is noted
// with the folder it is in, and the mode and group of every folder and
// file that was there before the run changed them, so that a run that
// fails half-way leaves no trace of itself, nothing that was there before
// it is taken, and nothing is left open to a group it was not open to.
#include "netsetup.h"

#include "text.h"

namespace {

// A run places at most the key, the reply file, three servers and the
// setting file. Folders are made along the paths it is given and for the
// servers; a path of more new folders than a run notes is not made.
enum { PLACED_MAX = 8, MADE_MAX = 512 };

// Each placed file: the folder it is in, and its name.
FolderHandle placedIn[PLACED_MAX];
char placedNames[PLACED_MAX][NAME_CAPACITY];
int placedCount = 0;

// Each made folder: the folder it is in, its name, and the folder itself
// as held (FOLDER_NOT_HELD when it could not be held).
FolderHandle madeIn[MADE_MAX];
char madeNames[MADE_MAX][NAME_CAPACITY];
FolderHandle madeHeld[MADE_MAX];
int madeCount = 0;

// Each folder or file whose access the run changed: the folder held and
// the name in it ("." for the folder itself), and the access it had.
FolderHandle changedIn[PLACED_MAX + MADE_MAX];
char changedNames[PLACED_MAX + MADE_MAX][NAME_CAPACITY];
Access changedFrom[PLACED_MAX + MADE_MAX];
int changedCount = 0;

// Notes the access name in folder has, before the run changes it.
void noteAccess(FolderHandle folder, const char* name)
{
    if (changedCount == PLACED_MAX + MADE_MAX || !readAccess(folder, name, &changedFrom[changedCount]))
        return;
    changedIn[changedCount] = folder;
    textCopy(changedNames[changedCount], NAME_CAPACITY, name);
    changedCount++;
}

// Whether the run still needs the folder held: to take back a folder it
// made, or one made inside it.
int isRemembered(FolderHandle folder)
{
    for (int i = 0; i < madeCount; i++)
        if (madeIn[i] == folder || madeHeld[i] == folder)
            return 1;
    for (int i = 0; i < changedCount; i++)
        if (changedIn[i] == folder)
            return 1;
    for (int i = 0; i < placedCount; i++)
        if (placedIn[i] == folder)
            return 1;
    return 0;
}

// Enters the folder name inside folder, making it when missing, and notes
// a folder made.
FolderHandle enterAndNote(FolderHandle folder, const char* name, FolderName rule, long group)
{
    if (madeCount == MADE_MAX)
        return FOLDER_NOT_HELD;
    int made = 0;
    FolderHandle held = enterFolder(folder, name, rule, group, &made);
    if (made) {
        madeIn[madeCount] = folder;
        textCopy(madeNames[madeCount], NAME_CAPACITY, name);
        madeHeld[madeCount] = held;
        madeCount++;
    }
    return held;
}

} // namespace

FolderHandle makeFolders(const char* path)
{
    int rootLength = pathRootLength(path);
    char name[NAME_CAPACITY];
    name[0] = '\0';
    if (!textAppendBytes(name, sizeof name, path, rootLength))
        return FOLDER_NOT_HELD;
    FolderHandle current = holdFolder(rootLength > 0 ? name : ".");
    for (int at = rootLength; current != FOLDER_NOT_HELD;) {
        while (isPathSeparator(path[at]))
            at++;
        if (path[at] == '\0')
            break;
        int length = 0;
        while (path[at + length] != '\0' && !isPathSeparator(path[at + length]))
            length++;
        name[0] = '\0';
        if (!textAppendBytes(name, sizeof name, path + at, length))
            return FOLDER_NOT_HELD;
        at += length;
        FolderHandle next = enterAndNote(current, name, GIVEN_NAME, NO_GROUP);
        if (!isRemembered(current))
            closeFolder(current);
        current = next;
    }
    return current;
}

FolderHandle makeOwnFolder(FolderHandle folder, const char* name, long group)
{
    return enterAndNote(folder, name, OWN_NAME, group);
}

AccessResult shareFolder(FolderHandle folder, long group)
{
    if (folderHasAccess(folder, group))
        return ACCESS_GIVEN;
    noteAccess(folder, ".");
    return setFolderAccess(folder, group);
}

int placeFile(FolderHandle folder, const char* name, FileKind kind, long group, const char* content, int count,
              const char* sourcePath)
{
    char fresh[NAME_CAPACITY];
    if (!textCopy(fresh, sizeof fresh, name) || !textAppend(fresh, sizeof fresh, ".new"))
        return 0;
    // A ".new" left by a run that broke off, or planted, is only a name:
    // removing it never touches what a link there points at.
    if (nameKind(folder, fresh) != NAME_NONE)
        removeNameIn(folder, fresh);
    int wasThere = nameKind(folder, name) != NAME_NONE;
    if (wasThere)
        noteAccess(folder, name);
    int source = sourcePath ? openForReading(sourcePath) : -1;
    if (sourcePath && source < 0)
        return 0;
    int replaced = replaceFileIn(folder, fresh, name, kind, group, content, count, source);
    if (source >= 0)
        closeOpened(source);
    if (!replaced)
        return 0;
    if (!wasThere && placedCount < PLACED_MAX) {
        placedIn[placedCount] = folder;
        textCopy(placedNames[placedCount], NAME_CAPACITY, name);
        placedCount++;
    }
    return 1;
}

void undoPlacing()
{
    while (placedCount > 0) {
        placedCount--;
        removeNameIn(placedIn[placedCount], placedNames[placedCount]);
    }
    // The last changed first: a name changed twice gets back what it had
    // before the first change.
    while (changedCount > 0) {
        changedCount--;
        restoreAccess(changedIn[changedCount], changedNames[changedCount], &changedFrom[changedCount]);
    }
    // The last made first: each is empty once those made inside it are
    // gone. A folder is let go before it is removed (Windows removes no
    // folder that is held).
    while (madeCount > 0) {
        madeCount--;
        if (madeHeld[madeCount] != FOLDER_NOT_HELD)
            closeFolder(madeHeld[madeCount]);
        removeFolderIn(madeIn[madeCount], madeNames[madeCount]);
    }
}
