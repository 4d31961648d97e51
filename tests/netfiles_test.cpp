// SPDX-License-Identifier: MIT
// The network library's file side: setting file, composed names, key gate
// and reply file, each on files made in a fresh working folder per case.
#include "capture.h"
#include "co_user.h"
#include "console.h"
#include "files.h"
#include "netlib.h"
#include "transcripts.h"
#include "working_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

const std::string& notFound = settingNotFound;
const std::string& noInformation = settingEmpty;

// Stand-ins for file content: no file at all, a folder in its place, or
// a second name of a file elsewhere that holds secondNameContent.
const std::string missing = "<missing>";
const std::string folder = "<folder>";
const std::string secondName = "<second name>";
const std::string secondNameContent = "elsewhere\nmy notes\n";

// Lays out the file at path: these bytes, or a stand-in.
void placeFile(const std::string& path, const std::string& content)
{
    if (content == missing)
        return;
    if (content == folder) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        return;
    }
    if (content == secondName) {
        std::string elsewhere = path + ".elsewhere";
        writeFile(elsewhere, secondNameContent);
        ASSERT_EQ(link(elsewhere.c_str(), path.c_str()), 0) << path;
        return;
    }
    writeFile(path, content);
}

// The file's bytes, or missing / folder.
std::string fileState(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return missing;
    if (S_ISDIR(info.st_mode))
        return folder;
    return readFile(path);
}

int openDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (readdir(dir))
        count++;
    closedir(dir);
    return count;
}

// Every case runs in a fresh working folder holding "C:" and "net", with
// the library's program-wide texts cleared (they outlive a case) and a
// check that no file was left open.
class NetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeTemporaryFolder("netfiles");
        inDir_ = std::make_unique<WorkingDirectory>(dir_);
        ASSERT_TRUE(inDir_->entered);
        ASSERT_EQ(mkdir("C:", 0755), 0);
        ASSERT_EQ(mkdir("net", 0755), 0);
        networkPath[0] = '\0';
        snprintf(replyText, sizeof replyText, "stale");
        descriptors_ = openDescriptors();
    }

    void TearDown() override
    {
        EXPECT_EQ(openDescriptors(), descriptors_) << "a file was left open";
        inDir_.reset();
        if (!removeTree(dir_))
            ADD_FAILURE() << "cannot remove " << dir_;
    }

    void useNetwork(const std::string& path) { snprintf(networkPath, sizeof networkPath, "%s", path.c_str()); }

    std::string dir_;

private:
    std::unique_ptr<WorkingDirectory> inDir_;
    int descriptors_ = 0;
};

TEST_F(NetFiles, LoadNetworkSetting)
{
    struct Case {
        const char* what;
        std::string setting;
        int result;
        std::string path;
        std::string message;
    };
    const std::string longLine(300, 'p');
    const Case cases[] = {
        {"no setting file", missing, 0, "", notFound},
        {"a folder in its place", folder, 0, "", notFound},
        {"zero bytes", "", 0, "", noInformation},
        {"Ctrl-Z first", "\x1a/net/\n", 0, "", noInformation},
        {"only carriage returns", "\r\r", 0, "", noInformation},
        {"only a line feed", "\n", 1, "\n", ""},
        {"no line break", "/net/", 1, "/net/", ""},
        {"line feed", "/net/\nsecond\n", 1, "/net/\n", ""},
        {"carriage return and line feed", "/net/\r\nsecond\r\n", 1, "/net/\n", ""},
        {"carriage return inside", "/n\ret/", 1, "/net/", ""},
        {"Ctrl-Z inside", "/net/\x1a/more", 1, "/net/", ""},
        {"300 characters", longLine, 1, longLine.substr(0, 254), ""},
        {"blanks and tabs kept", " \t/net/ \t", 1, " \t/net/ \t", ""},
        {"bytes above 0x7F", "/n\xe9t/\xff", 1, "/n\xe9t/\xff", ""},
        {"NUL byte ends the text", "/a\0b/\n"s, 1, "/a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        std::string caseDir = dir_ + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(caseDir.c_str(), 0755), 0);
        ASSERT_EQ(chdir(caseDir.c_str()), 0);
        ASSERT_EQ(mkdir("C:", 0755), 0);
        placeFile("C:/NetworkSetting.txt", c.setting);
        snprintf(networkPath, sizeof networkPath, "stale");
        int result = -1;
        std::string out = capture([&] { result = loadNetworkSetting(); }).out;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(networkPath), c.path);
        EXPECT_EQ(out, c.message);
    }
}

