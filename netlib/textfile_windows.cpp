// SPDX-License-Identifier: MIT
// Opening, reading and emptying the network's files on Windows, in binary
// mode (a server is handed the three standard streams alone). A link is
// taken as the system opens it; a file that is one (a reparse point) is no
// sole regular file.
#include "textfile.h"
#include "textfile_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// How long a take waits for another's: so many pauses of a millisecond;
// and the byte every taker locks.
enum { HOLD_ATTEMPTS = 2000 };
const DWORD HOLD_BYTE_LOW = 0xFFFFFFFE;
const DWORD HOLD_BYTE_HIGH = 0x7FFFFFFF;

} // namespace

int openRegularFile(const char* path, int purpose, int followLinks)
{
    (void)followLinks;
    int mode = purpose == OPEN_TO_TAKE ? _O_RDWR : _O_RDONLY;
    int fd;
    do
        fd = _open(path, mode | _O_BINARY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG
        || (purpose == OPEN_TO_TAKE && !isSoleRegularFile(fd))) {
        _close(fd);
        return -1;
    }
    return fd;
}

long readFileBytes(int fd, char* bytes, long count)
{
    for (;;) {
        long got = (long)_read(fd, bytes, (unsigned)count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int holdForTake(int fd)
{
    // Every taker locks the same byte, far past any reply, so that the
    // lock keeps takers apart without keeping anyone from the data.
    HANDLE file = (HANDLE)_get_osfhandle(fd);
    for (int attempt = 0; attempt < HOLD_ATTEMPTS; attempt++) {
        OVERLAPPED at = {};
        at.Offset = HOLD_BYTE_LOW;
        at.OffsetHigh = HOLD_BYTE_HIGH;
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return 1;
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
            return 1; // a file system without locks
        Sleep(1);
    }
    return 0;
}

int holdsNothingToTake(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA found;
    return !GetFileAttributesExA(path, GetFileExInfoStandard, &found)
        || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        || (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0);
}

int rewindOpenFile(int fd)
{
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}

int emptyOpenFile(int fd)
{
    return _chsize(fd, 0) == 0;
}

void closeReadFile(int fd)
{
    // A lock is let go of before the close: the system frees those a
    // closed file leaves only when it gets round to it.
    HANDLE file = (HANDLE)_get_osfhandle(fd);
    OVERLAPPED at = {};
    at.Offset = HOLD_BYTE_LOW;
    at.OffsetHigh = HOLD_BYTE_HIGH;
    UnlockFileEx(file, 0, 1, 0, &at);
    _close(fd);
}

int isSoleRegularFile(int fd)
{
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE file = (HANDLE)_get_osfhandle(fd);
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info))
        return 0;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0
        && info.nNumberOfLinks == 1;
}
