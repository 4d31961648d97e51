// SPDX-License-Identifier: MIT
// The operating system on Windows. Files are the C runtime's descriptors
// over the system's handles, read and written as raw bytes (a server is
// handed the three standard streams alone, and no handle is inherited). A
// held folder is a handle; a name in it is reached by the folder's path.
// Windows has no owners, modes or groups for the library to give (a file
// takes its folder's access rules), and locks no folder.
// rand_s: the system's random source, through the C runtime.
#define _CRT_RAND_S
#include "os.h"
#include "system.h"

#include "capacities.h"
#include "text.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

namespace {

// The byte every lock of a file takes, far past any reply, so that the
// lock keeps lockers apart without keeping anyone from the data.
const DWORD LOCK_BYTE_LOW = 0xFFFFFFFE;
const DWORD LOCK_BYTE_HIGH = 0x7FFFFFFF;
// Between 1601, where the system counts from, and 1970, in seconds; the
// system counts in units of 100 ns.
const long long SECONDS_BEFORE_1970 = 11644473600LL;
const long long UNITS_PER_SECOND = 10000000LL;

int failure = FAILED_OTHERWISE;

void noteFailure()
{
    DWORD error = GetLastError();
    failure = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FAILED_NAME_TAKEN
        : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FAILED_NAME_MISSING
                                                                          : FAILED_OTHERWISE;
}

// The length of head when text starts with it, else 0.
int headLength(const char* text, const char* head)
{
    int length = 0;
    for (; head[length] != '\0'; length++)
        if (text[length] != head[length])
            return 0;
    return length;
}

// The path of name in folder. The system tells a held folder's path
// after "\\?\", which would keep it from reading "." and ".." in the name
// joined to it: the path is taken without (a share's as \\server\share).
int pathOfName(FolderHandle folder, const char* name, char* path, int capacity)
{
    if (folder == NAMES_ARE_PATHS)
        return textCopy(path, capacity, name);
    char held[FILE_PATH_CAPACITY];
    DWORD length = GetFinalPathNameByHandleA((HANDLE)folder, held, sizeof held, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof held)
        return 0;
    int share = headLength(held, "\\\\?\\UNC\\");
    int plain = share > 0 ? share : headLength(held, "\\\\?\\");
    if (!textCopy(path, capacity, share > 0 ? "\\\\" : "") || !textAppend(path, capacity, held + plain))
        return 0;
    // A drive's root ends in a separator already.
    int joined = textLength(path);
    return (joined > 0 && path[joined - 1] == '\\' ? 1 : textAppend(path, capacity, "\\"))
        && textAppend(path, capacity, name);
}

HANDLE fileHandle(int fd)
{
    return (HANDLE)_get_osfhandle(fd);
}

// A descriptor for the handle, or -1 (the handle is then closed).
int descriptorOf(HANDLE file, int access)
{
    if (file == INVALID_HANDLE_VALUE) {
        noteFailure();
        return -1;
    }
    int fd = _open_osfhandle((intptr_t)file, access | _O_BINARY);
    if (fd < 0)
        CloseHandle(file);
    return fd;
}

long long secondsOf(FILETIME time)
{
    ULARGE_INTEGER units;
    units.LowPart = time.dwLowDateTime;
    units.HighPart = time.dwHighDateTime;
    return (long long)(units.QuadPart / UNITS_PER_SECOND) - SECONDS_BEFORE_1970;
}

int factsOfHandle(HANDLE file, FileFacts* facts)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info))
        return 0;
    DWORD attributes = info.dwFileAttributes;
    facts->kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? KIND_LINK
        : attributes & FILE_ATTRIBUTE_DIRECTORY             ? KIND_FOLDER
        : attributes & FILE_ATTRIBUTE_DEVICE                ? KIND_OTHER
                                                            : KIND_REGULAR;
    facts->links = (long)info.nNumberOfLinks;
    facts->owner = NO_OWNER;
    facts->group = NO_OWNER;
    facts->mode = NO_MODE;
    facts->size = (long long)info.nFileSizeHigh << 32 | info.nFileSizeLow;
    facts->modified = secondsOf(info.ftLastWriteTime);
    facts->device = info.dwVolumeSerialNumber;
    facts->identity = (unsigned long long)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    return 1;
}

