// SPDX-License-Identifier: MIT
// The layout tool morvalo-netsetup: a network it lays out works at once,
// its key is guarded, and misuse ends with a message and a failing status.
#include "co_user.h"
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& banner = banner326;

// A temporary folder to lay networks out in; the network TestNetwork
// makes itself is not used.
struct Place {
    Place() : net(root() + "/my net/"), work(root() + "/desk") {}
    std::string root() const { return realPath(scratch.root()); }
    RunResult setup(const std::vector<std::string>& args, const UserIds* user = nullptr) const
    {
        RunOptions options;
        options.workDir = root();
        options.user = user;
        return scratch.run(programPath("morvalo-netsetup"), args, options);
    }
    RunResult create(std::vector<std::string> options = {}) const
    {
        options.insert(options.begin(), "create");
        options.push_back("my net");
        options.push_back("desk");
        return setup(options);
    }
    std::string key() const { return readFile(net + "Key.txt"); }

    TestNetwork scratch;
    std::string net;  // the network path, trailing "/" included
    std::string work; // where the setting file goes
};

bool isLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool isPlainFile(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int permissions(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (int)(info.st_mode & 07777) : -1;
}

long groupOf(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (long)info.st_gid : -1;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

const char* const shippedServers[] = {"clocker", "argecho", "go"};

std::string withoutTimes(const std::string& text)
{
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(text, time, "<time>");
}

TEST(NetSetup, LaysOutANetworkOnWhichBrowserServersAndGatewayWorkAtOnce)
{
    Place place;
    RunResult made = place.create();
    ASSERT_EQ(made.status, 0) << made.err;

    std::string key = place.key();
    EXPECT_EQ(key.size(), 32u);
    for (char c : key)
        EXPECT_TRUE(isalnum((unsigned char)c)) << key;
    EXPECT_EQ(made.out.find(key), std::string::npos);
    EXPECT_EQ(readFile(place.net + "Return.txt"), "");
    EXPECT_EQ(readFile(place.work + "/C:/NetworkSetting.txt"), place.net);

    // A server of one's own that answers through the reply file.
    writeExecutable(place.root() + "/replier.sh",
                  "#!/bin/sh\nprintf '/printf replied %s' \"$2\" > \"" + place.net + "Return.txt\"\n");
    RunResult added = place.setup({"add", "my net", "replier", "replier.sh"});
    EXPECT_EQ(added.status, 0) << added.err;

    RunOptions session;
    session.workDir = place.work;
    session.input = "clocker " + key + "\nargecho " + key + " \"a b\"\n\nreplier " + key +
                    " x\n/foff\nclocker " + key + "\n/end\n";
    RunResult run = place.scratch.run(programPath("morvalo"), {key}, session);
    EXPECT_EQ(withoutTimes(run.out),
              banner + ">\n<time>\n\n>" + realPath(place.net + "argecho/argecho.exe") +
                  "\na b\n>replied x\n>>\n<time>\n\n>" + closing326);
}

TEST(NetSetup, KeepsAKeyUnlessToldAndShowsItOnlyWhenAsked)
{
    Place place;
    ASSERT_EQ(place.create().status, 0);
    std::string key = place.key();

    RunResult again = place.create();
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("--new-key"), std::string::npos) << again.err;
    EXPECT_EQ(place.key(), key);

    RunResult kept = place.create({"--keep-key"});
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(place.key(), key);

    RunResult renewed = place.create({"--new-key"});
    EXPECT_EQ(renewed.status, 0);
    EXPECT_NE(place.key(), key);
    for (const RunResult* run : {&again, &kept, &renewed}) {
        EXPECT_EQ(run->out.find(key), std::string::npos);
        EXPECT_EQ(run->out.find(place.key()), std::string::npos);
        EXPECT_EQ(run->err.find(place.key()), std::string::npos);
    }

    RunResult shown = place.create({"--keep-key", "--show-key"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("access key: " + place.key() + "\n"), std::string::npos) << shown.out;

    // A key of one's own is kept and shown whole, whatever its length.
    const std::string own(40, 'k');
    writeFile(place.net + "Key.txt", own);
    RunResult ownShown = place.create({"--keep-key", "--show-key"});
    EXPECT_EQ(ownShown.status, 0);
    EXPECT_EQ(place.key(), own);
    EXPECT_NE(ownShown.out.find("access key: " + own + "\n"), std::string::npos) << ownShown.out;
}

TEST(NetSetup, MisuseFailsWithAMessageAndChangesNothing)
{
    Place place;
    ASSERT_EQ(place.create().status, 0);
    writeExecutable(place.root() + "/mine.sh", "#!/bin/sh\n");
    writeFile(place.root() + "/notes.txt", "not a program\n");
    ASSERT_EQ(place.setup({"add", "my net", "mine", "mine.sh"}).status, 0);
    std::string key = place.key();

    // err, where given, is the whole complaint.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err = "";
    } cases[] = {
        {{}, 2},
        {{"lay"}, 2},
        {{"create", "only-one"}, 2},
        {{"create", "--force", "a", "b"}, 2},
        // A key cannot be both replaced and kept.
        {{"create", "--new-key", "--keep-key", "my net", "desk"}, 2},
        {{"create", "--keep-key", "--new-key", "my net", "desk"}, 2},
        {{"create", "my net", "desk", "--group"}, 2},
        {{"create", "--group"}, 2, "morvalo-netsetup: create: --group needs a group\ntry 'morvalo-netsetup --help'\n"},
        // An empty group (an unset variable) names no group, root's least.
        {{"create", "--group", "", "new net", "desk"}, 1, "morvalo-netsetup: no group  is known here\n"},
        {{"create", "--group=", "new net", "desk"}, 1, "morvalo-netsetup: no group  is known here\n"},
        // A number names a group only up to the largest a group can have.
        {{"create", "--group", "2147483648", "new net", "desk"}, 1,
         "morvalo-netsetup: no group 2147483648 is known here\n"},
        {{"create", "--group", "99999999999999999999", "new net", "desk"}, 1,
         "morvalo-netsetup: no group 99999999999999999999 is known here\n"},
        {{"create", "--group", "12x", "new net", "desk"}, 1, "morvalo-netsetup: no group 12x is known here\n"},
        {{"create", "--group", "x", "--no-group", "new net", "desk"}, 2},
        {{"create", "--new-key", "--group", "no such group here", "my net", "desk"}, 1},
        {{"add", "my net", "x"}, 2},
        {{"add", "no net", "x", "mine.sh"}, 1},
        {{"add", "my net", "x", "missing.sh"}, 1},
        {{"add", "my net", "x", "notes.txt"}, 1}, // not executable
        {{"add", "my net", "x", "."}, 1},         // a folder
        {{"add", "my net", "mine", "mine.sh"}, 1}, // exists already
        {{"add", "my net", "a/b", "mine.sh"}, 1},
        {{"add", "my net", "..", "mine.sh"}, 1},
        {{"add", "my net", "two words", "mine.sh"}, 1},
        {{"add", "my net", std::string(64, 'n'), "mine.sh"}, 1},
    };
    for (const Case& c : cases) {
        RunResult run = place.setup(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0] + " ... " + c.args.back();
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_NE(run.err, "") << what;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err) << what;
        }
        EXPECT_EQ(run.out, "") << what;
    }
    EXPECT_EQ(place.key(), key);
    EXPECT_FALSE(fileExists(place.root() + "/new net"));
    EXPECT_FALSE(fileExists(place.root() + "/a"));
    EXPECT_FALSE(fileExists(place.root() + "/no net"));
    EXPECT_FALSE(fileExists(place.net + "x"));
    EXPECT_FALSE(fileExists(place.net + std::string(64, 'n')));
}

