// SPDX-License-Identifier: MIT
// The reply writer: what it refuses (and that a refusal leaves the reply
// file as it was), what it leaves for the browser to take, and how it
// replaces the reply file: whole, never through a link, never blocking.
#include "co_user.h"
#include "files.h"
#include "morvalo/morvalo.h"
#include "netlib.h"
#include "reply.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <sys/inotify.h>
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
        unsetenv(privateReplyVariable);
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

// A missing reply file is made with the network's mode, never the file
// mask's: the owner's alone, or the group's too in a network laid out for
// a group (its folder group-writable and set-group-ID). A reply often
// carries the key.
TEST_F(ReplyWriter, CreatesAMissingReplyFileWithTheNetworksMode)
{
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t mask;
        mode_t fileMode;
    };
    const Case cases[] = {
        {"a network of its owner's", 0755, 022, 0600},
        {"a network of its owner's, with a mask that gives all", 0755, 0, 0600},
        {"a network for a group", 02770, 022, 0660},
        {"a folder writable by its group but not set-group-ID", 0775, 0, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(net_.c_str(), c.folderMode), 0);
        unlink(reply().c_str());
        mode_t before = umask(c.mask);
        int result = writeText("clocker KEY");
        umask(before);
        ASSERT_EQ(result, REPLY_WRITTEN);
        EXPECT_EQ(readFile(reply()), "clocker KEY");
        struct stat info;
        ASSERT_EQ(stat(reply().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.fileMode);
    }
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
        {"second name of a file", [](const std::string& r, const std::string& t) { return link(t.c_str(), r.c_str()); }},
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

// Another user who can write the network folder and plants names there
// cannot foresee the writer's: a name drawn from the process number alone
// would let them block every reply. Names that are taken, by a link
// included, are passed over; nothing is written through them.
TEST_F(ReplyWriter, TemporaryNamesCannotBeForeseen)
{
    const std::string target = outside_ + "/target";
    writeFile(target, "outside");
    std::set<std::string> planted;
    for (int attempt = 0; attempt < 64; attempt++) {
        std::string name = ".Return-" + std::to_string((long)getpid()) + "-" + std::to_string(attempt) + ".tmp";
        ASSERT_EQ(symlink(target.c_str(), (net_ + name).c_str()), 0);
        planted.insert(name);
    }
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, net_.c_str(), IN_CREATE), 0);

    ASSERT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
    ASSERT_EQ(writeText("argecho KEY"), REPLY_WRITTEN);

    std::vector<std::string> made;
    alignas(inotify_event) char events[4096];
    ssize_t got = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0)
            made.push_back(event->name);
        at += (ssize_t)sizeof(inotify_event) + event->len;
    }
    close(watch);
    ASSERT_EQ(made.size(), 2u) << "one temporary file for each reply";
    EXPECT_NE(made[0], made[1]);
    for (const std::string& name : made)
        EXPECT_TRUE(std::regex_match(name, std::regex("\\.Return-[A-Za-z0-9_-]{12}\\.tmp"))) << name;
    EXPECT_EQ(readFile(reply()), "argecho KEY");
    EXPECT_EQ(readFile(target), "outside");
    planted.insert({"Key.txt", "Return.txt"});
    EXPECT_EQ(folderNames(net_), planted);
}

// A writer killed part-way leaves its temporary file; the next writer
// removes those that are stale, and only the names of its own kind.
TEST_F(ReplyWriter, RemovesStaleTemporaryFiles)
{
    const std::string target = outside_ + "/target";
    writeFile(target, "outside");
    const std::string staleFile = ".Return-AAAAAAAAAAAA.tmp";
    const std::string staleLink = ".Return-BBBBBBBBBBBB.tmp";
    const std::string fresh = ".Return-CCCCCCCCCCCC.tmp";
    const std::string otherKind = ".Return-old.tmp";
    writeFile(net_ + staleFile, "half a rep");
    ASSERT_EQ(symlink(target.c_str(), (net_ + staleLink).c_str()), 0);
    writeFile(net_ + fresh, "being written");
    writeFile(net_ + otherKind, "not the writer's");
    const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    for (const std::string& name : {staleFile, staleLink, otherKind})
        ASSERT_EQ(utimensat(AT_FDCWD, (net_ + name).c_str(), twoHoursAgo, AT_SYMLINK_NOFOLLOW), 0) << name;

    ASSERT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
    EXPECT_EQ(folderNames(net_), (std::set<std::string>{"Key.txt", "Return.txt", fresh, otherKind}));
    EXPECT_EQ(readFile(target), "outside");
}

