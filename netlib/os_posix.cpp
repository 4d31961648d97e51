// SPDX-License-Identifier: MIT
// The operating system on POSIX. Every file is opened close-on-exec, so no
// server the program starts later inherits it, without waiting (a FIFO
// put in a file's place must not hang the program) and never as the
// controlling terminal; openat, not open: the C library's open may mark
// the descriptor close-on-exec with a call of its own, where openat
// leaves it to the flag.
#include "os.h"

#include "text.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

const int projectFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// FOLDER_NOT_HELD passes through as -1, which the system refuses for a relative name, so a folder
// that failed to open does not turn into the working folder.
int folderOf(FolderHandle folder)
{
    return folder == NAMES_ARE_PATHS ? AT_FDCWD : (int)folder;
}

// Shared by the calls that go through noteFailure and written only when one fails: a success
// leaves the old reason standing, so it means something only right after a failure.
int failure = FAILED_OTHERWISE;

// Has to get the result straight from the system call, before anything else can change errno. It
// hands the result back unchanged, so callers can wrap the call in it. EACCES counts as
// FAILED_OTHERWISE; only EPERM becomes FAILED_NOT_PERMITTED.
int noteFailure(int result)
{
    if (result < 0)
        failure = errno == EEXIST ? FAILED_NAME_TAKEN
            : errno == ENOENT     ? FAILED_NAME_MISSING
            : errno == EPERM      ? FAILED_NOT_PERMITTED
                                  : FAILED_OTHERWISE;
    return result;
}

int kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return KIND_REGULAR;
    if (S_ISDIR(mode))
        return KIND_FOLDER;
    return S_ISLNK(mode) ? KIND_LINK : KIND_OTHER;
}

void fillFacts(const struct stat& info, FileFacts* facts)
{
    facts->kind = kindOf(info.st_mode);
    facts->links = (long)info.st_nlink;
    facts->owner = (long)info.st_uid;
    facts->group = (long)info.st_gid;
    // The file type bits go: 040700 becomes 0700. The set-ID bits stay, so a folder with 02700 is
    // not equal to the 0700 that isOwnPrivateFolder compares with.
    facts->mode = (int)(info.st_mode & 07777);
    facts->size = (long long)info.st_size;
    facts->modified = (long long)info.st_mtime;
    facts->device = (unsigned long long)info.st_dev;
    facts->identity = (unsigned long long)info.st_ino;
}

// The lock belongs to this opening of the file, not to the process: a second opening of the same
// file is kept out even here, and a forked child shares the lock until its copy of the descriptor
// is closed.
int lockDescriptor(int fd)
{
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LOCK_TAKEN;
    return errno == EWOULDBLOCK || errno == EINTR ? LOCK_BUSY : LOCK_UNSUPPORTED;
}

} // namespace

FolderHandle openFolder(const char* path)
{
    return retriedWhileInterrupted([&] { return openat(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | projectFlags); });
}

FolderHandle openFolderIn(FolderHandle folder, const char* name, int followLink)
{
    // O_NOFOLLOW guards the last part of the name alone; a link in an earlier part of a path is
    // still followed.
    int links = followLink ? 0 : O_NOFOLLOW;
    return retriedWhileInterrupted(
        [&] { return openat(folderOf(folder), name, O_RDONLY | O_DIRECTORY | links | projectFlags); });
}

void closeFolder(FolderHandle folder)
{
    // Both special values are negative, so closing a folder that is not held does nothing.
    if (folder >= 0)
        close((int)folder);
}

int openNameIn(FolderHandle folder, const char* name, int how)
{
    // The low two bits are the access and the next is the link flag: FILE_READ_WRITE |
    // FILE_FOLLOWS_LINK is 6, 6 & 3 gives 2 for O_RDWR, and 6 & 4 leaves O_NOFOLLOW out.
    int access = (how & 3) == FILE_READ_WRITE ? O_RDWR : (how & 3) == FILE_WRITE ? O_WRONLY : O_RDONLY;
    int links = how & FILE_FOLLOWS_LINK ? 0 : O_NOFOLLOW;
    return noteFailure(
        (int)retriedWhileInterrupted([&] { return openat(folderOf(folder), name, access | links | projectFlags); }));
}

