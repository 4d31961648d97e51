// SPDX-License-Identifier: MIT
// The reply writer's platform part on POSIX.
#include "reply_platform.h"

#include "filewrite.h"
#include "netlib.h"
#include "text.h"
#include "textfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The mode the layout tool gives a network's reply file, which a missing
// one is made with: the owner's alone, or, in a network laid out for a
// group (its folder group-writable and set-group-ID), the group's too. A
// reply often carries the access key, so never the file mask's 0644.
int networkReplyMode(const char* replyPath)
{
    char folder[FILE_PATH_CAPACITY];
    if (!textFolderOf(folder, sizeof folder, replyPath))
        return 0600;
    struct stat info;
    int forGroup = stat(folder, &info) == 0 && (info.st_mode & S_ISGID) && (info.st_mode & S_IWGRP);
    return forGroup ? 0660 : 0600;
}

} // namespace

int replyFileState(const char* replyPath, int* mode)
{
    *mode = -1;
    // lstat looks at a link itself, and never opens a FIFO.
    struct stat info;
    if (lstat(replyPath, &info) != 0) {
        if (errno != ENOENT)
            return REPLY_FILE_REFUSED;
        *mode = networkReplyMode(replyPath);
        return REPLY_FILE_ABSENT;
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
        return REPLY_FILE_REFUSED;
    *mode = (int)(info.st_mode & 0666);
    return REPLY_FILE_REPLACEABLE;
}

int writeReplyInPlace(const char* path, const char* text, int length, int whose)
{
    // Only a regular file is opened at all: a device or a FIFO is not.
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return IN_PLACE_UNUSABLE;
    int fd;
    do
        fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return IN_PLACE_UNUSABLE;
    // What was opened is checked, not the name: it may have changed since.
    if (!isSoleRegularFile(fd) || (whose == OWN_FILE && (fstat(fd, &info) != 0 || info.st_uid != geteuid()))) {
        close(fd);
        return IN_PLACE_UNUSABLE;
    }
    int written = ftruncate(fd, 0) == 0 && writeAllBytes(fd, text, length);
    if (close(fd) != 0)
        written = 0;
    return written ? IN_PLACE_WRITTEN : IN_PLACE_FAILED;
}

void removeStaleReplyTemporaries()
{
    DIR* folder = opendir(networkPath);
    if (!folder)
        return;
    time_t limit = time(NULL) - STALE_SECONDS;
    while (struct dirent* entry = readdir(folder)) {
        struct stat info;
        // Only the name is removed, whatever it is (a link, never what it
        // points at); a folder is left alone.
        if (isReplyTemporaryName(entry->d_name) && fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(info.st_mode) && info.st_mtime < limit)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}