TEST_F(NetFiles, ComposedNamesArePlainJoins)
{
    struct Case {
        std::string path;
        const char* name;
        int result;
        std::string composed;
    };
    const std::string fits(245, 'd'); // with "Return.txt": exactly 255
    const Case cases[] = {
        {"D:/net/", "Key.txt", 1, "D:/net/Key.txt"},
        {"D:/net", "Key.txt", 1, "D:/netKey.txt"},
        {"D:/net/\n", "Return.txt", 1, "D:/net/\nReturn.txt"},
        {"", "Key.txt", 1, "Key.txt"},
        {fits, "Return.txt", 1, fits + "Return.txt"},
        // Does not fit: refused as a whole rather than cut.
        {fits + "d", "Return.txt", 0, ""},
        {std::string(254, 'd'), "Key.txt", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        useNetwork(c.path);
        char composed[FILE_PATH_CAPACITY];
        snprintf(composed, sizeof composed, "stale");
        std::string out =
            capture([&] { EXPECT_EQ(networkFilePath(c.name, composed, sizeof composed), c.result); }).out;
        EXPECT_EQ(std::string(composed), c.composed);
        EXPECT_EQ(out, "");
    }
}

TEST_F(NetFiles, AccessKeyIsTheKeyFilesFirstLineExactly)
{
    struct Case {
        std::string key;
        std::string candidate;
        int result;
    };
    const std::string longKey = std::string(254, 'k') + "XYZ";
    const Case cases[] = {
        {"KEY", "KEY", 1},
        {"KEY", "key", 0},
        {"KEY", "KEY ", 0},
        {"KEY", " KEY", 0},
        {"KEY", "KEY\n", 0},
        {"KEY", "KE", 0},
        {"KEY", "", 0},
        {"KEY\n", "KEY", 0},
        {"KEY\n", "KEY\n", 1},
        {"KEY\r\n", "KEY", 0},
        {"KEY\r\n", "KEY\n", 1},
        {"KEY\r\n", "KEY\r\n", 0},
        {"KEY\nOTHER\n", "OTHER\n", 0},
        {"", "", 0},
        {"", "KEY", 0},
        {missing, "", 0},
        {missing, "KEY", 0},
        {folder, "KEY", 0},
        {"\x1aKEY", "", 0},
        {"K\x1a" "EY", "K", 1},
        {" K\tY ", " K\tY ", 1},
        {"K\xe9Y\xff", "K\xe9Y\xff", 1},
        {"K\0Y"s, "K", 0},
        {longKey, longKey.substr(0, 254), 1},
        {longKey, longKey.substr(0, 255), 0},
        {longKey, longKey, 0},
    };
    useNetwork("net/");
    for (const Case& c : cases) {
        SCOPED_TRACE("key [" + c.key + "] candidate [" + c.candidate + "]");
        std::string keyFile = dir_ + "/net/Key.txt";
        ASSERT_EQ(system(("rm -rf '" + keyFile + "'").c_str()), 0);
        placeFile(keyFile, c.key);
        std::string out = capture([&] { EXPECT_EQ(checkAccessKey(c.candidate.c_str()), c.result); }).out;
        EXPECT_EQ(out, "");
        EXPECT_EQ(fileState(keyFile), c.key) << "the key file is only read";
    }
}

TEST_F(NetFiles, KeyBesideAFolderWithoutSeparator)
{
    // "net" without its separator names "netKey.txt" beside the folder.
    useNetwork("net");
    placeFile("net/Key.txt", "IN");
    placeFile("netKey.txt", "BESIDE");
    EXPECT_EQ(checkAccessKey("BESIDE"), 1);
    EXPECT_EQ(checkAccessKey("IN"), 0);
}

TEST_F(NetFiles, TakeReply)
{
    struct Case {
        const char* what;
        std::string reply;
        int result;
        std::string taken;
        std::string left; // the reply file afterwards
    };
    const std::string longLine = std::string(1023, 'r') + std::string(477, 's');
    const Case cases[] = {
        {"two lines", "first\nsecond\n", 1, "first\n", ""},
        {"no line feed", "only", 1, "only", ""},
        {"carriage return and line feed", "a b\r\nc\r\n", 1, "a b\n", ""},
        {"only a line feed", "\n", 1, "\n", ""},
        {"1500 characters", longLine, 1, longLine.substr(0, 1023), ""},
        {"Ctrl-Z inside the first line", "ab\x1a" "cd\nef\n", 1, "ab", ""},
        {"Ctrl-Z, then more than a block", "ab\x1a" + longLine, 1, "ab", ""},
        {"bytes above 0x7F", "\xe9\xff x\n", 1, "\xe9\xff x\n", ""},
        {"NUL byte", "a\0b\n"s, 1, "a", ""},
        {"empty", "", 0, "", ""},
        {"Ctrl-Z first: nothing read, file unchanged", "\x1arest\n", 0, "", "\x1arest\n"},
        {"only carriage returns", "\r\r", 0, "", "\r\r"},
        {"missing: stays missing", missing, 0, "", missing},
        {"a folder in its place", folder, 0, "", folder},
        // Another name of a file elsewhere is no reply file of the
        // network: that file is neither taken nor emptied.
        {"a second name of another file", secondName, 0, "", secondNameContent},
    };
    useNetwork("net/");
    const std::string replyFile = dir_ + "/net/Return.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + replyFile + "' '" + replyFile + ".elsewhere'").c_str()), 0);
        placeFile(replyFile, c.reply);
        // Twice in a row: the second take finds the file as the first left it.
        for (int round = 0; round < 2; round++) {
            snprintf(replyText, sizeof replyText, "stale");
            int result = -1;
            std::string out = capture([&] { result = takeReply(); }).out;
            bool first = round == 0;
            EXPECT_EQ(result, first ? c.result : 0);
            EXPECT_EQ(std::string(replyText), first ? c.taken : "");
            EXPECT_EQ(fileState(replyFile), c.left);
            EXPECT_EQ(out, "");
        }
    }
}

