// SPDX-License-Identifier: MIT
// The network directory's files: setting, key and reply.
#include "netlib.h"

#include "console.h"
#include "netfiles.h"
#include "system.h"
#include "text.h"
#include "textfile.h"

#include <string.h>

char networkPath[NETWORK_TEXT_CAPACITY];
char replyText[LINE_CAPACITY];

int loadNetworkSetting()
{
    int stored = readFirstLine(SETTING_FILE, networkPath, NETWORK_TEXT_MAX, LINKS_FOLLOWED);
    if (stored < 0) {
        outText("\nERROR : not found system file " SETTING_FILE
                " (you can create this file with path your network)\n");
        return 0;
    }
    if (stored == 0) {
        outText("\nERROR : not system information in file " SETTING_FILE
                " (you can write path your network)\n");
        return 0;
    }
    return 1;
}

int networkFilePath(const char* fileName, char* path, int capacity)
{
    if (textCopy(path, capacity, networkPath) && textAppend(path, capacity, fileName))
        return 1;
    if (capacity > 0)
        path[0] = '\0';
    return 0;
}

int checkAccessKey(const char* candidate)
{
    char keyPath[FILE_PATH_CAPACITY];
    char keyLine[NETWORK_TEXT_CAPACITY];
    if (!networkFilePath(KEY_FILE_NAME, keyPath, sizeof keyPath))
        return 0;
    int keyLength = readFirstLine(keyPath, keyLine, NETWORK_TEXT_MAX, LINKS_FOLLOWED);
    if (keyLength <= 0)
        return 0;
    // Compared over the stored length, so a NUL byte in the key file can
    // never make a shorter candidate pass.
    return textLength(candidate) == keyLength
        && memcmp(candidate, keyLine, (size_t)keyLength) == 0;
}

int takeReplyFrom(const char* replyPath)
{
    // Only the reply file itself is a reply: a link in its place, or a
    // second name of another file, could make the browser run, and then
    // empty, a file outside the network.
    return takeFirstLine(replyPath, replyText, LINE_MAX_CHARS);
}

int takeReply()
{
    replyText[0] = '\0';
    char replyPath[FILE_PATH_CAPACITY];
    if (!networkFilePath(REPLY_FILE_NAME, replyPath, sizeof replyPath))
        return 0;
    // Most servers leave no reply. Where the network's file system tells
    // sizes as they are (the network folder is on this machine), one look
    // at the file says so; elsewhere it is opened and read to learn it.
    static int sizesAreCurrent = -1;
    if (sizesAreCurrent < 0) {
        char folder[FILE_PATH_CAPACITY];
        sizesAreCurrent = textFolderOf(folder, sizeof folder, replyPath) && folderSizesAreCurrent(folder);
    }
    if (sizesAreCurrent && holdsNothingToTake(replyPath))
        return 0;
    return takeReplyFrom(replyPath);
}
