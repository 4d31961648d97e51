// SPDX-License-Identifier: MIT
// The reply writer: what it refuses, the temporary names it draws, and
// where the line goes.
#include "reply.h"

#include "capacities.h"
#include "filewrite.h"
#include "netfiles.h"
#include "netlib.h"
#include "os.h"
#include "text.h"
#include "textfile.h"

#include <stdlib.h>
#include <time.h>

const char privateReplyVariable[] = "MORVALO_REPLY_FILE";

namespace {

enum {
    // A temporary file's name: the head, so many random letters, the tail.
    RANDOM_LETTERS = 12,
    // A temporary file lives for one write. One this old was left by a
    // writer that was killed part-way; the next writer removes it. The
    // margin allows for clocks of machines that share the folder.
    STALE_SECONDS = 3600,
};
const char replyTemporaryHead[] = "." REPLY_FILE_STEM "-";
const char replyTemporaryTail[] = ".tmp";

// Whether a name in the network folder is one of the writer's temporary
// files.
int isReplyTemporaryName(const char* name)
{
    int length = textLength(name);
    int head = textLength(replyTemporaryHead);
    int tail = textLength(replyTemporaryTail);
    if (length != head + RANDOM_LETTERS + tail)
        return 0;
    for (int i = 0; i < head; i++)
        if (name[i] != replyTemporaryHead[i])
            return 0;
    return textEqual(name + length - tail, replyTemporaryTail);
}

// What is at the reply file's name: nothing, a file the writer may
// replace, or something it must not touch.
enum { REPLY_FILE_ABSENT, REPLY_FILE_REPLACEABLE, REPLY_FILE_REFUSED };

// The mode the layout tool gives a network's reply file, which a missing
// one is made with: the owner's alone, or, in a network laid out for a
// group (its folder group-writable and set-group-ID), the group's too. A
// reply often carries the access key, so never the file mask's 0644.
// NO_MODE where the system has none.
int networkReplyMode(const char* replyPath)
{
    char folder[FILE_PATH_CAPACITY];
    FileFacts facts;
    if (!textFolderOf(folder, sizeof folder, replyPath))
        return 0600;
    if (!factsOfName(NAMES_ARE_PATHS, folder, 1, &facts) || facts.kind == KIND_MISSING)
        return 0600;
    if (facts.mode == NO_MODE)
        return NO_MODE;
    return (facts.mode & 02000) && (facts.mode & 0020) ? 0660 : 0600;
}

// Which it is; *mode gets the permissions of a replaceable one, or those
// an absent one is to be made with, where the system has them; else
// NO_MODE. A link is looked at itself, and a FIFO is never opened.
int replyFileState(const char* replyPath, int* mode)
{
    *mode = NO_MODE;
    FileFacts facts;
    if (!factsOfName(NAMES_ARE_PATHS, replyPath, 0, &facts))
        return REPLY_FILE_REFUSED;
    if (facts.kind == KIND_MISSING) {
        *mode = networkReplyMode(replyPath);
        return REPLY_FILE_ABSENT;
    }
    if (facts.kind != KIND_REGULAR || facts.links != 1)
        return REPLY_FILE_REFUSED;
    if (facts.mode != NO_MODE)
        *mode = facts.mode & 0666;
    return REPLY_FILE_REPLACEABLE;
}

// Whose file may be written in place.
enum { ANY_OWNER = 0, OWN_FILE = 1 };
// What writing in place came to: the file is none to write, or writing
// it failed, or it was written.
enum { IN_PLACE_UNUSABLE = -1, IN_PLACE_FAILED = 0, IN_PLACE_WRITTEN = 1 };

int writeReplyInPlace(const char* path, const char* text, int length, int whose)
{
    // Only a regular file is opened at all: a device or a FIFO is not.
    FileFacts facts;
    if (!factsOfName(NAMES_ARE_PATHS, path, 0, &facts) || facts.kind != KIND_REGULAR)
        return IN_PLACE_UNUSABLE;
    int fd = openNameIn(NAMES_ARE_PATHS, path, FILE_WRITE);
    if (fd < 0)
        return IN_PLACE_UNUSABLE;
    // What was opened is checked, not the name: it may have changed since.
    if (!isSoleRegularFile(fd) || (whose == OWN_FILE && (!factsOfFile(fd, &facts) || facts.owner != currentUser()))) {
        closeOpened(fd);
        return IN_PLACE_UNUSABLE;
    }
    int written = emptyFile(fd) && writeAllBytes(fd, text, length);
    if (!closeOpened(fd))
        written = 0;
    return written ? IN_PLACE_WRITTEN : IN_PLACE_FAILED;
}

struct Sweep {
    FolderHandle folder;
    long long limit;
};

// Only the name is removed, whatever it is (a link, never what it points
// at); a folder is left alone.
void removeIfStale(const char* name, void* context)
{
    const Sweep* sweep = (const Sweep*)context;
    FileFacts facts;
    if (isReplyTemporaryName(name) && factsOfName(sweep->folder, name, 0, &facts) && facts.kind != KIND_MISSING
        && facts.kind != KIND_FOLDER && facts.modified < sweep->limit)
        removeNameIn(sweep->folder, name);
}

// Removes the temporary files in the network folder older than
// STALE_SECONDS.
void removeStaleReplyTemporaries()
{
    Sweep sweep = {openFolder(networkPath), (long long)time(NULL) - STALE_SECONDS};
    if (sweep.folder == FOLDER_NOT_HELD)
        return;
    listFolder(sweep.folder, removeIfStale, &sweep);
    closeFolder(sweep.folder);
}

const char replyFileName[] = REPLY_FILE_NAME;
// A temporary file is named beside the reply file: the network path, a
// head, random letters, a tail. The letters are drawn
// from the system's random source, so that nobody can plant the names a
// writer will use.
const char nameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
enum {
    // A name that is taken is passed over for a fresh one; so many taken
    // in a row mean the names cannot be drawn fairly here.
    TEMPORARY_ATTEMPTS = 16,
};
static_assert(sizeof nameLetters - 1 == 64, "a random byte picks a letter evenly");

// The first reason the browser would not take text as it stands.
int textRefusal(const char* text, int length)
{
    if (length < 0 || length > LINE_MAX_CHARS)
        return REPLY_TOO_LONG;
    for (int i = 0; i < length; i++) {
        switch (text[i]) {
        case READING_ENDS_LINE:
            return REPLY_HAS_LINE_FEED;
        case '\0':
            return REPLY_HAS_NUL;
        case READING_DROPS:
            return REPLY_HAS_CARRIAGE_RETURN;
        case READING_ENDS_DATA:
            return REPLY_HAS_CTRL_Z;
        default:
            break;
        }
    }
    return REPLY_WRITTEN;
}

int composeTemporaryPath(char* path)
{
    char letters[RANDOM_LETTERS + 1];
    return drawUnguessableName(letters, RANDOM_LETTERS) && textCopy(path, TEMPORARY_PATH_CAPACITY, networkPath)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, replyTemporaryHead)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, letters)
        && textAppend(path, TEMPORARY_PATH_CAPACITY, replyTemporaryTail);
}