// A network folder this user cannot write, with a reply file this user
// can: the reply is written in place, as a plain "printf > Return.txt"
// would write it. Root may write any folder, so a plain user writes.
TEST_F(ReplyWriter, WritesInPlaceWhereNoTemporaryFileCanBeMade)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    openToEveryone(root_);
    ASSERT_EQ(chmod(reply().c_str(), 0666), 0);
    struct stat before;
    ASSERT_EQ(stat(reply().c_str(), &before), 0);
    EXPECT_EQ(runAsUser(plainOwner, [] { return writeText("clocker KEY"); }), REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "clocker KEY");
    struct stat after;
    ASSERT_EQ(stat(reply().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(folderNames(net_), (std::set<std::string>{"Key.txt", "Return.txt"}));

    // Not into a second name of another file, nor without the right.
    const std::string elsewhere = outside_ + "/elsewhere";
    writeFile(elsewhere, "outside");
    ASSERT_EQ(chmod(elsewhere.c_str(), 0666), 0);
    ASSERT_EQ(unlink(reply().c_str()), 0);
    ASSERT_EQ(link(elsewhere.c_str(), reply().c_str()), 0);
    EXPECT_EQ(runAsUser(plainOwner, [] { return writeText("argecho KEY"); }), REPLY_FILE_NOT_REGULAR);
    EXPECT_EQ(readFile(elsewhere), "outside");
    ASSERT_EQ(unlink(reply().c_str()), 0);
    writeFile(reply(), "old");
    EXPECT_EQ(runAsUser(plainOwner, [] { return writeText("argecho KEY"); }), REPLY_NOT_WRITTEN);
    EXPECT_EQ(readFile(reply()), "old");
}

// The new reply file has the old one's permissions, so that whoever could
// take and empty the replies before still can.
TEST_F(ReplyWriter, KeepsTheReplyFilesPermissions)
{
    for (mode_t mode : {0660, 0600, 0644}) {
        ASSERT_EQ(chmod(reply().c_str(), mode), 0);
        ASSERT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
        struct stat info;
        ASSERT_EQ(stat(reply().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

// A browser names a reply file of its own in MORVALO_REPLY_FILE: the
// writer leaves the line there, in place, when it is a regular file of
// this user's own with no other name; otherwise in the network's.
TEST_F(ReplyWriter, WritesTheBrowsersOwnReplyFileWhenItIsOnlyTheUsersAndNeverReturnTxtInstead)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& own, const std::string& elsewhere);
        bool takesIt;
    };
    const Case cases[] = {
        {"a file of the user's own", [](const std::string& o, const std::string&) { writeFile(o, "stale"); }, true},
        {"an empty file of the user's own", [](const std::string& o, const std::string&) { writeFile(o, ""); }, true},
        {"missing", [](const std::string&, const std::string&) {}, false},
        {"a link to a file", [](const std::string& o, const std::string& e) { ASSERT_EQ(symlink(e.c_str(), o.c_str()), 0); },
         false},
        {"a second name of another file",
         [](const std::string& o, const std::string& e) { ASSERT_EQ(link(e.c_str(), o.c_str()), 0); }, false},
        {"another user's file",
         [](const std::string& o, const std::string&) {
             writeFile(o, "stale");
             ASSERT_EQ(chown(o.c_str(), coUser.uid, coUser.gid), 0);
         },
         false},
        {"a FIFO", [](const std::string& o, const std::string&) { ASSERT_EQ(mkfifo(o.c_str(), 0600), 0); }, false},
        {"a folder", [](const std::string& o, const std::string&) { ASSERT_EQ(mkdir(o.c_str(), 0700), 0); }, false},
    };
    const std::string own = outside_ + "/own";
    const std::string elsewhere = outside_ + "/elsewhere";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(reply(), "old");
        writeFile(elsewhere, "outside");
        c.make(own, elsewhere);
        struct stat before = {};
        lstat(own.c_str(), &before);
        ASSERT_EQ(setenv(privateReplyVariable, own.c_str(), 1), 0);

        // The line goes to the browser's own file or nowhere: never to the
        // network's, where another person's browser could take it.
        EXPECT_EQ(writeText("clocker KEY"), c.takesIt ? REPLY_WRITTEN : REPLY_NO_OWN_FILE);
        EXPECT_EQ(readFile(elsewhere), "outside");
        EXPECT_EQ(readFile(reply()), "old");
        if (c.takesIt) {
            EXPECT_EQ(readFile(own), "clocker KEY");
            struct stat after;
            ASSERT_EQ(lstat(own.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
        } else if (S_ISREG(before.st_mode) && before.st_nlink == 1) {
            EXPECT_EQ(readFile(own), "stale");
        } else if (!c.takesIt && before.st_mode == 0) {
            EXPECT_FALSE(fileExists(own)) << "a missing file is not made";
        }
        ASSERT_EQ(system(("rm -rf '" + own + "'").c_str()), 0);
    }
    // An empty name is no file.
    ASSERT_EQ(setenv(privateReplyVariable, "", 1), 0);
    EXPECT_EQ(writeText("argecho KEY"), REPLY_WRITTEN);
    EXPECT_EQ(readFile(reply()), "argecho KEY");
    // With the file of one's own no network is needed.
    writeFile(own, "");
    ASSERT_EQ(setenv(privateReplyVariable, own.c_str(), 1), 0);
    networkPath[0] = '\0';
    EXPECT_EQ(writeText("clocker KEY"), REPLY_WRITTEN);
    EXPECT_EQ(readFile(own), "clocker KEY");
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
    // A null pointer is no text; the reply file stays as it was.
    EXPECT_EQ(morvalo_write_reply(nullptr), MORVALO_REPLY_NO_TEXT);
    EXPECT_EQ(morvalo_write_reply_bytes(nullptr, 0), MORVALO_REPLY_NO_TEXT);
    EXPECT_EQ(morvalo_write_reply_bytes(nullptr, 5), MORVALO_REPLY_NO_TEXT);
    EXPECT_EQ(readFile(reply()), "clocker KEY");
}

} // namespace