// The commands an owner needs, and options wherever they stand: each row
// runs on a network of its own with the server mine, after what it
// prepares, and names a path that must be there afterwards and one that
// must not (relative to the place's root).
TEST(NetSetup, CommandsTakeOptionsAnywhereAndDoWhatTheyAreAskedOnly)
{
    const auto noSeparator = [](const Place& place) {
        writeFile(place.work + "/C:/NetworkSetting.txt", place.net.substr(0, place.net.size() - 1));
    };
    const auto lineBreak = [](const Place& place) { writeFile(place.work + "/C:/NetworkSetting.txt", place.net + "\n"); };
    const auto unexecutable = [](const Place& place) { chmod((place.net + "mine/mine.exe").c_str(), 0644); };
    // The network laid out for a group by hand, its key and reply file left
    // its owner's.
    const auto forGroup = [](const Place& place) {
        chown(place.net.c_str(), (uid_t)-1, 64200);
        chmod(place.net.c_str(), 02775);
    };
    // A working folder for the co-user.
    const auto coDesk = [](const Place& place) {
        mkdir((place.root() + "/co desk").c_str(), 0755);
        mkdir((place.root() + "/co desk/C:").c_str(), 0755);
        writeFile(place.root() + "/co desk/C:/NetworkSetting.txt", place.net);
        openToEveryone(place.root());
    };
    struct Case {
        std::string what;
        std::vector<std::string> args;
        int status;
        std::string out; // what the standard output holds
        std::string there, gone;
        std::function<void(const Place&)> prepare = nullptr;
        const UserIds* user = nullptr;
    } cases[] = {
        {"an option after the operands", {"add", "my net", "two", "mine.sh", "--replace"}, 0,
         "server two added as ", "my net/two/two.exe", ""},
        {"an option between them", {"add", "my net", "--replace", "mine", "mine.sh"}, 0, "server mine added", "", ""},
        {"a name with a dash before --", {"add", "my net", "-x", "mine.sh"}, 2, "", "", "my net/-x"},
        {"a name with a dash after --", {"add", "--", "my net", "-x", "mine.sh"}, 0, "", "my net/-x/-x.exe", ""},
        {"create's options after its folders", {"create", "my net", "desk", "--keep-key", "--show-key"}, 0,
         "access key: ", "", ""},
        {"an option's word after -- is a folder", {"create", "--keep-key", "--", "my net", "--new-key"}, 0, "",
         "--new-key/C:/NetworkSetting.txt", ""},
        {"desk", {"desk", "my net", "other desk"}, 0, "/other desk' && morvalo \"$(cat '", "other desk/C:", ""},
        {"desk without a network", {"desk", "no net", "other desk"}, 1, "", "", "other desk"},
        {"list", {"list", "my net"}, 0, "argecho  can run\nclocker  can run\ngo  can run\nmine  can run\n", "", ""},
        {"list: a program that cannot run", {"list", "my net"}, 0, "mine  cannot run: mine/mine.exe is not executable",
         "", "", unexecutable},
        {"remove", {"remove", "my net", "mine"}, 0, "server mine removed from ", "my net/clocker", "my net/mine"},
        {"remove: what a link in the folder points at stays", {"remove", "my net", "mine"}, 0, "",
         "outside/notes.txt", "my net/mine",
         [](const Place& place) {
             mkdir((place.root() + "/outside").c_str(), 0755);
             writeFile(place.root() + "/outside/notes.txt", "mine\n");
             symlink((place.root() + "/outside").c_str(), (place.net + "mine/data").c_str());
         }},
        {"remove: a folder of more names than are taken at a time", {"remove", "my net", "mine"}, 0, "",
         "my net/clocker", "my net/mine",
         [](const Place& place) {
             mkdir((place.net + "mine/logs").c_str(), 0755);
             for (int i = 0; i < 40; i++) {
                 writeFile(place.net + "mine/data" + std::to_string(i), "x");
                 writeFile(place.net + "mine/logs/day" + std::to_string(i), "x");
             }
         }},
        {"remove: no such server", {"remove", "my net", "nosuch"}, 1, "", "", ""},
        {"remove: a name that leaves the network", {"remove", "my net", ".."}, 1, "", "my net/Key.txt", ""},
        {"check", {"check", "desk"}, 0, "ok    server ", "", ""},
        {"check: no setting file", {"check", "nowhere"}, 1, "FAIL  setting file ", "", ""},
        {"check: no trailing separator", {"check", "desk"}, 1, " without its trailing separator", "", "", noSeparator},
        {"check: a line break after the path", {"check", "desk"}, 1, " ends its path in a line break", "", "", lineBreak},
        {"check: a program that cannot run", {"check", "desk"}, 1, "FAIL  server ", "", "", unexecutable},
        {"check: a group's network whose key only its owner reads", {"check", "desk"}, 1, "FAIL  key file ", "", "",
         forGroup},
        {"check: a group's network, by one not in the group", {"check", "co desk"}, 1, ", which you are not in", "",
         "",
         [=](const Place& place) {
             forGroup(place);
             coDesk(place);
         },
         &coUser},
        {"check: a key only its owner reads, by another", {"check", "co desk"}, 1, "FAIL  key file ", "", "", coDesk,
         &coUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.user && !canBecomeOtherUsers())
            continue;
        Place place;
        ASSERT_EQ(place.create().status, 0);
        writeExecutable(place.root() + "/mine.sh", "#!/bin/sh\n");
        ASSERT_EQ(place.setup({"add", "my net", "mine", "mine.sh"}).status, 0);
        std::string key = place.key();
        if (c.prepare)
            c.prepare(place);
        RunResult run = place.setup(c.args, c.user);
        EXPECT_EQ(run.status, c.status) << run.err << run.out;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        // check says what it finds on the standard output, fault or not.
        if (c.args[0] == "check") {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err.empty(), c.status == 0) << run.err;
        }
        if (!c.there.empty()) {
            EXPECT_TRUE(fileExists(place.root() + "/" + c.there)) << c.there;
        }
        if (!c.gone.empty()) {
            EXPECT_FALSE(fileExists(place.root() + "/" + c.gone)) << c.gone;
        }
        EXPECT_EQ(place.key(), key) << "no command here touches the key";
    }
}

