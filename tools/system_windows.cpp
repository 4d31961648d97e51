// SPDX-License-Identifier: MIT
// The layout tool's file system and random source on Windows.
#include "netsetup.h"

#include "text.h"

#include <windows.h>
#include <bcrypt.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

const char programSuffix[] = ".exe";
const int settingFileIsFixed = 1;

int isPathSeparator(char c)
{
    return c == '/' || c == '\\';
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

int isPlainFile(const char* path)
{
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !isFolder(attributes) && !isLink(attributes)
        && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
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
    long got = readBytes(fd, head, sizeof head);
    closeFile(fd);
    return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

int makeFolder(const char* path)
{
    if (CreateDirectoryA(path, NULL))
        return FOLDER_MADE;
    return isFolder(attributesOf(path)) ? FOLDER_EXISTED : FOLDER_FAILED;
}

int removeFolder(const char* path)
{
    return RemoveDirectoryA(path) != 0;
}

int removeName(const char* path)
{
    return DeleteFileA(path) != 0;
}

int createNewFile(const char* path, FileKind kind)
{
    // Exclusive creation fails on any name that is there, a link
    // included, so nothing is ever written through one. The file takes
    // the folder's access rules; the read-only flag would keep the key
    // from being replaced later, so it is not set.
    (void)kind;
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int openForReading(const char* path)
{
    return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long readBytes(int fd, char* bytes, long count)
{
    return _read(fd, bytes, (unsigned)count);
}

int writeBytes(int fd, const char* bytes, long count)
{
    while (count > 0) {
        int written = _write(fd, bytes, (unsigned)count);
        if (written <= 0)
            return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

int closeFile(int fd)
{
    return _close(fd) == 0;
}

int moveOver(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int randomBytes(unsigned char* bytes, int count)
{
    return BCryptGenRandom(NULL, bytes, (ULONG)count, BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}
