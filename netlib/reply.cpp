// SPDX-License-Identifier: MIT
// The reply writer: what it refuses, the temporary names it draws, and
// where the line goes. Looking at, writing in place and sweeping the
// reply files is the platform's part (reply_posix.cpp, reply_windows.cpp).
#include "reply.h"

#include "capacities.h"
#include "filewrite.h"
#include "netfiles.h"
#include "netlib.h"
#include "reply_platform.h"
#include "system.h"
#include "text.h"

#include <stdlib.h>

const char privateReplyVariable[] = "MORVALO_REPLY_FILE";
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

namespace {

const char replyFileName[] = REPLY_FILE_NAME;
// A temporary file is named beside the reply file: the network path, a
// head, random letters, a tail (reply_platform.h). The letters are drawn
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
                                           mode < 0 ? FRESH_NO_MODE : mode, FRESH_NO_GROUP, text, length, -1);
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
