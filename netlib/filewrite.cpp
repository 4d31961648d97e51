// SPDX-License-Identifier: MIT
// Writing files.
#include "filewrite.h"

namespace {

// Gives the fresh file its group and its mode; it was made its owner's
// alone, so nobody else could open it meanwhile.
int setFreshAccess(int fd, int mode, long group)
{
    // The group first: changing it may clear the set-group-ID bit.
    return (group == FRESH_NO_GROUP || setFileGroup(fd, group)) && (mode == FRESH_NO_MODE || setFileMode(fd, mode));
}

} // namespace

int copyAllBytes(int source, int target)
{
    char block[16384];
    for (;;) {
        long got = readFileBytes(source, block, sizeof block);
        if (got == 0)
            return 1;
        if (got < 0 || !writeAllBytes(target, block, got))
            return 0;
    }
}

int replaceThroughFreshFile(FolderHandle folder, const char* freshName, const char* name, int mode, long group,
                            const char* bytes, long count, int source)
{
    int fd = createFileIn(folder, freshName, mode == FRESH_NO_MODE ? 0666 : 0600);
    if (fd < 0)
        return fileFailure() == FAILED_NAME_TAKEN ? FRESH_NAME_TAKEN : FRESH_NOT_MADE;
    int written = setFreshAccess(fd, mode, group)
        && (source >= 0 ? copyAllBytes(source, fd) : writeAllBytes(fd, bytes, count));
    if (!closeOpened(fd))
        written = 0;
    if (!written || !replaceName(folder, freshName, name)) {
        removeNameIn(folder, freshName);
        return FRESH_FAILED;
    }
    return FRESH_REPLACED;
}