int createFileIn(FolderHandle folder, const char* name, int mode)
{
    // The process's file mask may take bits from mode, which is why makeOwnFolderAndFile sets the
    // mode again afterwards.
    return noteFailure((int)retriedWhileInterrupted([&] {
        return openat(folderOf(folder), name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | projectFlags, (mode_t)mode);
    }));
}

int fileFailure()
{
    return failure;
}

int closeOpened(int fd)
{
    // Made once, even when a signal breaks it off: the descriptor may be gone by then and its
    // number in use for another file.
    return close(fd) == 0;
}

long readFileBytes(int fd, char* bytes, long count)
{
    return retriedWhileInterrupted([&] { return read(fd, bytes, (size_t)count); });
}

// Waits without a time limit. An error or hang-up on the descriptor also counts as ready, and the
// write that follows then reports it.
int waitUntilReady(int fd, short events)
{
    struct pollfd ready;
    ready.fd = fd;
    ready.events = events;
    ready.revents = 0;
    return retriedWhileInterrupted([&] { return poll(&ready, 1, -1); }) >= 0;
}

int writeAllBytes(int fd, const char* bytes, long count)
{
    while (count > 0) {
        long written = retriedWhileInterrupted([&] { return write(fd, bytes, (size_t)count); });
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(fd, POLLOUT))
            continue;
        // Nothing written counts as a failure too, since going round again might never end.
        if (written <= 0)
            return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

int rewindFile(int fd)
{
    return lseek(fd, 0, SEEK_SET) == 0;
}

int emptyFile(int fd)
{
    // The position stays where it was, so a write without rewindFile first would leave a gap of
    // zero bytes at the start.
    return ftruncate(fd, 0) == 0;
}

int factsOfFile(int fd, FileFacts* facts)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        return 0;
    fillFacts(info, facts);
    return 1;
}