TEST(NetSetup, TellsItsVersionAndHelpsWithinEightyColumns)
{
    Place place;
    RunResult version = place.setup({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "morvalo-netsetup " NETWORK_VERSION "\n");
    EXPECT_EQ(version.err, "");

    RunResult help = place.setup({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"create", "desk", "add", "list", "remove", "check", "--new-key", "--keep-key",
                             "--show-key", "--group", "--no-group", "--replace", "--version"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    std::istringstream lines(help.out);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
    EXPECT_EQ(place.setup({"-h"}).out, help.out);
    EXPECT_EQ(place.setup({"list", "--help"}).out, help.out) << "a command's --help";
    // Without a command the same text is the complaint.
    RunResult bare = place.setup({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, help.out);
}

// Links planted in the network's place never carry a write outside it:
// every file is made afresh under a new name and renamed over the link.
TEST(NetSetup, WritesNoFileThroughAPlantedLink)
{
    const char* planted[] = {"Key.txt.new", "Key.txt", "Return.txt", "Return.txt.new",
                             "clocker/clocker.exe", "go/go.exe.new"};
    for (const char* name : planted) {
        SCOPED_TRACE(name);
        Place place;
        ASSERT_EQ(place.create().status, 0);
        std::string outside = place.root() + "/outside.txt";
        writeFile(outside, "the user's own notes\n");
        chmod(outside.c_str(), 0644);
        std::string at = place.net + name;
        unlink(at.c_str());
        ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);

        RunResult renewed = place.create({"--new-key"});
        EXPECT_EQ(renewed.status, 0) << renewed.err;
        EXPECT_EQ(readFile(outside), "the user's own notes\n");
        EXPECT_EQ(permissions(outside), 0644);
        EXPECT_FALSE(isLink(at));
        EXPECT_TRUE(isPlainFile(place.net + "Key.txt"));
        EXPECT_EQ(permissions(place.net + "Key.txt"), 0600);
        EXPECT_EQ(place.key().size(), 32u);
        EXPECT_EQ(readFile(place.net + "Return.txt"), "");
    }
    // The setting file too.
    Place place;
    ASSERT_EQ(place.create().status, 0);
    std::string outside = place.root() + "/outside.txt";
    writeFile(outside, "kept\n");
    std::string setting = place.work + "/C:/NetworkSetting.txt";
    unlink(setting.c_str());
    ASSERT_EQ(symlink(outside.c_str(), setting.c_str()), 0);
    EXPECT_EQ(place.create({"--keep-key"}).status, 0);
    EXPECT_EQ(readFile(outside), "kept\n");
    EXPECT_EQ(readFile(setting), place.net);

    // A server folder that is a link would carry the copy outside: refused.
    std::string elsewhere = place.root() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    writeExecutable(place.root() + "/mine.sh", "#!/bin/sh\n");
    ASSERT_EQ(symlink(elsewhere.c_str(), (place.net + "mine").c_str()), 0);
    RunResult added = place.setup({"add", "--replace", "my net", "mine", "mine.sh"});
    EXPECT_EQ(added.status, 1);
    EXPECT_NE(added.err, "");
    ASSERT_EQ(unlink((place.net + "clocker/clocker.exe").c_str()), 0);
    ASSERT_EQ(rmdir((place.net + "clocker").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (place.net + "clocker").c_str()), 0);
    RunResult renewed = place.create({"--new-key"});
    EXPECT_EQ(renewed.status, 1);
    EXPECT_NE(renewed.err, "");
    EXPECT_FALSE(fileExists(elsewhere + "/mine.exe"));
    EXPECT_FALSE(fileExists(elsewhere + "/clocker.exe"));
}

// Every folder and file has its mode from the tool, whatever the user's
// file mask: a network is its owner's alone, and a key that was readable
// by others is kept as the owner's only.
TEST(NetSetup, EveryModeIsTheToolsWhateverTheFileMask)
{
    for (mode_t mask : {0000, 0077}) {
        SCOPED_TRACE(mask);
        Place place;
        writeExecutable(place.root() + "/mine.sh", "#!/bin/sh\n");
        mode_t before = umask(mask);
        RunResult made = place.create();
        RunResult added = place.setup({"add", "my net", "mine", "mine.sh"});
        writeFile(place.net + "Key.txt", "my own key");
        chmod((place.net + "Key.txt").c_str(), 0644);
        RunResult kept = place.create({"--keep-key"});
        umask(before);
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_EQ(added.status, 0) << added.err;
        ASSERT_EQ(kept.status, 0) << kept.err;
        EXPECT_EQ(place.key(), "my own key");
        const std::pair<std::string, int> modes[] = {
            {place.net, 0755},
            {place.net + "Key.txt", 0600},
            {place.net + "Return.txt", 0600},
            {place.net + "clocker", 0755},
            {place.net + "clocker/clocker.exe", 0755},
            {place.net + "mine", 0755},
            {place.net + "mine/mine.exe", 0755},
            {place.work, 0755},
            {place.work + "/C:", 0755},
            {place.work + "/C:/NetworkSetting.txt", 0644},
        };
        for (const auto& [path, mode] : modes)
            EXPECT_EQ(permissions(path), mode) << path;
    }
}

// A create that fails half-way over a network that was there takes back
// only what it made: the network's key and reply file stay.
TEST(NetSetup, AFailedCreateOverANetworkKeepsItsKeyAndReplyFile)
{
    for (const char* keyOption : {"--new-key", "--keep-key"}) {
        SCOPED_TRACE(keyOption);
        Place place;
        ASSERT_EQ(place.create().status, 0);
        std::string key = place.key();
        // A folder where the last server's program goes: its copy fails.
        ASSERT_EQ(unlink((place.net + "go/go.exe").c_str()), 0);
        ASSERT_EQ(mkdir((place.net + "go/go.exe").c_str(), 0755), 0);
        RunResult failed = place.create({keyOption});
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("go.exe"), std::string::npos) << failed.err;
        EXPECT_TRUE(isPlainFile(place.net + "Key.txt"));
        EXPECT_TRUE(isPlainFile(place.net + "Return.txt"));
        if (std::string(keyOption) == "--keep-key") {
            EXPECT_EQ(place.key(), key);
        }
        EXPECT_TRUE(isPlainFile(place.net + "clocker/clocker.exe"));
    }
}

// Another user who may write the working folder and the network folder
// plants links where the tool adds names of its own: the working folder's
// C:, a server folder. Root's run is refused, and writes nothing where the
// links point.
TEST(NetSetup, RefusesLinksAnotherUserPlanted)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    for (const char* planted : {"desk/C:", "my net/clocker"}) {
        SCOPED_TRACE(planted);
        Place place;
        openToEveryone(place.root());
        std::string elsewhere = place.root() + "/elsewhere";
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
        writeFile(elsewhere + "/NetworkSetting.txt", "/their/net/\n");
        for (const std::string& shared : {place.net, place.work}) {
            ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
            ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
        }
        std::string at = place.root() + "/" + planted;
        ASSERT_EQ(runAsUser(coUser, [&] { return symlink(elsewhere.c_str(), at.c_str()); }), 0);

        RunResult run = place.create();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("(a link?)"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(elsewhere + "/NetworkSetting.txt"), "/their/net/\n");
        EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{"NetworkSetting.txt"});
        EXPECT_FALSE(fileExists(place.net + "Key.txt")) << "a refused run changes nothing";
    }
}