// A reply file that this user cannot empty is not taken: a line left in
// it would be taken again after every server. The taker is a plain user,
// as the network's owner is; the reply file is another user's, or nobody
// may write it.
TEST_F(NetFiles, ReplyFileThatCannotBeEmptiedIsNotTaken)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    struct Case {
        const char* what;
        const UserIds& owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's, readable by all", coUser, 0644},
        {"the taker's own, read-only", plainOwner, 0444},
    };
    useNetwork("net/");
    const std::string replyFile = dir_ + "/net/Return.txt";
    openToEveryone(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handOver(dir_ + "/net", plainOwner);
        writeFile(replyFile, "answer\nmore\n");
        handOver(replyFile, c.owner);
        ASSERT_EQ(chmod(replyFile.c_str(), c.mode), 0);
        // The child's status: the result, and 2 when it kept a reply text.
        int status = runAsUser(plainOwner, [] { return takeReply() + (replyText[0] == '\0' ? 0 : 2); });
        EXPECT_EQ(status, 0) << "nothing taken, no reply text";
        EXPECT_EQ(fileState(replyFile), "answer\nmore\n");
        ASSERT_EQ(unlink(replyFile.c_str()), 0);
    }
}

// A browser's reply file of its own is taken by the same rule, wherever
// it is.
TEST_F(NetFiles, ReplyFileAtAnyPathIsTakenByTheSameRule)
{
    useNetwork("net/");
    const std::string own = dir_ + "/own reply";
    writeFile(own, "first\r\nsecond\n");
    EXPECT_EQ(takeReplyFrom(own.c_str()), 1);
    EXPECT_EQ(std::string(replyText), "first\n");
    EXPECT_EQ(fileState(own), "");
    EXPECT_EQ(takeReplyFrom(own.c_str()), 0);
    EXPECT_EQ(std::string(replyText), "");

    std::string elsewhere = dir_ + "/elsewhere";
    writeFile(elsewhere, "planted\n");
    ASSERT_EQ(unlink(own.c_str()), 0);
    ASSERT_EQ(link(elsewhere.c_str(), own.c_str()), 0);
    EXPECT_EQ(takeReplyFrom(own.c_str()), 0);
    EXPECT_EQ(std::string(replyText), "");
    EXPECT_EQ(fileState(elsewhere), "planted\n");
    EXPECT_EQ(fileState(dir_ + "/net/Return.txt"), missing) << "the network's reply file is not touched";
}

} // namespace