// The network's reply file, replaced whole; written in place where no
// temporary file can be made beside it.
int writeNetworkReply(const char* text, int length)
{
    char replyPath[FILE_PATH_CAPACITY];
    if (networkPath[0] == '\0' || !networkFilePath(replyFileName, replyPath, sizeof replyPath))
        return REPLY_NO_NETWORK;
    int mode;
    if (replyFileState(replyPath, &mode) == REPLY_FILE_REFUSED)
        return REPLY_FILE_NOT_REGULAR;
    removeStaleReplyTemporaries();
    char temporaryPath[TEMPORARY_PATH_CAPACITY];
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS && composeTemporaryPath(temporaryPath); attempt++) {
        // The temporary file takes the reply file's permissions, so that
        // whoever could take and empty the reply file before still can (the
        // members of a group, in a network for a group).
        int made = replaceThroughFreshFile(NAMES_ARE_PATHS, temporaryPath, replyPath,
                                           mode == NO_MODE ? FRESH_NO_MODE : mode, FRESH_NO_GROUP, text, length, -1);
        if (made == FRESH_REPLACED)
            return REPLY_WRITTEN;
        if (made == FRESH_FAILED)
            return REPLY_NOT_WRITTEN;
        if (made == FRESH_NOT_MADE)
            break;
    }
    return writeReplyInPlace(replyPath, text, length, ANY_OWNER) == IN_PLACE_WRITTEN ? REPLY_WRITTEN : REPLY_NOT_WRITTEN;
}

} // namespace

int drawUnguessableName(char* name, int count)
{
    unsigned char drawn[32];
    if (count < 0 || count > (int)sizeof drawn || !systemRandomBytes(drawn, count))
        return 0;
    for (int i = 0; i < count; i++)
        name[i] = nameLetters[drawn[i] % 64];
    name[count] = '\0';
    return 1;
}

int isUnguessableLetter(char c)
{
    for (const char* letter = nameLetters; *letter != '\0'; letter++)
        if (*letter == c)
            return 1;
    return 0;
}

int writeReply(const char* text, int length)
{
    if (!text)
        return REPLY_NO_TEXT;
    int refusal = textRefusal(text, length);
    if (refusal != REPLY_WRITTEN)
        return refusal;
    // A browser that named a reply file of its own takes the reply from
    // there: the line goes there or nowhere, since in the network's reply
    // file another person's browser could take it.
    const char* privatePath = getenv(privateReplyVariable);
    if (privatePath && privatePath[0] != '\0') {
        int inPlace = writeReplyInPlace(privatePath, text, length, OWN_FILE);
        if (inPlace == IN_PLACE_UNUSABLE)
            return REPLY_NO_OWN_FILE;
        return inPlace == IN_PLACE_WRITTEN ? REPLY_WRITTEN : REPLY_NOT_WRITTEN;
    }
    return writeNetworkReply(text, length);
}