// Another user who may write the network folder swaps each server folder
// for a link to a folder of root's, back and forth, while root lays the
// network out again and again: whatever moment a run meets, no copy ever
// lands in root's folder. A run may fail when it meets a link; it then
// takes back what it made.
TEST(NetSetup, AnotherUserSwappingServerFoldersNeverCarriesACopyOutOfTheNetwork)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    Place place;
    openToEveryone(place.root());
    std::string roots = place.root() + "/root's own";
    ASSERT_EQ(mkdir(roots.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(place.net.c_str(), 0777), 0);
    ASSERT_EQ(chmod(place.net.c_str(), 0777), 0);
    std::string ready = place.net + "swapping";
    int swapper = startAsUser(coUser, [&] {
        for (const char* name : shippedServers) {
            std::string folder = place.net + name;
            if (mkdir(folder.c_str(), 0755) != 0 || symlink(roots.c_str(), (folder + ".swap").c_str()) != 0)
                return 1;
        }
        writeFile(ready, "");
        for (;;)
            for (const char* name : shippedServers) {
                std::string folder = place.net + name;
                renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, (folder + ".swap").c_str(), RENAME_EXCHANGE);
            }
    });
    ASSERT_GT(swapper, 0);
    for (int wait = 0; wait < 500 && !fileExists(ready); wait++)
        usleep(10000);
    ASSERT_TRUE(fileExists(ready));
    int laidOut = 0;
    for (int run = 0; run < 20; run++) {
        RunResult result = place.create({"--new-key"});
        EXPECT_NE(result.status, 2) << result.err;
        laidOut += result.status == 0;
    }
    stopStartedUser(swapper);
    EXPECT_EQ(namesIn(roots), std::vector<std::string>{}) << laidOut << " of 20 runs laid the network out";
}

