// SPDX-License-Identifier: MIT
// Writing files on Windows. Names are paths: Windows holds no folder to
// name files relative to.
#include "filewrite.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>


int writeAllBytes(int fd, const char* bytes, long count)
{
    while (count > 0) {
        int written = _write(fd, bytes, (unsigned)count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

int replaceThroughFreshFile(int folder, const char* freshName, const char* name, int mode, long group,
                            const char* bytes, long count, int source)
{
    (void)mode; // the file takes the folder's access rules
    if (folder != NAMES_ARE_PATHS || group != FRESH_NO_GROUP)
        return FRESH_NOT_MADE;
    // Exclusive creation fails on any name that is there, a link included.
    // The read-only flag would keep the file from being replaced later, so
    // it is not set.
    int fd = _open(freshName, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return errno == EEXIST ? FRESH_NAME_TAKEN : FRESH_NOT_MADE;
    int written = source >= 0 ? copyAllBytes(source, fd) : writeAllBytes(fd, bytes, count);
    if (_close(fd) != 0)
        written = 0;
    if (!written || !MoveFileExA(freshName, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(freshName);
        return FRESH_FAILED;
    }
    return FRESH_REPLACED;
}