int factsOfName(FolderHandle folder, const char* name, int followLink, FileFacts* facts)
{
    struct stat info;
    if (fstatat(folderOf(folder), name, &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        // The kind is set on every failure, but only ENOENT proves that nothing is there; after a
        // 0 the kind must not be relied on.
        facts->kind = KIND_MISSING;
        return errno == ENOENT;
    }
    fillFacts(info, facts);
    return 1;
}

int factsOfFolder(FolderHandle folder, FileFacts* facts)
{
    return factsOfFile((int)folder, facts);
}

long currentProcess()
{
    return (long)getpid();
}

long currentUser()
{
    return (long)geteuid();
}

int setFileGroup(int fd, long group)
{
    // A user of -1 leaves the owner as it is.
    return fchown(fd, (uid_t)-1, (gid_t)group) == 0;
}

int setFileMode(int fd, int mode)
{
    return fchmod(fd, (mode_t)mode) == 0;
}

int setFolderMode(FolderHandle folder, int mode)
{
    return setFileMode((int)folder, mode);
}

int setFolderGroup(FolderHandle folder, long group)
{
    return noteFailure(fchown((int)folder, (uid_t)-1, (gid_t)group)) == 0;
}

int makeFolderIn(FolderHandle folder, const char* name, int mode)
{
    return noteFailure(mkdirat(folderOf(folder), name, (mode_t)mode)) == 0;
}

int removeNameIn(FolderHandle folder, const char* name)
{
    // Without AT_REMOVEDIR a folder is refused, which is how removeEntry finds that it has to go
    // inside.
    return unlinkat(folderOf(folder), name, 0) == 0;
}

int removeFolderIn(FolderHandle folder, const char* name)
{
    return unlinkat(folderOf(folder), name, AT_REMOVEDIR) == 0;
}

int replaceName(FolderHandle folder, const char* fresh, const char* name)
{
    // The replacement is one step: whoever opens name meanwhile gets the old file or the new one,
    // never a missing name.
    return renameat(folderOf(folder), fresh, folderOf(folder), name) == 0;
}

int listFolder(FolderHandle folder, void (*visit)(const char* name, void* context), void* context)
{
    // Listing moves the folder's position, which reading starts from.
    if (lseek((int)folder, 0, SEEK_SET) != 0)
        return 0;
    return visitFolderNames((int)folder, visit, context);
}

int lockFile(int fd)
{
    return lockDescriptor(fd);
}

int lockFolder(FolderHandle folder)
{
    return lockDescriptor((int)folder);
}

// With 1, browserIsGone goes by the lock alone, and removeChannelFiles removes names while the
// handles are still open.
const int heldFilesCanBeRemoved = 1;
const char pathSeparator[] = "/";

// The runtime folder the system names for the user (its own, mode 0700),
// else $TMPDIR, else /tmp; in the temporary folders the user's folder's
// name tells the user, since others make theirs there too.
const char privateReplyPlacesTold[] = "XDG_RUNTIME_DIR, TMPDIR, /tmp";

// Callers count which up from 0 until PLACES_ENDED; PLACE_UNUSABLE only means that the next one is
// to be tried.
int privateReplyPlace(int which, char* base, int capacity, char* name, int nameCapacity)
{
    if (which > 2)
        return PLACES_ENDED;
    const char* chosen = nullptr;
    if (which == 0) {
        chosen = getenv("XDG_RUNTIME_DIR");
        return chosen && chosen[0] == '/' && textCopy(base, capacity, chosen) && textCopy(name, nameCapacity, "morvalo")
            ? PLACE_NAMED
            : PLACE_UNUSABLE;
    }
    chosen = which == 1 ? getenv("TMPDIR") : "/tmp";
    if (!chosen || chosen[0] != '/')
        return PLACE_UNUSABLE;
    // The root folder is no temporary folder.
    int onlySlashes = 1;
    // "/" and "//" keep this at 1 and are refused; "/tmp" drops it to 0 at the "t". For user 1000
    // the name becomes "morvalo-1000".
    for (const char* c = chosen; *c != '\0'; c++)
        onlySlashes = onlySlashes && *c == '/';
    char digits[24];
    textFromNumber(digits, sizeof digits, currentUser());
    return !onlySlashes && textCopy(base, capacity, chosen) && textCopy(name, nameCapacity, "morvalo-")
            && textAppend(name, nameCapacity, digits)
        ? PLACE_NAMED
        : PLACE_UNUSABLE;
}

void pauseAMillisecond()
{
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

// The entry must outlive the variable, and writing into it while it is set changes the live
// environment; nameChannel therefore removes the variable before it reuses its buffer. A text that
// does not fit gives 0 before putenv is reached.
int setVariable(const char* name, const char* value, char* entry, int entryCapacity)
{
    // putenv puts entry itself into the environment, and allocates
    // nothing.
    return textCopy(entry, entryCapacity, name) && textAppend(entry, entryCapacity, "=")
        && textAppend(entry, entryCapacity, value) && putenv(entry) == 0;
}

void removeVariable(const char* name)
{
    unsetenv(name);
}

int randomFromDevice(unsigned char* bytes, int count)
{
    int fd = openNameIn(NAMES_ARE_PATHS, "/dev/urandom", FILE_READ | FILE_FOLLOWS_LINK);
    if (fd < 0)
        return 0;
    int filled = 0;
    // A read may give less than asked: with 10 of 16 bytes filled, the next one asks for 6 at
    // offset 10. An end or failure before that leaves the bytes partly filled and the result 0.
    while (filled < count) {
        long got = readFileBytes(fd, (char*)bytes + filled, count - filled);
        if (got <= 0)
            break;
        filled += (int)got;
    }
    close(fd);
    return filled == count;
}