// A network for a group: its folders, key and reply file are the group's.
// A member who is not the one who laid it out runs the browser with the
// key, takes and empties replies, and adds servers that the others use.
TEST(NetSetup, AGroupsMembersShareANetworkOneOfThemLaidOut)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    const unsigned group = 64200;
    const UserIds creator = {64201, 64201, {group}};
    const UserIds member = {64202, 64202, {group}};
    Place place;
    openToEveryone(place.root());
    handOver(place.root(), creator);
    std::string memberDesk = place.root() + "/member's desk";
    ASSERT_EQ(mkdir(memberDesk.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((memberDesk + "/C:").c_str(), 0755), 0);
    writeFile(memberDesk + "/C:/NetworkSetting.txt", place.net);
    handOver(memberDesk, member);
    writeExecutable(place.root() + "/replier.sh",
                    "#!/bin/sh\nprintf '/printf replied %s' \"$2\" > \"" + place.net + "Return.txt\"\n");

    RunResult made = place.setup({"create", "--group", std::to_string(group), "my net", "desk"}, &creator);
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::pair<std::string, int>> modes = {
        {place.net, 02775}, {place.net + "Key.txt", 0640}, {place.net + "Return.txt", 0660}};
    for (const char* server : shippedServers)
        modes.push_back({place.net + server, 02775});
    for (const auto& [path, mode] : modes) {
        EXPECT_EQ(permissions(path), mode) << path;
        EXPECT_EQ(groupOf(path), (long)group) << path;
    }

    RunResult added = place.setup({"add", "my net", "replier", "replier.sh"}, &member);
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(permissions(place.net + "replier"), 02775);
    EXPECT_EQ(groupOf(place.net + "replier"), (long)group);
    EXPECT_EQ(permissions(place.net + "replier/replier.exe"), 0755);

    // A member who lays the network out again, without --group, keeps it
    // the group's, and is told so.
    RunResult again = place.setup({"create", "--keep-key", "my net", "member's desk"}, &member);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("kept: laid out for the group 64200"), std::string::npos) << again.out;
    for (const auto& [path, mode] : modes) {
        EXPECT_EQ(permissions(path), mode) << path;
        EXPECT_EQ(groupOf(path), (long)group) << path;
    }

    std::string key = place.key();
    struct Turn {
        const UserIds* user;
        std::string desk;
        std::string word;
    };
    for (const Turn& turn : {Turn{&member, memberDesk, "member"}, Turn{&creator, place.work, "creator"}}) {
        SCOPED_TRACE(turn.word);
        RunOptions session;
        session.user = turn.user;
        session.workDir = turn.desk;
        session.input = "replier " + key + " " + turn.word + "\n/end\n";
        RunResult run = place.scratch.run(programPath("morvalo"), {key}, session);
        EXPECT_EQ(run.out, banner + ">replied " + turn.word + "\n>" + closing326);
        EXPECT_EQ(readFile(place.net + "Return.txt"), "") << "taken and emptied";
        EXPECT_EQ(permissions(place.net + "Return.txt"), 0660);
    }

    // Its owner makes it theirs alone again.
    RunResult own = place.setup({"create", "--keep-key", "--no-group", "my net", "desk"}, &creator);
    ASSERT_EQ(own.status, 0) << own.err;
    for (const auto& [path, mode] : std::vector<std::pair<std::string, int>>{
             {place.net, 0755}, {place.net + "Key.txt", 0600}, {place.net + "Return.txt", 0600}, {place.net + "go", 0755}})
        EXPECT_EQ(permissions(path), mode) << path;
}

