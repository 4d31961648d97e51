// SPDX-License-Identifier: MIT
// The calls only Linux has: the own path from the kernel's record of the
// start (AT_EXECFN) or /proc/self/exe, the open
// files from /proc/self/fd, close_range, getrandom, and folders read with
// getdents64.
#include "system.h"

#include "arguments.h"
#include "text.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// An entry as the kernel lays it out for getdents64.
struct FolderEntry {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// The kernel's flag for close_range that marks instead of closing.
const unsigned closeRangeMarksCloseOnExec = 1U << 2;

// One name of /proc/self/fd: a file of this process, marked unless it is
// a standard stream or the list itself (context).
void markListedFile(const char* name, void* context)
{
    long fd = textNumberAfter(name, "");
    if (fd <= 2 || fd == *(const int*)context)
        return;
    int flags = fcntl((int)fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
        fcntl((int)fd, F_SETFD, flags | FD_CLOEXEC);
}

// The path the program was started by (the kernel keeps it as AT_EXECFN),
// where it is already the path /proc/self/exe would tell: absolute, with
// no empty, "." or ".." part and no symbolic link on the way, naming a
// regular file. A look at each folder on the way costs a fraction of
// asking /proc, which is as dear as the rest of a server's start. The
// length, or 0 when /proc must be asked.
int startedAsOwnPath(char* path, int capacity)
{
    const char* started = (const char*)getauxval(AT_EXECFN);
    if (started == nullptr || started[0] != '/' || !textCopy(path, capacity, started))
        return 0;
    int length = textLength(path);
    for (int end = 1; end <= length; end++) {
        if (end < length && path[end] != '/')
            continue;
        int partStart = end - 1;
        while (path[partStart] != '/')
            partStart--;
        int partLength = end - partStart - 1;
        if (partLength == 0 || (partLength == 1 && path[partStart + 1] == '.')
            || (partLength == 2 && path[partStart + 1] == '.' && path[partStart + 2] == '.'))
            return 0;
        char kept = path[end];
        path[end] = '\0';
        struct stat info;
        int plain = lstat(path, &info) == 0 && !S_ISLNK(info.st_mode)
                    && (end < length ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
        path[end] = kept;
        if (!plain)
            return 0;
    }
    return length;
}

} // namespace

const int systemListsOpenFiles = 1;

int folderSizesAreCurrent(const char* folder)
{
    // The file systems that keep their files on this machine; any other
    // (NFS, SMB, FUSE file systems such as sshfs) may report a size its
    // client kept from an earlier look.
    static const unsigned long localKinds[] = {
        0xEF53,     // ext2, ext3, ext4
        0x01021994, // tmpfs
        0x58465342, // XFS
        0x9123683E, // Btrfs
        0x794C7630, // overlayfs
        0xF2F52010, // F2FS
        0x858458F6, // ramfs
    };
    struct statfs facts;
    if (statfs(folder, &facts) != 0)
        return 0;
    for (unsigned long kind : localKinds)
        if ((unsigned long)facts.f_type == kind)
            return 1;
    return 0;
}

void keepArgumentZero(const char*)
{
    // /proc/self/exe tells the own path, whatever argument 0 says.
}

int ownExecutablePath(char* path, int capacity)
{
    if (capacity <= 0)
        return 0;
    int known = startedAsOwnPath(path, capacity);
    if (known > 0)
        return known;
    long length = (long)readlink("/proc/self/exe", path, (size_t)capacity - 1);
    if (length < 0)
        length = 0;
    path[length] = '\0';
    return (int)length;
}

int systemRandomBytes(unsigned char* bytes, int count)
{
    int filled = 0;
    while (filled < count) {
        long got = retriedWhileInterrupted([&] { return getrandom(bytes + filled, (size_t)(count - filled), 0); });
        if (got < 0)
            // A kernel without the call still has the device.
            return errno == ENOSYS ? randomFromDevice(bytes, count) : 0;
        if (got == 0)
            return 0;
        filled += (int)got;
    }
    return 1;
}

int markFileRangeCloseOnExec()
{
#ifdef SYS_close_range
    return syscall(SYS_close_range, 3, ~0U, closeRangeMarksCloseOnExec) == 0;
#else
    return 0;
#endif
}

int markListedFilesCloseOnExec()
{
    int list = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list < 0)
        return 0;
    int listed = visitFolderNames(list, markListedFile, &list);
    close(list);
    return listed;
}

int visitFolderNames(int folderFd, void (*visit)(const char* name, void* context), void* context)
{
    alignas(FolderEntry) char entries[4096];
    long got;
    while ((got = (long)syscall(SYS_getdents64, folderFd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < got;) {
            const FolderEntry* entry = (const FolderEntry*)(entries + at);
            visit(entry->name, context);
            at += entry->length;
        }
    }
    return got == 0;
}
