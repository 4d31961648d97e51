// SPDX-License-Identifier: MIT
// The network directory's files: setting, key and reply.
#include "netlib.h"

#include "console.h"
#include "text.h"
#include "textfile.h"

#include <cstring>

char networkPath[NETWORK_PATH_CAPACITY];
char filePath[FILE_PATH_CAPACITY];
char replyText[REPLY_TEXT_CAPACITY];

namespace {

const char settingFile[] = "C:/NetworkSetting.txt";
const int settingMaxChars = 254;
const int keyMaxChars = 254;

} // namespace

int loadNetworkSetting()
{
    int stored = readFirstLine(settingFile, networkPath, settingMaxChars);
    if (stored < 0) {
        outText("\nERROR : not found system file C:/NetworkSetting.txt"
                " (you can create this file with path your network)\n");
        return 0;
    }
    if (stored == 0) {
        outText("\nERROR : not system information in file C:/NetworkSetting.txt"
                " (you can write path your network)\n");
        return 0;
    }
    return 1;
}

int networkFilePath(const char* fileName)
{
    if (textCopy(filePath, sizeof filePath, networkPath)
        && textAppend(filePath, sizeof filePath, fileName))
        return 1;
    filePath[0] = '\0';
    return 0;
}

int checkAccessKey(const char* candidate)
{
    char keyLine[256];
    if (!networkFilePath("Key.txt"))
        return 0;
    int keyLength = readFirstLine(filePath, keyLine, keyMaxChars);
    if (keyLength <= 0)
        return 0;
    // Compared over the stored length, so a NUL byte in the key file can
    // never make a shorter candidate pass.
    return textLength(candidate) == keyLength
        && memcmp(candidate, keyLine, (size_t)keyLength) == 0;
}

int takeReply()
{
    replyText[0] = '\0';
    if (!networkFilePath("Return.txt"))
        return 0;
    int stored = readFirstLine(filePath, replyText, REPLY_TEXT_CAPACITY - 1);
    if (stored <= 0) {
        replyText[0] = '\0';
        return 0;
    }
    return emptyTextFile(filePath);
}