// A run as a plain user that gives an existing folder of theirs to a
// group, and then fails, gives the folder back its mode and group; a
// group the user is not in is refused with the reason.
TEST(NetSetup, AFailedGroupCreateGivesAFolderBackItsModeAndGroup)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    const UserIds owner = {64211, 64211, {64210}};
    Place place;
    openToEveryone(place.root());
    ASSERT_EQ(mkdir(place.net.c_str(), 0700), 0);
    // A folder where the last server's program goes: its copy fails.
    ASSERT_EQ(mkdir((place.net + "go").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((place.net + "go/go.exe").c_str(), 0700), 0);
    handOver(place.root(), owner);
    for (const char* group : {"64210", "64299"}) {
        SCOPED_TRACE(group);
        RunResult run = place.setup({"create", "--group", group, "my net", "desk"}, &owner);
        EXPECT_EQ(run.status, 1);
        if (std::string(group) == "64299") {
            EXPECT_NE(run.err.find("to the group 64299: you are not a member of that group"), std::string::npos)
                << run.err;
        }
        for (const std::string& path : {place.net, place.net + "go"}) {
            EXPECT_EQ(permissions(path), 0700) << path;
            EXPECT_EQ(groupOf(path), 64211) << path;
        }
        EXPECT_FALSE(fileExists(place.net + "Key.txt"));
        EXPECT_FALSE(fileExists(place.net + "clocker"));
    }
}

