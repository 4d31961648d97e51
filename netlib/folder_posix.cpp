// SPDX-License-Identifier: MIT
#include "folder_posix.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// An entry as the kernel lays it out for getdents64.
struct FolderEntry {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    // The name runs on past this one byte to its NUL, inside the entry's length.
    char name[1];
};

} // namespace

int visitFolderNames(int folderFd, void (*visit)(const char* name, void* context), void* context)
{
    // Aligned because the entries are read in place as FolderEntry.
    alignas(FolderEntry) char entries[4096];
    long got;
    while ((got = (long)syscall(SYS_getdents64, folderFd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < got;) {
            const FolderEntry* entry = (const FolderEntry*)(entries + at);
            visit(entry->name, context);
            at += entry->length;
        }
    }
    // A failed call leaves got at -1, so the result is 0 though earlier names may have been
    // visited.
    return got == 0;
}
