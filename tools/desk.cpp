// SPDX-License-Identifier: MIT
// A working folder: the folder people start the network's programs in,
// with its setting file C:/NetworkSetting.txt naming the network. create
// makes one for the network it lays out; desk makes one for a network
// that is there, touching nothing in the network.
#include "netsetup.h"

#include "text.h"

int settingFilePath(const char* work, char* path)
{
    if (settingFileIsFixed)
        return textCopy(path, TOOL_PATH_CAPACITY, settingFileName);
    return joinPath(path, work, "/", settingFileName);
}

int checkDeskFolder(const char* work)
{
    char settingFolderPath[TOOL_PATH_CAPACITY];
    if (!joinPath(settingFolderPath, work, "/" SETTING_FOLDER))
        return failPathTooLong();
    if (!settingFileIsFixed && nameExists(settingFolderPath) && !isPlainFolder(settingFolderPath))
        return failForeignSettingFolder(settingFolderPath, "");
    return STATUS_DONE;
}

int makeDesk(const char* given, Desk* made)
{
    char work[TOOL_PATH_CAPACITY];
    FolderHandle workFolder = makeFolders(given);
    if (workFolder == FOLDER_NOT_HELD || !fullFolderPath(given, work, sizeof work))
        return failCannotMake(given);
    if (settingFileIsFixed) {
        // The setting file is one file of the machine, whatever the
        // working folder: WORKDIR is only where the programs are started.
        textCopy(made->settingFile, sizeof made->settingFile, settingFileName);
        made->settingFolder = holdFolder(SETTING_FOLDER "/");
        if (made->settingFolder == FOLDER_NOT_HELD)
            return failCannotWrite(made->settingFile, "");
        return STATUS_DONE;
    }
    // C: is the tool's own name in the working folder: a link there
    // would carry the setting file elsewhere.
    made->settingFolder = makeOwnFolder(workFolder, SETTING_FOLDER, NO_GROUP);
    if (made->settingFolder == FOLDER_NOT_HELD)
        return failForeignSettingFolder(work, SETTING_FOLDER);
    if (!joinPath(made->settingFile, work, settingFileName))
        return failCannotWrite(work, settingFileName);
    return STATUS_DONE;
}

int writeDesk(const Desk& made, const char* netPath)
{
    const char* name = made.settingFile + textLength(made.settingFile) - textLength(SETTING_FILE_NAME);
    if (!placeFile(made.settingFolder, name, FILE_SETTING, NO_GROUP, netPath, textLength(netPath), nullptr))
        return failCannotWrite(made.settingFile, "");
    return STATUS_DONE;
}

int desk(const CommandLine& asked)
{
    const char* net = asked.operands[0];
    const char* work = asked.operands[1];
    char netPath[TOOL_PATH_CAPACITY];
    if (!isNetwork(net) || !fullFolderPath(net, netPath, sizeof netPath))
        return failNoNetwork(net);
    if (holdsLineBreak(netPath))
        return failLineBreak();
    if (textLength(netPath) > NETWORK_PATH_FITTING_MAX)
        return failNetworkPathLength();
    int status = checkDeskFolder(work);
    Desk made;
    if (status == STATUS_DONE)
        status = makeDesk(work, &made);
    if (status == STATUS_DONE)
        status = writeDesk(made, netPath);
    if (status != STATUS_DONE) {
        undoPlacing();
        return status;
    }
    char workPath[TOOL_PATH_CAPACITY];
    if (!fullFolderPath(work, workPath, sizeof workPath))
        textCopy(workPath, sizeof workPath, work);
    else if (textLength(workPath) > pathRootLength(workPath))
        workPath[textLength(workPath) - 1] = '\0'; // named as people type a folder
    char keyFile[TOOL_PATH_CAPACITY];
    showDesk(made.settingFile, netPath, joinPath(keyFile, netPath, keyFileName) ? keyFile : keyFileName, workPath);
    return STATUS_DONE;
}