// A folder name is the name as given, a trailing line feed included;
// a network path that the setting file cannot carry is refused.
TEST(NetSetup, NamesAreTakenExactlyAsGiven)
{
    Place place;
    ASSERT_EQ(place.create().status, 0);
    std::string key = place.key();
    writeFile(place.net + "Return.txt", "/print pending\n");

    for (const char* tail : {"\n", "\r", "\x1a", "\n\n"}) {
        std::string name = std::string("my net") + tail;
        SCOPED_TRACE(name);
        for (const std::vector<std::string>& options :
             std::vector<std::vector<std::string>>{{}, {"--new-key"}, {"--keep-key"}}) {
            std::vector<std::string> args = {"create"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(name);
            args.push_back("desk");
            RunResult run = place.setup(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("line break"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fileExists(place.root() + "/" + name));
        }
    }
    EXPECT_EQ(place.key(), key);
    EXPECT_EQ(readFile(place.net + "Return.txt"), "/print pending\n");
    EXPECT_EQ(readFile(place.work + "/C:/NetworkSetting.txt"), place.net);

    // A working folder whose name ends in a line feed is that folder.
    RunResult other = place.setup({"create", "other net", "desk\n"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(readFile(place.root() + "/desk\n/C:/NetworkSetting.txt"), place.root() + "/other net/");
    EXPECT_EQ(readFile(place.work + "/C:/NetworkSetting.txt"), place.net);
    EXPECT_EQ(place.key(), key);
}

TEST(NetSetup, RefusedCreateLeavesNoFolderBehind)
{
    Place place;
    writeFile(place.root() + "/a file", "");
    // New folders nested deep enough that the network path passes 245
    // characters.
    std::string deep = "new";
    while (place.root().size() + deep.size() < 250)
        deep += "/deeper";
    struct Case {
        std::string what, net, work;
    } cases[] = {
        {"network path too long", deep, "desk"},
        {"network path too long, working folder new too", deep, "new desk/inner"},
        {"working folder cannot be made", "new/net", "a file/desk"},
        {"network folder cannot be made", "new/../a file/net", "desk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult run = place.setup({"create", c.net, c.work});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fileExists(place.root() + "/new"));
        EXPECT_FALSE(fileExists(place.root() + "/desk"));
        EXPECT_FALSE(fileExists(place.root() + "/new desk"));
    }
    // A folder that was there before stays.
    ASSERT_EQ(mkdir((place.root() + "/new").c_str(), 0755), 0);
    EXPECT_EQ(place.setup({"create", "new/net", "a file/desk"}).status, 1);
    EXPECT_TRUE(fileExists(place.root() + "/new"));
    EXPECT_FALSE(fileExists(place.root() + "/new/net"));

    // A run that fails half-way, when the last server cannot be placed
    // (a folder stands where its program goes), takes back what it made.
    std::string half = place.root() + "/half net";
    ASSERT_EQ(mkdir(half.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((half + "/go").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((half + "/go/go.exe").c_str(), 0755), 0);
    RunResult failed = place.setup({"create", "half net", "half desk"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("go.exe"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
    for (const char* left : {"/Key.txt", "/Key.txt.new", "/Return.txt", "/clocker", "/argecho"})
        EXPECT_FALSE(fileExists(half + left)) << left;
    EXPECT_TRUE(fileExists(half + "/go/go.exe"));
    EXPECT_FALSE(fileExists(place.root() + "/half desk"));
}

} // namespace
