// SPDX-License-Identifier: MIT
// morvalo-netsetup check WORKDIR: follows the working folder's setting
// file to the network and says, one line each, what a request started
// there would meet: the setting file, the network folder, the key and
// reply files, each server. The network's programs end without a word
// when the key cannot be read, or the setting file's path lacks its
// trailing separator; this is where such an end is explained. Each
// finding is worded here, beside the look that finds it.
#include "netsetup.h"

#include "netfiles.h"
#include "text.h"
#include "textfile.h"

namespace {

// The runs of this tool that mend what check finds.
const char deskRun[] = "; 'morvalo-netsetup desk NETDIR WORKDIR' ";
const char keepKeyRun[] = "; 'morvalo-netsetup create --keep-key NETDIR WORKDIR' mends it";
const char closedToGroup[] = " is closed to the network's group (";

// One check run: the network's path as the setting file gives it (with
// the separator a request needs), its group, and whether anything fails.
struct CheckRun {
    char net[TOOL_PATH_CAPACITY];
    long group = NO_GROUP;
    int failed = 0;
};

void found(CheckRun* run, int verdict, const char* a, const char* b = "", const char* c = "", const char* d = "",
           const char* e = "", const char* f = "")
{
    if (verdict == CHECK_FAILS)
        run->failed = 1;
    showChecked(verdict, a, b, c, d, e, f);
}

// The setting file: present, with a line, a path with its trailing
// separator and nothing after it. 0 when no network can be named.
int checkSetting(CheckRun* run, const char* work)
{
    // Named in full where the working folder is there.
    char workPath[TOOL_PATH_CAPACITY];
    if (fullFolderPath(work, workPath, sizeof workPath))
        workPath[textLength(workPath) - 1] = '\0'; // its separator: the setting file's path adds one
    else
        textCopy(workPath, sizeof workPath, work);
    char setting[TOOL_PATH_CAPACITY];
    if (!settingFilePath(workPath, setting)) {
        failPathTooLong();
        return 0;
    }
    char line[NETWORK_TEXT_CAPACITY];
    int stored = readFirstLine(setting, line, NETWORK_TEXT_MAX, LINKS_FOLLOWED);
    if (stored < 0) {
        found(run, CHECK_FAILS, "setting file ", setting,
              " is missing or unreadable: every program says \"not found system file\"", deskRun, "makes it");
        return 0;
    }
    if (stored == 0) {
        found(run, CHECK_FAILS, "setting file ", setting, " names no network", deskRun, "writes it");
        return 0;
    }
    if (line[stored - 1] == READING_ENDS_LINE) {
        line[stored - 1] = '\0';
        found(run, CHECK_FAILS, "setting file ", setting,
              " ends its path in a line break, which every file name then holds", deskRun,
              "writes it without");
        return 0;
    }
    textCopy(run->net, sizeof run->net, line);
    if (!isPathSeparator(line[stored - 1])) {
        // Requests then look for the network's files beside it, and end
        // without a word; the rest is checked where the path points.
        found(run, CHECK_FAILS, "setting file ", setting, " names ", line,
              " without its trailing separator: requests look for its files beside it and end silently;"
              " add the separator");
        textAppend(run->net, sizeof run->net, "/");
        return 1;
    }
    found(run, CHECK_OK, "setting file ", setting, " names ", line);
    return 1;
}

// The network folder, and the group it is laid out for.
int checkNetworkFolder(CheckRun* run, FolderHandle* netFolder)
{
    *netFolder = holdFolder(run->net);
    if (*netFolder == FOLDER_NOT_HELD) {
        found(run, CHECK_FAILS, "network folder ", run->net, " is no folder you can enter");
        return 0;
    }
    run->group = groupOfNetwork(*netFolder);
    if (run->group == NO_GROUP) {
        found(run, CHECK_OK, "network folder ", run->net, " is its owner's alone");
        return 1;
    }
    char group[NAME_CAPACITY];
    nameOfGroup(run->group, group, sizeof group);
    PathFacts facts;
    factsOf(run->net, &facts);
    if (!isGroupMember(run->group) && !facts.writable)
        found(run, CHECK_FAILS, "network folder ", run->net, " is laid out for the group ", group,
              ", which you are not in: ask for a place in it, then log in again");
    else
        found(run, CHECK_OK, "network folder ", run->net, " is laid out for the group ", group);
    return 1;
}

// Whether a file of a group's network misses the group's access bits.
int isClosedToGroup(const CheckRun& run, const PathFacts& facts, int bits)
{
    return run.group != NO_GROUP && facts.mode >= 0 && ((facts.mode & bits) != bits || facts.group != run.group);
}

void checkKey(CheckRun* run)
{
    char path[TOOL_PATH_CAPACITY];
    joinPath(path, run->net, keyFileName);
    PathFacts facts;
    factsOf(path, &facts);
    char access[NAME_CAPACITY];
    describeAccess(facts, access, sizeof access);
    char line[NETWORK_TEXT_CAPACITY];
    int stored = facts.readable ? readFirstLine(path, line, NETWORK_TEXT_MAX, LINKS_FOLLOWED) : -1;
    if (facts.kind != NAME_FILE)
        found(run, CHECK_FAILS, "key file ", path, " is missing: every request ends silently", keepKeyRun);
    else if (stored < 0)
        found(run, CHECK_FAILS, "key file ", path, " cannot be read by you (", access,
              "): every request ends silently; its owner can lay the network out for a group you are in");
    else if (stored == 0)
        found(run, CHECK_FAILS, "key file ", path, " is empty: no key matches it", keepKeyRun);
    else if (line[stored - 1] == READING_ENDS_LINE)
        found(run, CHECK_FAILS, "key file ", path, " ends its key in a line break, which no typed key holds:"
              " write it without one (printf '%s')");
    else if (isClosedToGroup(*run, facts, 040))
        found(run, CHECK_FAILS, "key file ", path, closedToGroup, access, ")", keepKeyRun);
    else
        found(run, CHECK_OK, "key file ", path, " (", access, ")");
}

void checkReply(CheckRun* run)
{
    char path[TOOL_PATH_CAPACITY];
    joinPath(path, run->net, replyFileName);
    PathFacts facts;
    factsOf(path, &facts);
    char access[NAME_CAPACITY];
    describeAccess(facts, access, sizeof access);
    if (facts.kind == NAME_NONE && !facts.isLink)
        found(run, CHECK_NOTE, "reply file ", path, " is not there yet: the first reply makes it");
    else if (facts.isLink || facts.kind != NAME_FILE || facts.links > 1)
        found(run, CHECK_FAILS, "reply file ", path, " is a link or has a second name, and no reply left there"
              " is taken", keepKeyRun);
    else if (!facts.readable || !facts.writable)
        found(run, CHECK_FAILS, "reply file ", path, " cannot be read and emptied by you (", access,
              "): replies left there are never taken");
    else if (isClosedToGroup(*run, facts, 060))
        found(run, CHECK_FAILS, "reply file ", path, closedToGroup, access, ")", keepKeyRun);
    else
        found(run, CHECK_OK, "reply file ", path, " (", access, ")");
}

void checkServers(CheckRun* run, FolderHandle netFolder)
{
    char names[LISTED_MAX][NAME_CAPACITY];
    int count = serverNames(netFolder, names);
    if (count <= 0)
        found(run, CHECK_NOTE, "no servers in ", run->net);
    for (int i = 0; i < count; i++) {
        ServerState state = judgeServer(run->net, names[i]);
        if (state != SERVER_RUNS)
            run->failed = 1;
        showCheckedServer(run->net, names[i], state);
        char folder[TOOL_PATH_CAPACITY];
        PathFacts facts;
        facts.isLink = 0;
        if (joinPath(folder, run->net, names[i]))
            factsOf(folder, &facts);
        if (facts.isLink)
            found(run, CHECK_NOTE, "server folder ", folder, " is a link: requests follow it");
    }
}

} // namespace

int checkWorkFolder(const CommandLine& asked)
{
    CheckRun run;
    if (!checkSetting(&run, asked.operands[0]))
        return STATUS_FAILED;
    FolderHandle netFolder = FOLDER_NOT_HELD;
    if (checkNetworkFolder(&run, &netFolder)) {
        checkKey(&run);
        checkReply(&run);
        checkServers(&run, netFolder);
    }
    closeFolder(netFolder);
    return run.failed ? STATUS_FAILED : STATUS_DONE;
}
