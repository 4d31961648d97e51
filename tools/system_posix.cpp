// SPDX-License-Identifier: MIT
// The layout tool's file system and random source on POSIX.
#include "netsetup.h"

#include "text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

const char programSuffix[] = "";
const int settingFileIsFixed = 0;

int isPathSeparator(char c)
{
    return c == '/';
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

int isPlainFile(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0 && S_ISREG(info.st_mode);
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

int makeFolder(const char* path)
{
    if (mkdir(path, 0777) == 0)
        return FOLDER_MADE;
    // A link to a folder is taken as the folder, as "mkdir -p" takes it.
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? FOLDER_EXISTED : FOLDER_FAILED;
}

int removeFolder(const char* path)
{
    return rmdir(path) == 0;
}

int removeName(const char* path)
{
    return unlink(path) == 0;
}

int createNewFile(const char* path, FileKind kind)
{
    mode_t mode = kind == FILE_PRIVATE ? 0600 : kind == FILE_PROGRAM ? 0755 : 0666;
    int fd;
    do
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    // A program must be runnable by everyone whatever the file mask says;
    // the key and plain files keep what the mask allows of theirs.
    if (fd >= 0 && kind == FILE_PROGRAM && fchmod(fd, mode) != 0) {
        close(fd);
        unlink(path);
        return -1;
    }
    return fd;
}

int openForReading(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

long readBytes(int fd, char* bytes, long count)
{
    for (;;) {
        long got = (long)read(fd, bytes, (size_t)count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int writeBytes(int fd, const char* bytes, long count)
{
    while (count > 0) {
        long written = (long)write(fd, bytes, (size_t)count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

int closeFile(int fd)
{
    return close(fd) == 0;
}

int moveOver(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

namespace {

int randomFromDevice(unsigned char* bytes, int count)
{
    int fd = openForReading("/dev/urandom");
    if (fd < 0)
        return 0;
    int filled = 0;
    while (filled < count) {
        long got = readBytes(fd, (char*)bytes + filled, count - filled);
        if (got <= 0)
            break;
        filled += (int)got;
    }
    close(fd);
    return filled == count;
}

} // namespace

int randomBytes(unsigned char* bytes, int count)
{
    int filled = 0;
    while (filled < count) {
        long got = (long)getrandom(bytes + filled, (size_t)(count - filled), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            // A kernel without the call still has the device.
            return errno == ENOSYS ? randomFromDevice(bytes, count) : 0;
        filled += (int)got;
    }
    return 1;
}