const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

FolderHandle openFolder(const char* path)
{
    HANDLE folder = CreateFileA(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, shareAll, NULL, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, NULL);
    return folder == INVALID_HANDLE_VALUE ? (FolderHandle)FOLDER_NOT_HELD : (FolderHandle)folder;
}

FolderHandle openFolderIn(FolderHandle folder, const char* name, int followLink)
{
    char path[FILE_PATH_CAPACITY];
    if (!pathOfName(folder, name, path, sizeof path))
        return FOLDER_NOT_HELD;
    // Not shared for deleting: while it is held, nobody can rename or
    // remove the folder or put a link in its place.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE inner = CreateFileA(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               NULL, OPEN_EXISTING, flags, NULL);
    FileFacts facts;
    if (inner != INVALID_HANDLE_VALUE && factsOfHandle(inner, &facts) && facts.kind == KIND_FOLDER)
        return (FolderHandle)inner;
    if (inner != INVALID_HANDLE_VALUE)
        CloseHandle(inner);
    return FOLDER_NOT_HELD;
}

void closeFolder(FolderHandle folder)
{
    if (folder >= 0)
        CloseHandle((HANDLE)folder);
}

int openNameIn(FolderHandle folder, const char* name, int how)
{
    char path[FILE_PATH_CAPACITY];
    if (!pathOfName(folder, name, path, sizeof path))
        return -1;
    // By FILE_READ, FILE_WRITE, FILE_READ_WRITE.
    const DWORD systemAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    const int runtimeAccess[] = {_O_RDONLY, _O_WRONLY, _O_RDWR};
    int way = how & 3;
    // A link followed is opened as the C runtime opens a file; one not
    // followed as itself, and shared as a POSIX file is.
    int follows = how & FILE_FOLLOWS_LINK;
    HANDLE file = CreateFileA(path, systemAccess[way], follows ? FILE_SHARE_READ | FILE_SHARE_WRITE : shareAll, NULL,
                              OPEN_EXISTING, follows ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    return descriptorOf(file, runtimeAccess[way]);
}

int createFileIn(FolderHandle folder, const char* name, int mode)
{
    (void)mode;
    char path[FILE_PATH_CAPACITY];
    if (!pathOfName(folder, name, path, sizeof path))
        return -1;
    // Exclusive creation fails on any name that is there, a link included.
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    return descriptorOf(file, _O_RDWR);
}

int fileFailure()
{
    return failure;
}

int closeOpened(int fd)
{
    // A lock is let go of before the close: the system frees those a
    // closed file leaves only when it gets round to it.
    OVERLAPPED at = {};
    at.Offset = LOCK_BYTE_LOW;
    at.OffsetHigh = LOCK_BYTE_HIGH;
    UnlockFileEx(fileHandle(fd), 0, 1, 0, &at);
    return _close(fd) == 0;
}

long readFileBytes(int fd, char* bytes, long count)
{
    return (long)_read(fd, bytes, (unsigned)count);
}

int writeAllBytes(int fd, const char* bytes, long count)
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

int rewindFile(int fd)
{
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}

int emptyFile(int fd)
{
    return _chsize(fd, 0) == 0;
}

int factsOfFile(int fd, FileFacts* facts)
{
    return factsOfHandle(fileHandle(fd), facts);
}

int factsOfName(FolderHandle folder, const char* name, int followLink, FileFacts* facts)
{
    char path[FILE_PATH_CAPACITY];
    facts->kind = KIND_MISSING;
    if (!pathOfName(folder, name, path, sizeof path))
        return 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 1;
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE file = CreateFileA(path, 0, shareAll, NULL, OPEN_EXISTING, flags, NULL);
    int known = factsOfHandle(file, facts);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return known;
}

int factsOfFolder(FolderHandle folder, FileFacts* facts)
{
    return factsOfHandle((HANDLE)folder, facts);
}

long currentProcess()
{
    return (long)GetCurrentProcessId();
}

long currentUser()
{
    return NO_OWNER;
}

int setFileGroup(int, long)
{
    return 0;
}

int setFileMode(int, int)
{
    return 1;
}

int setFolderMode(FolderHandle, int)
{
    return 1;
}

int setFolderGroup(FolderHandle, long)
{
    failure = FAILED_OTHERWISE;
    return 0;
}

int makeFolderIn(FolderHandle folder, const char* name, int mode)
{
    (void)mode;
    char path[FILE_PATH_CAPACITY];
    if (!pathOfName(folder, name, path, sizeof path))
        return 0;
    if (CreateDirectoryA(path, NULL))
        return 1;
    noteFailure();
    return 0;
}

int removeNameIn(FolderHandle folder, const char* name)
{
    char path[FILE_PATH_CAPACITY];
    return pathOfName(folder, name, path, sizeof path) && DeleteFileA(path);
}

int removeFolderIn(FolderHandle folder, const char* name)
{
    char path[FILE_PATH_CAPACITY];
    return pathOfName(folder, name, path, sizeof path) && RemoveDirectoryA(path);
}

int replaceName(FolderHandle folder, const char* fresh, const char* name)
{
    char freshPath[FILE_PATH_CAPACITY];
    char path[FILE_PATH_CAPACITY];
    return pathOfName(folder, fresh, freshPath, sizeof freshPath) && pathOfName(folder, name, path, sizeof path)
        && MoveFileExA(freshPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int listFolder(FolderHandle folder, void (*visit)(const char* name, void* context), void* context)
{
    char pattern[FILE_PATH_CAPACITY];
    if (!pathOfName(folder, "*", pattern, sizeof pattern))
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    // A drive's root has no "." and "..", and may have no name at all.
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do
        visit(found.cFileName, context);
    while (FindNextFileA(search, &found));
    int whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return whole;
}

int lockFile(int fd)
{
    OVERLAPPED at = {};
    at.Offset = LOCK_BYTE_LOW;
    at.OffsetHigh = LOCK_BYTE_HIGH;
    if (LockFileEx(fileHandle(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return LOCK_TAKEN;
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LOCK_BUSY : LOCK_UNSUPPORTED;
}

int lockFolder(FolderHandle)
{
    return LOCK_UNSUPPORTED;
}

const int heldFilesCanBeRemoved = 0;
const char pathSeparator[] = "\\";

// The user's temporary folder, which is the user's own.
const char privateReplyPlacesTold[] = "the user's temporary folder";

int privateReplyPlace(int which, char* base, int capacity, char* name, int nameCapacity)
{
    if (which > 0)
        return PLACES_ENDED;
    int length = userTemporaryFolder(base, capacity);
    // Its trailing separator goes, unless it is a drive's root.
    if (length > 3 && base[length - 1] == '\\')
        base[length - 1] = '\0';
    return length > 0 && textCopy(name, nameCapacity, "morvalo") ? PLACE_NAMED : PLACE_UNUSABLE;
}

void pauseAMillisecond()
{
    Sleep(1);
}

int setVariable(const char* name, const char* value, char*, int)
{
    return SetEnvironmentVariableA(name, value) != 0;
}

void removeVariable(const char* name)
{
    SetEnvironmentVariableA(name, NULL);
}

int userTemporaryFolder(char* path, int capacity)
{
    DWORD length = GetTempPathA((DWORD)capacity, path);
    return length > 0 && length < (DWORD)capacity ? (int)length : 0;
}

int systemRandomBytes(unsigned char* bytes, int count)
{
    for (int i = 0; i < count; i++) {
        unsigned int value;
        if (rand_s(&value) != 0)
            return 0;
        bytes[i] = (unsigned char)value;
    }
    return 1;
}

int folderSizesAreCurrent(const char*)
{
    // A folder may be a share of another machine's: every file is read to
    // learn whether it is empty.
    return 0;
}
