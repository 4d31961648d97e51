// SPDX-License-Identifier: MIT
// The reply writer: what it refuses (and that a refusal leaves the reply
// file as it was), what it leaves for the browser to take, and how it
// replaces the reply file: whole, never through a link, never blocking.
#include "files.h"
#include "morvalo/morvalo.h"
#include "netlib.h"
#include "reply.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

int writeText(const std::string& text)
{
    return writeReply(text.data(), (int)text.size());
}

// A network folder net/ (with a key file and a reply file holding "old")
// and a folder outside/ beside it, in a fresh temporary folder per case.
class ReplyWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = makeTemporaryFolder("reply");
        net_ = root_ + "/net/";
        outside_ = root_ + "/outside";
        ASSERT_EQ(mkdir(net_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(outside_.c_str(), 0755), 0);
        writeFile(net_ + "Key.txt", "KEY");
        writeFile(reply(), "old");
        snprintf(networkPath, sizeof networkPath, "%s", net_.c_str());
    }

    void TearDown() override
    {
        networkPath[0] = '\0';
        if (!removeTree(root_))
            ADD_FAILURE() << "cannot remove " << root_;
    }

    std::string reply() const { return net_ + "Return.txt"; }

    std::string root_;
    std::string net_;
    std::string outside_;
};

TEST_F(ReplyWriter, RefusesWhatTheBrowserWouldNotTakeAsOneLine)
{
    struct Case {
        std::string text;
        int result;
    };
    const std::string longest(LINE_MAX_CHARS, 'x');
    const Case cases[] = {
        {longest + "x", REPLY_TOO_LONG},
        {"clocker KEY\n", REPLY_HAS_LINE_FEED},
        {"clocker\nKEY", REPLY_HAS_LINE_FEED},
        {"clocker \0KEY"s, REPLY_HAS_NUL},
        {"clocker KEY\r", REPLY_HAS_CARRIAGE_RETURN},
        {"clocker \x1aKEY", REPLY_HAS_CTRL_Z},
        // The first byte that would change the line names the reason.
        {"a\rb\nc", REPLY_HAS_CARRIAGE_RETURN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeText(c.text), c.result) << c.text.size() << " bytes";
        EXPECT_EQ(readFile(reply()), "old") << "a refusal leaves the reply file as it was";
    }
    EXPECT_EQ(writeReply("abc", -1), REPLY_TOO_LONG);
    EXPECT_EQ(folderNames(net_), (std::set<std::string>{"Key.txt", "Return.txt"}));
}

// What the writer leaves is what the browser takes, byte for byte; the
// longest line and an empty reply included.
TEST_F(ReplyWriter, LeavesExactlyTheLineThatTheBrowserTakes)
{
    const std::string longest(LINE_MAX_CHARS, 'y');
    for (const std::string& text : {"clocker KEY"s, " argecho KEY \"a b\"\t\\\" "s, "\xff\x01\x7f"s, longest}) {
        ASSERT_EQ(writeText(text), REPLY_WRITTEN);
        EXPECT_EQ(readFile(reply()), text) << "one line, no line break after it";
        EXPECT_EQ(takeReply(), 1);
        EXPECT_EQ(std::string(replyText), text);
    }
    writeFile(reply(), "old");
    ASSERT_EQ(writeText(""), REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "");
    EXPECT_EQ(folderNames(net_), (std::set<std::string>{"Key.txt", "Return.txt"})) << "no temporary file stays";
}

TEST_F(ReplyWriter, CreatesAMissingReplyFile)
{
    ASSERT_EQ(unlink(reply().c_str()), 0);
    ASSERT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "clocker KEY");
}

