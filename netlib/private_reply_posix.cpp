// SPDX-License-Identifier: MIT
// The private reply file on POSIX. The folder is the user's own, mode
// 0700, and is opened once and then used through its descriptor, so
// nothing another user does to the names around it can redirect the
// file; one of that name that is anything else (another user's, open to
// others, a link) is not used. Making it costs an open of the folder (a
// mkdir the first time), one read of its names, the file's creation and
// its place among the cleanups the end runs; after each server one look at the file (lstat),
// and the open, read and close that take a reply only when there is one.
#include "private_reply.h"

#include "capacities.h"
#include "reply.h"
#include "startup.h"
#include "system.h"
#include "text.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char fileHead[] = "reply-";
const char runtimeFolderName[] = "/morvalo";
const char temporaryFolderHead[] = "/morvalo-";

// The file's path, and the environment's entry "MORVALO_REPLY_FILE=PATH":
// putenv puts this very text into the environment, so it stays here for
// the whole run.
char ownPath[FILE_PATH_CAPACITY];
char variableEntry[32 + FILE_PATH_CAPACITY]; // room for the name and "="

// Set once the file exists, cleared when it is removed; a signal handler
// reads it. The owner is this process: a child that has not yet replaced
// itself (vfork) runs the same handler and must leave the file alone.
volatile sig_atomic_t fileMade;
pid_t owner;
// Whether the file was tried for: it is tried once.
int tried;

int openFolder(const char* folder)
{
    return open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The private folder, made when missing: its descriptor, or -1 when the
// name is taken by anything but a folder of this user's with mode 0700.
int openOwnFolder(const char* folder)
{
    int made = 0;
    int fd = openFolder(folder);
    if (fd < 0 && errno == ENOENT) {
        made = mkdir(folder, 0700) == 0;
        if (!made && errno != EEXIST)
            return -1;
        fd = openFolder(folder);
    }
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
        // A folder just made may have lost bits to the file-creation mask;
        // one that was there before is taken only as it should be.
        if (made && (info.st_mode & 07777) != 0700 && fchmod(fd, 0700) == 0)
            return fd;
        if ((info.st_mode & 07777) == 0700)
            return fd;
    }
    close(fd);
    return -1;
}

// The files of browsers that are gone: each "reply-PID" whose process no
// longer exists (a browser killed outright could not remove its own).
struct Sweep {
    int folder;
    long ownNumber;
};

void removeIfGone(const char* name, void* context)
{
    const Sweep* sweep = (const Sweep*)context;
    long number = textNumberAfter(name, fileHead);
    if (number <= 0 || number == sweep->ownNumber)
        return;
    if (kill((pid_t)number, 0) != 0 && errno == ESRCH)
        unlinkat(sweep->folder, name, 0);
}

// Makes the file afresh, readable and writable by its user alone. One of
// the same name is what a gone process of the same number left.
int makeOwnFile(int folder, const char* name)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        int fd = openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return 1;
        }
        if (errno != EEXIST || unlinkat(folder, name, 0) != 0)
            return 0;
    }
    return 0;
}

// The file in the folder at folderPath: 1 when made, ownPath then holds
// its whole path.
int makeFileIn(const char* folderPath, long processNumber)
{
    char name[sizeof fileHead + 24];
    char digits[24];
    textFromNumber(digits, sizeof digits, processNumber);
    if (!textCopy(name, sizeof name, fileHead) || !textAppend(name, sizeof name, digits))
        return 0;
    if (!textCopy(ownPath, FILE_PATH_CAPACITY, folderPath) || !textAppend(ownPath, FILE_PATH_CAPACITY, "/")
        || !textAppend(ownPath, FILE_PATH_CAPACITY, name))
        return 0;
    int folder = openOwnFolder(folderPath);
    if (folder < 0)
        return 0;
    Sweep sweep = {folder, processNumber};
    visitFolderNames(folder, removeIfGone, &sweep);
    int made = makeOwnFile(folder, name);
    close(folder);
    return made;
}

// The user's runtime folder's "morvalo" (per user, per machine, emptied
// at log-out), when the system names one.
int composeRuntimeFolder(char* folder, int capacity)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' && textCopy(folder, capacity, runtime)
        && textAppend(folder, capacity, runtimeFolderName);
}

// "morvalo-UID" in the temporary folder: many users share it.
int composeTemporaryFolder(char* folder, int capacity)
{
    const char* temporary = getenv("TMPDIR");
    if (!temporary || temporary[0] != '/')
        temporary = "/tmp";
    char digits[24];
    textFromNumber(digits, sizeof digits, (long)geteuid());
    return textCopy(folder, capacity, temporary) && textAppend(folder, capacity, temporaryFolderHead)
        && textAppend(folder, capacity, digits);
}

} // namespace

int openPrivateReply()
{
    if (tried)
        return fileMade;
    tried = 1;
    owner = getpid();
    char folder[FILE_PATH_CAPACITY];
    int made = (composeRuntimeFolder(folder, sizeof folder) && makeFileIn(folder, (long)owner))
        || (composeTemporaryFolder(folder, sizeof folder) && makeFileIn(folder, (long)owner));
    if (made) {
        made = textCopy(variableEntry, sizeof variableEntry, privateReplyVariable)
            && textAppend(variableEntry, sizeof variableEntry, "=")
            && textAppend(variableEntry, sizeof variableEntry, ownPath) && putenv(variableEntry) == 0;
        if (!made)
            unlink(ownPath);
    }
    if (!made) {
        unsetenv(privateReplyVariable);
        return 0;
    }
    fileMade = 1;
    runAtEnd(removePrivateReply);
    return 1;
}

const char* privateReplyPath()
{
    return fileMade ? ownPath : nullptr;
}

int privateReplyWaiting()
{
    struct stat info;
    return fileMade && lstat(ownPath, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void removePrivateReply()
{
    // Removed before it is marked so: a signal that comes in between
    // removes it once more, which does no harm.
    if (fileMade && getpid() == owner) {
        unlink(ownPath);
        fileMade = 0;
    }
}
