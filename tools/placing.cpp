// SPDX-License-Identifier: MIT
// Placing the network's files, and taking a failed run back: every folder
// the run made and every file it placed where there was none is noted, so
// that a run that fails half-way leaves no trace of itself.
#include "netsetup.h"

#include "text.h"

namespace {

// A run places at most the key, the reply file, three servers and the
// setting file, and makes folders along the network's and the working
// folder's paths and for three servers.
enum { PLACED_MAX = 8, FOLDER_PATHS_MAX = 8, MADE_MAX = TOOL_PATH_CAPACITY / 2 };

char placedFiles[PLACED_MAX][TOOL_PATH_CAPACITY];
int placedCount = 0;

// A made folder is a leading part of one of the paths given to
// makeFolders: which path, and where the part ends.
char folderPaths[FOLDER_PATHS_MAX][TOOL_PATH_CAPACITY];
int folderPathCount = 0;
int madeInPath[MADE_MAX];
int madeEnd[MADE_MAX];
int madeCount = 0;

void noteMadeFolder(int pathIndex, int end)
{
    if (madeCount < MADE_MAX) {
        madeInPath[madeCount] = pathIndex;
        madeEnd[madeCount] = end;
        madeCount++;
    }
}

// Makes the folder that the first end bytes of path name, and notes it
// when it was made here.
int makeFolderPart(int pathIndex, int end)
{
    char* path = folderPaths[pathIndex];
    char cut = path[end];
    path[end] = '\0';
    int made = makeFolder(path);
    path[end] = cut;
    if (made == FOLDER_MADE)
        noteMadeFolder(pathIndex, end);
    return made;
}

// Copies source's bytes to the descriptor; 1 when all were copied.
int copyBytes(const char* sourcePath, int target)
{
    int source = openForReading(sourcePath);
    if (source < 0)
        return 0;
    char block[16384];
    int copied = 1;
    for (;;) {
        long got = readBytes(source, block, sizeof block);
        if (got == 0)
            break;
        if (got < 0 || !writeBytes(target, block, got)) {
            copied = 0;
            break;
        }
    }
    closeFile(source);
    return copied;
}

} // namespace

int makeFolders(const char* path)
{
    if (folderPathCount == FOLDER_PATHS_MAX)
        return 0;
    int pathIndex = folderPathCount;
    char* kept = folderPaths[pathIndex];
    if (!textCopy(kept, TOOL_PATH_CAPACITY, path))
        return 0;
    folderPathCount++;
    // The same folder with or without separators after it.
    int length = textLength(kept);
    while (length > 1 && isPathSeparator(kept[length - 1]))
        length--;
    // Every folder above the last: each that is missing is made. One that
    // cannot be made here (a drive or a share) may still exist; only the
    // whole path decides.
    for (int end = 1; end < length; end++)
        if (isPathSeparator(kept[end]) && !isPathSeparator(kept[end - 1]))
            makeFolderPart(pathIndex, end);
    return makeFolderPart(pathIndex, length) != FOLDER_FAILED;
}

int placeFile(const char* target, FileKind kind, const char* content, const char* sourcePath)
{
    char fresh[TOOL_PATH_CAPACITY];
    if (!textCopy(fresh, sizeof fresh, target) || !textAppend(fresh, sizeof fresh, ".new"))
        return 0;
    // A ".new" left by a run that broke off, or planted, is only a name:
    // removing it never touches what a link there points at.
    if (nameExists(fresh))
        removeName(fresh);
    int wasThere = nameExists(target);
    int fd = createNewFile(fresh, kind);
    if (fd < 0)
        return 0;
    int written = sourcePath ? copyBytes(sourcePath, fd) : writeBytes(fd, content, textLength(content));
    if (!closeFile(fd))
        written = 0;
    if (!written || !moveOver(fresh, target)) {
        removeName(fresh);
        return 0;
    }
    if (!wasThere && placedCount < PLACED_MAX
        && textCopy(placedFiles[placedCount], TOOL_PATH_CAPACITY, target))
        placedCount++;
    return 1;
}

void undoPlacing()
{
    while (placedCount > 0)
        removeName(placedFiles[--placedCount]);
    while (madeCount > 0) {
        madeCount--;
        char* path = folderPaths[madeInPath[madeCount]];
        int end = madeEnd[madeCount];
        char cut = path[end];
        path[end] = '\0';
        removeFolder(path);
        path[end] = cut;
    }
}