// A link, a FIFO, a folder in the reply file's place: refused at once
// (a FIFO without a reader would block an open), and nothing is written
// anywhere.
TEST_F(ReplyWriter, RefusesAReplyFileThatIsNoRegularFile)
{
    const std::string target = outside_ + "/target";
    struct Case {
        const char* what;
        int (*make)(const std::string& reply, const std::string& target);
    };
    const Case cases[] = {
        {"link to a file", [](const std::string& r, const std::string& t) { return symlink(t.c_str(), r.c_str()); }},
        {"link to nothing",
         [](const std::string& r, const std::string&) { return symlink("/nonexistent/Return.txt", r.c_str()); }},
        {"FIFO", [](const std::string& r, const std::string&) { return mkfifo(r.c_str(), 0644); }},
        {"folder", [](const std::string& r, const std::string&) { return mkdir(r.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        writeFile(target, "outside");
        ASSERT_EQ(unlink(reply().c_str()) == 0 || rmdir(reply().c_str()) == 0, true) << c.what;
        ASSERT_EQ(c.make(reply(), target), 0) << c.what;
        struct stat before;
        ASSERT_EQ(lstat(reply().c_str(), &before), 0);

        EXPECT_EQ(writeText("clocker KEY"), REPLY_FILE_NOT_REGULAR) << c.what;
        struct stat after;
        ASSERT_EQ(lstat(reply().c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << " is still in place";
        EXPECT_EQ(readFile(target), "outside") << c.what;
        EXPECT_EQ(folderNames(net_), (std::set<std::string>{"Key.txt", "Return.txt"})) << c.what;
    }
}

// The line goes to a fresh file that is renamed over the reply file: a
// reader that has the old file open reads the old content whole, and the
// name shows the whole new line; there is never a moment of a part.
TEST_F(ReplyWriter, ReplacesTheReplyFileWhole)
{
    int oldFile = open(reply().c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);
    struct stat before;
    ASSERT_EQ(stat(reply().c_str(), &before), 0);

    ASSERT_EQ(writeText("argecho KEY"), REPLY_WRITTEN);

    struct stat after;
    ASSERT_EQ(stat(reply().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
    char block[16] = {};
    EXPECT_EQ(read(oldFile, block, sizeof block), 3);
    EXPECT_EQ(std::string(block), "old") << "the old file was never cut or rewritten";
    close(oldFile);
    EXPECT_EQ(readFile(reply()), "argecho KEY");
}

// A temporary name that is taken, even by a link planted there, is passed
// over: the writer creates its file afresh and never opens what exists.
TEST_F(ReplyWriter, NeverWritesThroughATakenTemporaryName)
{
    const std::string target = outside_ + "/target";
    writeFile(target, "outside");
    const std::string head = net_ + ".Return-" + std::to_string((long)getpid()) + "-";
    ASSERT_EQ(symlink(target.c_str(), (head + "0.tmp").c_str()), 0);
    writeFile(head + "1.tmp", "taken");

    ASSERT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "clocker KEY");
    EXPECT_EQ(readFile(target), "outside");
    EXPECT_EQ(readFile(head + "1.tmp"), "taken");
    EXPECT_EQ(folderNames(net_),
              (std::set<std::string>{"Key.txt", "Return.txt", ".Return-" + std::to_string((long)getpid()) + "-0.tmp",
                                     ".Return-" + std::to_string((long)getpid()) + "-1.tmp"}));
}

TEST_F(ReplyWriter, NeedsALoadedNetworkThatExists)
{
    networkPath[0] = '\0';
    EXPECT_EQ(writeText("clocker KEY"), REPLY_NO_NETWORK) << "never a Return.txt in the working folder";
    EXPECT_EQ(readFile(reply()), "old");

    snprintf(networkPath, sizeof networkPath, "%s", (root_ + "/missing/").c_str());
    EXPECT_EQ(writeText("clocker KEY"), REPLY_NOT_WRITTEN);
    EXPECT_FALSE(folderNames(root_).count("missing"));

    // A network path so long that the reply file's name does not fit.
    std::string deep(NETWORK_TEXT_MAX, 'd');
    snprintf(networkPath, sizeof networkPath, "%s", deep.c_str());
    EXPECT_EQ(writeText("clocker KEY"), REPLY_NO_NETWORK);
}

// The public calls: a text is measured only as far as a reply can reach,
// and a byte string carries its NUL to the check.
TEST_F(ReplyWriter, PublicCallsGiveTheWritersResults)
{
    std::string huge(100000, 'z');
    EXPECT_EQ(morvalo_write_reply(huge.c_str()), MORVALO_REPLY_TOO_LONG);
    EXPECT_EQ(morvalo_write_reply_bytes(huge.data(), huge.size()), MORVALO_REPLY_TOO_LONG);
    EXPECT_EQ(morvalo_write_reply_bytes("hello\0KEY", 9), MORVALO_REPLY_HAS_NUL);
    EXPECT_EQ(readFile(reply()), "old");
    EXPECT_EQ(morvalo_write_reply("hello KEY"), MORVALO_REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "hello KEY");
    EXPECT_EQ(morvalo_write_reply_bytes("clocker KEYxyz", 11), MORVALO_REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "clocker KEY");
}

} // namespace
