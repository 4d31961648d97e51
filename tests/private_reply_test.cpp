// SPDX-License-Identifier: MIT
// The browser's reply file of its own: that a browser makes it when it
// starts its first server, where it is made and how its folders are
// guarded, that every server (through the gateway too) is told its name,
// that it is taken before Return.txt by the very rules of Return.txt, that
// nothing a co-user, a cleaner or another browser does gives a browser
// another's line or takes its channel away, and that it goes when the
// browser ends: at the end, on the signals that end a browser, and, for a
// browser killed outright, at the next browser's start.
#include "co_user.h"
#include "files.h"
#include "network.h"
#include "terminal.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <set>
#include <sys/file.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const std::string userNumber = std::to_string(geteuid());

bool startsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

// The test's own environment without the settings that place the private
// folder or name a reply file, and with settings instead.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; entry++) {
        std::string text = *entry;
        if (!startsWith(text, "TMPDIR=") && !startsWith(text, "XDG_RUNTIME_DIR=")
            && !startsWith(text, "MORVALO_REPLY_FILE="))
            environment.push_back(text);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

// Waits (at most five seconds) until the path exists or, with present
// false, is gone.
bool waitForPath(const std::string& path, bool present = true)
{
    for (int i = 0; i < 500; i++) {
        if (fileExists(path) == present)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether path is a browser's own reply file in the user's folder
// userFolder: "<userFolder>/<12 unpredictable letters>/reply".
bool isOwnFileIn(const std::string& path, const std::string& userFolder)
{
    return startsWith(path, userFolder + "/")
        && std::regex_match(path.substr(userFolder.size() + 1), std::regex("[A-Za-z0-9_-]{12}/reply"));
}

// A network whose browsers keep their private folder in a temporary
// folder of the network's own (TMPDIR), with a server probe that notes
// what it was told: its client's process number, the reply file's name
// (or "(unset)") and, when named, the file's and its folder's modes,
// owners and kinds, one line per start in <root>/probe.log.
struct PrivateNetwork {
    PrivateNetwork()
    {
        temporary = net.root() + "/tmp";
        EXPECT_EQ(mkdir(temporary.c_str(), 0700), 0);
        net.writeScriptServer(
            "probe", "f=${MORVALO_REPLY_FILE-(unset)}\n"
                     "{ printf '%s %s' \"$PPID\" \"$f\"\n"
                     "  if [ -n \"$MORVALO_REPLY_FILE\" ]; then\n"
                     "    printf ' file %s folder %s' \"$(stat -c '%a %u %F' \"$f\")\" \"$(stat -c '%a %u %F' \"${f%/*}\")\"\n"
                     "  fi\n"
                     "  printf '\\n'; } >> '"
                         + probeLog() + "'\n");
        net.writeScriptServer("quiet", "exit 0\n");
    }
    // The user's folder a browser makes here.
    std::string folder() const { return temporary + "/morvalo-" + userNumber; }
    // The one browser's file in userFolder (folder() when empty), or ""
    // when there is none, or more than one.
    std::string ownFile(std::string userFolder = "") const
    {
        if (userFolder.empty())
            userFolder = folder();
        std::set<std::string> names = folderNames(userFolder);
        if (names.size() != 1)
            return "";
        std::string file = userFolder + "/" + *names.begin() + "/reply";
        return isOwnFileIn(file, userFolder) && fileExists(file) ? file : "";
    }
    std::string probeLog() const { return net.root() + "/probe.log"; }
    std::vector<std::string> probed() const
    {
        std::vector<std::string> lines;
        std::string log = fileExists(probeLog()) ? readFile(probeLog()) : "";
        for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(log.substr(start, end - start));
        return lines;
    }
    // A server that leaves text through the shell servers' idiom: in the
    // file the variable names, else in Return.txt.
    void writeIdiomReplier(const std::string& name, const std::string& text)
    {
        writeFile(net.root() + "/reply-of-" + name, text);
        net.writeScriptServer(name, "net=$(head -n 1 C:/NetworkSetting.txt)\n"
                                    "cat '" + net.root() + "/reply-of-" + name
                                        + "' > \"${MORVALO_REPLY_FILE:-${net}Return.txt}\"\n");
    }
    RunResult browse(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                     const std::vector<std::string>& settings = {}) const
    {
        RunOptions options;
        options.input = input;
        options.customEnvironment = true;
        options.environment = environmentWith(settings);
        bool placed = false;
        for (const std::string& setting : settings)
            placed = placed || startsWith(setting, "TMPDIR=");
        if (!placed)
            options.environment.push_back("TMPDIR=" + temporary);
        RunResult run = net.run(programPath(program), args, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 0);
        return run;
    }

    TestNetwork net;
    std::string temporary;
};

// The three releases and how each runs "probe KEY" and ends.
struct Release {
    const char* program;
    std::vector<std::string> args;
    std::string probeThenEnd;
};
const std::vector<Release> releases = {
    {"morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n"},
    {"morvalo-3.25E", {}, "/foff\nprobe KEY\n/end\n"},
    {"morvalo-2.00E", {}, "probe KEY\n/end\n"},
};

// The first word of a probe line: the client's process number; the
// second: the reply file it was told.
std::string clientOf(const std::string& probeLine)
{
    return probeLine.substr(0, probeLine.find(' '));
}
std::string fileOf(const std::string& probeLine)
{
    size_t start = probeLine.find(' ') + 1;
    return probeLine.substr(start, probeLine.find(' ', start) - start);
}
// The rest, after the file: its mode, owner and kind, and its folder's.
std::string factsOf(const std::string& probeLine)
{
    return probeLine.substr(clientOf(probeLine).size() + 1 + fileOf(probeLine).size());
}
const std::string ownFacts = " file 600 " + userNumber + " regular empty file folder 700 " + userNumber + " directory";

TEST(PrivateReply, EachReleaseNamesAFileOfItsOwnToItsServersAndRemovesItAtTheEnd)
{
    for (const Release& release : releases) {
        SCOPED_TRACE(release.program);
        PrivateNetwork place;
        place.browse(release.program, release.args, "/ver\n/end\n");
        EXPECT_FALSE(fileExists(place.folder())) << "a browser that starts no server makes no file";
        place.browse(release.program, release.args, release.probeThenEnd);
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_TRUE(isOwnFileIn(fileOf(probed[0]), place.folder())) << probed[0];
        EXPECT_EQ(factsOf(probed[0]), ownFacts);
        EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{}) << "removed at the end";
        EXPECT_EQ(folderNames(place.net.netDir()), (std::set<std::string>{"Key.txt", "Return.txt", "probe", "quiet"}));
    }
}

// The runtime folder when the system names a usable one; else $TMPDIR;
// else, where that is missing or no temporary folder, /tmp. The modes
// are the browser's own, whatever the file mask.
TEST(PrivateReply, TheRuntimeFolderElseTheTemporaryFolderElseTmp)
{
    struct Case {
        const char* what;
        std::string runtimeSetting; // after "XDG_RUNTIME_DIR="; "-" for none
        std::string temporarySetting; // after "TMPDIR="; "<tmp>" for the network's own
        std::string userFolder;       // where the user's folder is expected
        mode_t mask;
    };
    const std::string inTmp = "/tmp/morvalo-" + userNumber;
    const std::vector<Case> cases = {
        {"a runtime folder", "<run>", "<tmp>", "<run>/morvalo", 022},
        {"none", "-", "<tmp>", "<tmp>/morvalo-" + userNumber, 022},
        {"an empty setting", "", "<tmp>", "<tmp>/morvalo-" + userNumber, 022},
        {"a relative path", "run", "<tmp>", "<tmp>/morvalo-" + userNumber, 022},
        {"a folder that does not exist", "<run>/missing", "<tmp>", "<tmp>/morvalo-" + userNumber, 022},
        {"a temporary folder that does not exist", "-", "<tmp>/missing", inTmp, 022},
        {"the root folder as the temporary folder", "-", "/", inTmp, 022},
        {"a file mask that takes the owner's rights", "-", "<tmp>", "<tmp>/morvalo-" + userNumber, 0777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateNetwork place;
        std::string run = place.net.root() + "/run";
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
        auto placed = [&](std::string value) {
            if (startsWith(value, "<run>"))
                return run + value.substr(5);
            if (startsWith(value, "<tmp>"))
                return place.temporary + value.substr(5);
            return value;
        };
        std::vector<std::string> settings = {"TMPDIR=" + placed(c.temporarySetting)};
        if (c.runtimeSetting != "-")
            settings.push_back("XDG_RUNTIME_DIR=" + placed(c.runtimeSetting));
        place.writeIdiomReplier("replier", "/print answered");
        mode_t before = umask(c.mask);
        RunResult result = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\nreplier KEY\n/end\n", settings);
        umask(before);
        EXPECT_NE(result.out.find(">\nanswered\n>"), std::string::npos) << result.out;
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_TRUE(isOwnFileIn(fileOf(probed[0]), placed(c.userFolder))) << probed[0];
        EXPECT_EQ(factsOf(probed[0]), ownFacts);
        std::string file = fileOf(probed[0]);
        EXPECT_FALSE(fileExists(file.substr(0, file.rfind('/')))) << "removed at the end";
        EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
    }
}

// The same reply, left in Return.txt by one server and in the private file
// by another, gives the same transcript and leaves both files empty: the
// private file is read by the reply file's own rules.
TEST(PrivateReply, ItsReplyIsTakenByTheRulesOfTheReplyFile)
{
    const std::vector<std::string> replies = {
        "/print plain",
        "/print two\n/print lines\n",
        "/print carriage\r\nreturn",
        "/print ends at\x1a Ctrl-Z",
        "/printf no line feed",
        "",
        "   ",
        "/end\n",
        "/end",
        "second KEY",
        "/print " + std::string(1100, 'x'),
    };
    for (const char* program : {"morvalo", "morvalo-3.25E"}) {
        for (const std::string& reply : replies) {
            SCOPED_TRACE(std::string(program) + ": " + testing::PrintToString(reply.substr(0, 40)));
            std::string transcripts[2];
            for (int own = 0; own < 2; own++) {
                PrivateNetwork place;
                std::string target = own ? "\"$MORVALO_REPLY_FILE\"" : "'" + place.net.netDir() + "Return.txt'";
                writeFile(place.net.root() + "/reply", reply);
                place.net.writeScriptServer("answer", "cat '" + place.net.root() + "/reply' > " + target + "\n");
                place.net.writeScriptServer("second", "printf '/print chained' > " + target + "\n");
                std::vector<std::string> args;
                if (std::string(program) == "morvalo")
                    args.push_back("KEY");
                RunResult run = place.browse(program, args, "/foff\nanswer KEY\n/print after\n/end\n");
                transcripts[own] = run.out;
                EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
                EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{});
            }
            EXPECT_EQ(transcripts[1], transcripts[0]);
        }
    }
}

TEST(PrivateReply, TheOwnFileGoesFirstAndReturnTxtWhenItHoldsNothing)
{
    for (const char* program : {"morvalo", "morvalo-3.25E"}) {
        SCOPED_TRACE(program);
        PrivateNetwork place;
        place.net.writeScriptServer("both", "printf '/print mine' > \"$MORVALO_REPLY_FILE\"\n"
                                            "printf '/print shared' > '" + place.net.netDir() + "Return.txt'\n");
        place.net.writeScriptServer("quiet", "exit 0\n");
        bool current = std::string(program) == "morvalo";
        RunResult run = place.browse(program, current ? std::vector<std::string>{"KEY"} : std::vector<std::string>{},
                                     "/foff\nboth KEY\nquiet KEY\nquiet KEY\n/end\n");
        EXPECT_EQ(run.out, (current ? banner326 : banner325) + ">>\nmine\n>\nshared\n>>" + (current ? closing326 : ""));
        EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
    }
}

TEST(PrivateReply, TheGatewayPassesTheNameOnUnchanged)
{
    PrivateNetwork place;
    place.net.installServer("go", "morvalo-go");
    place.writeIdiomReplier("replier", "/print through the gateway");
    RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/fon\nprobe KEY\nreplier KEY\n/end\n");
    std::vector<std::string> probed = place.probed();
    ASSERT_EQ(probed.size(), 2u);
    std::string browser = clientOf(probed[0]);
    std::string gateway = clientOf(probed[1]);
    EXPECT_NE(gateway, browser) << "the second probe is started by go";
    EXPECT_EQ(probed[1].substr(gateway.size()), probed[0].substr(browser.size()));
    EXPECT_TRUE(isOwnFileIn(fileOf(probed[0]), place.folder())) << probed[0];
    EXPECT_NE(run.out.find(">\nthrough the gateway\n>"), std::string::npos) << run.out;
    EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
}

// Names inherited from another browser (one browser started by another;
// an environment may even hold the variable twice) are all replaced by the
// browser's own: its servers must not answer into the other's file. The
// test client takes no reply, and takes the names away.
TEST(PrivateReply, InheritedNamesAreReplacedOrTakenAway)
{
    PrivateNetwork place;
    std::string others = place.net.root() + "/others-reply";
    writeFile(others, "");
    place.writeIdiomReplier("replier", "/print answered");
    place.net.writeScriptServer("entries", "env | grep -c '^MORVALO_REPLY_FILE=' >> '" + place.probeLog() + "'\n");
    const std::vector<std::string> inherited = {"MORVALO_REPLY_FILE=" + others, "MORVALO_REPLY_FILE=" + others + "2"};
    RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\nentries KEY\nreplier KEY\n/end\n", inherited);
    std::vector<std::string> probed = place.probed();
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_TRUE(isOwnFileIn(fileOf(probed[0]), place.folder())) << probed[0];
    EXPECT_EQ(probed[1], "1") << "one entry, the browser's own";
    EXPECT_NE(run.out.find(">\nanswered\n>"), std::string::npos) << run.out;
    EXPECT_EQ(readFile(others), "");

    // The test client, started with the names: its server answers into
    // Return.txt, and the named file is left alone.
    RunOptions options;
    options.input = "replier\nKEY\n\n";
    options.customEnvironment = true;
    options.environment = environmentWith(inherited);
    RunResult probe = place.net.run(programPath("runprobe"), {}, options);
    EXPECT_EQ(probe.status, 0);
    EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "/print answered");
    EXPECT_EQ(readFile(others), "");
    EXPECT_FALSE(fileExists(others + "2"));
}

// What a co-user can do to the private folder's places, in a temporary
// folder that all users share: make the user's folder's usual name first
// (whatever it holds, it is not used, and a folder of an unpredictable
// name beside it serves instead: the channel is never switched off), or,
// while a browser runs, take its folder away (a cleaner removes it, or the
// co-user renames it in a temporary folder open to all) and make one of
// the same name with a line at the file's very name. No line of theirs is
// ever run; the browser notices, lays its channel out afresh, and its
// replies keep coming.
enum class CoUserDeed { none, removedByCleaner, renamedAway };

struct CoUserCase {
    const char* what;
    // What holds the usual name before the browser starts (empty: nothing).
    std::function<bool(const std::string& name, const std::string& ownFolder)> plant;
    bool plantedByCoUser;
    CoUserDeed whileRunning;
};

// A browser reading from a pipe and writing to a file, started here so
// that its input can be given a line at a time and signals sent to it.
struct PipedBrowser {
    PipedBrowser(const PrivateNetwork& place, bool hangUpIgnored, const std::vector<std::string>& command = {})
    {
        int in[2];
        if (pipe(in) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> environment = environmentWith({"TMPDIR=" + place.temporary});
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        std::vector<std::string> words = command;
        words.push_back(programPath("morvalo"));
        words.push_back("KEY");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        std::string dir = place.net.workDir();
        outPath = place.net.root() + "/browser-" + std::to_string(++started) + ".out";
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            for (int fd = 3; fd < 256; fd++)
                close(fd);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            // A quit would leave a core file.
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            for (int ending : {SIGINT, SIGQUIT, SIGTERM})
                signal(ending, SIG_DFL);
            signal(SIGHUP, hangUpIgnored ? SIG_IGN : SIG_DFL);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        input = in[1];
    }
    ~PipedBrowser()
    {
        if (input >= 0)
            close(input);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void type(const std::string& text)
    {
        ASSERT_EQ(write(input, text.data(), text.size()), (ssize_t)text.size());
    }
    // How it ended: its exit status, or 1000 + the signal that ended it.
    int end()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    std::string out() const { return readFile(outPath); }
    pid_t pid = -1;
    int input = -1;
    std::string outPath;
    static int started;
};
int PipedBrowser::started = 0;

// Waits (at most five seconds) until the one browser's file is there; its
// path, or "".
std::string waitForOwnFile(const PrivateNetwork& place)
{
    for (int i = 0; i < 500; i++) {
        std::string file = place.ownFile();
        if (!file.empty())
            return file;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// Waits (at most five seconds) until the probe has noted count starts.
bool waitForProbes(const PrivateNetwork& place, size_t count)
{
    for (int i = 0; i < 500; i++) {
        if (place.probed().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(PrivateReply, ACoUserNeitherPlantsALineNorSwitchesTheChannelOff)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    auto folderOpenToAll = [](const std::string& name, const std::string&) {
        return mkdir(name.c_str(), 0777) == 0 && chmod(name.c_str(), 0777) == 0;
    };
    const std::vector<CoUserCase> cases = {
        {"another user's folder", [](const std::string& name, const std::string&) { return mkdir(name.c_str(), 0700) == 0; },
         true, CoUserDeed::none},
        {"another user's folder open to all", folderOpenToAll, true, CoUserDeed::none},
        {"another user's link to a folder of the user's own",
         [](const std::string& name, const std::string& ownFolder) { return symlink(ownFolder.c_str(), name.c_str()) == 0; },
         true, CoUserDeed::none},
        {"another user's file",
         [](const std::string& name, const std::string&) {
             int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             return fd >= 0 && close(fd) == 0;
         },
         true, CoUserDeed::none},
        {"another user's FIFO", [](const std::string& name, const std::string&) { return mkfifo(name.c_str(), 0666) == 0; },
         true, CoUserDeed::none},
        {"the user's own folder open to the group",
         [](const std::string& name, const std::string&) {
             return mkdir(name.c_str(), 0750) == 0 && chmod(name.c_str(), 0750) == 0;
         },
         false, CoUserDeed::none},
        {"the user's own folder open to all", folderOpenToAll, false, CoUserDeed::none},
        {"the folder removed by a cleaner, then made again by another user", nullptr, false, CoUserDeed::removedByCleaner},
        {"the folder renamed away by another user, who makes one again", nullptr, false, CoUserDeed::renamedAway},
    };
    for (const CoUserCase& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateNetwork place;
        // Shared by all, as /tmp is; where folders are renamed away, open
        // to all without the sticky bit, as a group's shared folder may be.
        ASSERT_EQ(chmod(place.temporary.c_str(), c.whileRunning == CoUserDeed::renamedAway ? 0777 : 01777), 0);
        ASSERT_EQ(chmod(place.net.root().c_str(), 0755), 0);
        std::string ownFolder = place.net.root() + "/own";
        ASSERT_EQ(mkdir(ownFolder.c_str(), 0700), 0);
        std::string name = place.folder();
        if (c.plant) {
            bool planted = c.plantedByCoUser ? runAsUser(coUser, [&] { return c.plant(name, ownFolder) ? 0 : 1; }) == 0
                                             : c.plant(name, ownFolder);
            ASSERT_TRUE(planted);
        }
        place.writeIdiomReplier("replier", "/print still answered");
        std::string plantedLog = place.net.root() + "/planted.log";
        place.net.writeScriptServer("planted", "echo ran >> '" + plantedLog + "'\n");

        PipedBrowser browser(place, false);
        browser.type("/foff\nprobe KEY\n");
        ASSERT_TRUE(waitForProbes(place, 1));
        std::string first = fileOf(place.probed()[0]);
        if (c.whileRunning != CoUserDeed::none) {
            if (c.whileRunning == CoUserDeed::removedByCleaner) {
                ASSERT_TRUE(removeTree(name));
            }
            // The co-user knows even the names inside (no co-user can list
            // them; this is the most they could ever do).
            std::string inner = first.substr(0, first.rfind('/'));
            int made = runAsUser(coUser, [&] {
                if (c.whileRunning == CoUserDeed::renamedAway && rename(name.c_str(), (name + ".away").c_str()) != 0)
                    return 1;
                int fd = -1;
                bool ok = mkdir(name.c_str(), 0777) == 0 && chmod(name.c_str(), 0777) == 0
                    && mkdir(inner.c_str(), 0777) == 0 && chmod(inner.c_str(), 0777) == 0
                    && (fd = open(first.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)) >= 0
                    && write(fd, "planted KEY", 11) == 11 && fchmod(fd, 0666) == 0;
                return ok && close(fd) == 0 ? 0 : 1;
            });
            ASSERT_EQ(made, 0);
        }
        browser.type("quiet KEY\nprobe KEY\nreplier KEY\n/end\n");
        EXPECT_EQ(browser.end(), 0);

        EXPECT_FALSE(fileExists(plantedLog)) << "a planted line ran";
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 2u);
        for (size_t i = 0; i < probed.size(); i++) {
            std::string file = fileOf(probed[i]);
            EXPECT_EQ(factsOf(probed[i]), ownFacts) << probed[i];
            std::string userFolder = file.substr(0, file.rfind('/', file.rfind('/') - 1));
            EXPECT_TRUE(userFolder == name || startsWith(userFolder, name + "-")) << probed[i];
            if (c.plant || (i == 1 && c.whileRunning != CoUserDeed::none)) {
                EXPECT_NE(userFolder, name) << "never in or through the name a co-user holds";
            }
        }
        if (c.whileRunning != CoUserDeed::none) {
            EXPECT_NE(fileOf(probed[1]), first) << "laid out afresh";
            EXPECT_EQ(readFile(first), "planted KEY") << "the co-user's file is neither taken nor emptied";
        }
        EXPECT_NE(browser.out().find(">\nstill answered\n>"), std::string::npos) << browser.out();
        EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
        if (c.plant && c.whileRunning == CoUserDeed::none && fileExists(name) && !c.plantedByCoUser) {
            EXPECT_EQ(folderNames(name), std::set<std::string>{});
        }
        EXPECT_EQ(folderNames(ownFolder), std::set<std::string>{});
        // Nothing of the browser's is left: only what others hold.
        for (const std::string& left : folderNames(place.temporary))
            EXPECT_TRUE(left == "morvalo-" + userNumber || left == "morvalo-" + userNumber + ".away") << left;
    }
}

// Browsers are told apart by what they hold, not by process numbers:
// browsers in PID namespaces of their own (containers) have the same
// number, and neither takes the other's file away or runs its replies.
TEST(PrivateReply, BrowsersOfTheSameNumberInOtherPidNamespacesKeepTheirOwnFiles)
{
    const std::vector<std::string> inNamespace = {"/usr/bin/unshare", "--pid", "--fork", "--kill-child"};
    if (access(inNamespace[0].c_str(), X_OK) != 0 || system("/usr/bin/unshare --pid --fork true 2>/dev/null") != 0)
        GTEST_SKIP() << "no PID namespace can be made here (unshare missing or not allowed)";
    PrivateNetwork place;
    place.writeIdiomReplier("replier", "/print first browser's reply");
    PipedBrowser first(place, false, inNamespace);
    first.type("/foff\nprobe KEY\n");
    ASSERT_TRUE(waitForProbes(place, 1));
    std::string firstFile = fileOf(place.probed()[0]);

    RunOptions options;
    options.input = "/foff\nprobe KEY\n/end\n";
    options.customEnvironment = true;
    options.environment = environmentWith({"TMPDIR=" + place.temporary});
    std::vector<std::string> second = {inNamespace.begin() + 1, inNamespace.end()};
    second.push_back(programPath("morvalo"));
    second.push_back("KEY");
    RunResult run = place.net.run(inNamespace[0], second, options);
    EXPECT_EQ(run.status, 0);

    std::vector<std::string> probed = place.probed();
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(clientOf(probed[1]), clientOf(probed[0])) << "the same process number";
    EXPECT_NE(fileOf(probed[1]), firstFile);
    EXPECT_TRUE(fileExists(firstFile)) << "the live browser's file was taken away";
    first.type("replier KEY\n/end\n");
    EXPECT_EQ(first.end(), 0);
    EXPECT_NE(first.out().find(">\nfirst browser's reply\n>"), std::string::npos) << first.out();
    EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{});
}

// Where no place at all can hold a browser's own file, the browser does
// without one, and a person at a terminal is told so once. The places are
// made unusable in a mount namespace of the browser's own: the runtime
// folder named by nobody, $TMPDIR missing, /tmp read-only.
TEST(PrivateReply, WithNoPlaceAtAllAPersonAtATerminalIsToldOnce)
{
    if (system("/usr/bin/unshare --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare missing or not allowed)";
    PrivateNetwork place;
    std::string home = place.net.root() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    TerminalRun run = startAtTerminal(
        place.net, "/usr/bin/unshare",
        {"--mount", "--", "/bin/sh", "-c",
         "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec \"$0\" KEY", programPath("morvalo")},
        home, {"TMPDIR=" + place.temporary + "/missing", "XDG_RUNTIME_DIR="});
    EXPECT_TRUE(expectShown(run, ">"));
    typeKeys(run, "/foff\rquiet KEY\rquiet KEY\r");
    EXPECT_TRUE(expectShown(run, "quiet KEY\r\n"));
    EXPECT_TRUE(expectShown(run, "morvalo: no private reply file can be made (XDG_RUNTIME_DIR, TMPDIR, /tmp):"
                                 " replies come through the network's Return.txt alone\r\n>"));
    EXPECT_TRUE(expectShown(run, "quiet KEY\r\n>"));
    typeKeys(run, "/end\r");
    EXPECT_EQ(waitForEnd(run), 0);
    closeTerminal(run);
    EXPECT_EQ(run.screen.find("no private reply file"), run.screen.rfind("no private reply file")) << run.screen;
}

// What a server leaves at the file's name (a folder with files in it, a
// link, nothing) is cleaned like a file, and the channel goes on.
TEST(PrivateReply, WhatAServerLeavesAtTheFilesNameIsCleanedAndTheChannelGoesOn)
{
    const std::vector<std::pair<const char*, std::string>> deeds = {
        {"a folder with a file in it", "rm -f \"$MORVALO_REPLY_FILE\"; mkdir -p \"$MORVALO_REPLY_FILE/x\"; : > \"$MORVALO_REPLY_FILE/x/y\"\n"},
        {"a link", "rm -f \"$MORVALO_REPLY_FILE\"; ln -s /etc/passwd \"$MORVALO_REPLY_FILE\"\n"},
        {"nothing", "rm -f \"$MORVALO_REPLY_FILE\"\n"},
        {"a new file with a line, renamed over it",
         "printf '/print renamed' > \"$MORVALO_REPLY_FILE.new\"; mv \"$MORVALO_REPLY_FILE.new\" \"$MORVALO_REPLY_FILE\"\n"},
    };
    for (const auto& deed : deeds) {
        SCOPED_TRACE(deed.first);
        PrivateNetwork place;
        place.net.writeScriptServer("leaver", deed.second);
        place.writeIdiomReplier("replier", "/print answered");
        RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nleaver KEY\nprobe KEY\nreplier KEY\n/end\n");
        bool renamed = std::string(deed.first).find("renamed") != std::string::npos;
        EXPECT_EQ(run.out, banner326 + ">>" + (renamed ? "\nrenamed\n" : "") + ">>\nanswered\n>" + closing326);
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_TRUE(isOwnFileIn(fileOf(probed[0]), place.folder())) << probed[0];
        EXPECT_EQ(factsOf(probed[0]), ownFacts);
        EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{});
    }
}

// Leftovers at the places a browser would use (an earlier browser's, one
// killed outright, the files of an earlier layout) never keep a browser
// from a channel of its own in the first place that can hold it; the
// folders of browsers that are gone go, those of live ones stay.
TEST(PrivateReply, LeftoversNeverKeepABrowserFromItsOwnFile)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& userFolder)> leave;
        bool usualFolderUsed;
    };
    auto goneBrowser = [](const std::string& userFolder) {
        ASSERT_EQ(mkdir(userFolder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((userFolder + "/AAAAAAAAAAAA").c_str(), 0700), 0);
        writeFile(userFolder + "/AAAAAAAAAAAA/reply", "planted KEY");
    };
    const std::vector<Case> cases = {
        {"a file at the user's folder's name", [](const std::string& f) { writeFile(f, "reply-123"); }, false},
        {"the user's own folder with a mode of an earlier layout",
         [](const std::string& f) { ASSERT_EQ(mkdir(f.c_str(), 0755), 0); ASSERT_EQ(chmod(f.c_str(), 0755), 0); }, false},
        {"a gone browser's folder with a line in its file", goneBrowser, true},
        {"a gone browser's folder with a folder at its file's name",
         [](const std::string& f) {
             ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(mkdir((f + "/BBBBBBBBBBBB").c_str(), 0700), 0);
             ASSERT_EQ(mkdir((f + "/BBBBBBBBBBBB/reply").c_str(), 0700), 0);
             writeFile(f + "/BBBBBBBBBBBB/reply/x", "");
         },
         true},
        {"files of an earlier layout", [](const std::string& f) {
             ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
             writeFile(f + "/reply-1", "planted KEY");
             writeFile(f + "/notes", "");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateNetwork place;
        std::string plantedLog = place.net.root() + "/planted.log";
        place.net.writeScriptServer("planted", "echo ran >> '" + plantedLog + "'\n");
        place.writeIdiomReplier("replier", "/print answered");
        c.leave(place.folder());
        std::set<std::string> before = folderNames(place.folder());
        RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\nreplier KEY\n/end\n");
        EXPECT_NE(run.out.find(">\nanswered\n>"), std::string::npos) << run.out;
        EXPECT_FALSE(fileExists(plantedLog));
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        std::string file = fileOf(probed[0]);
        std::string userFolder = file.substr(0, file.rfind('/', file.rfind('/') - 1));
        EXPECT_TRUE(c.usualFolderUsed ? userFolder == place.folder() : startsWith(userFolder, place.folder() + "-"))
            << probed[0];
        EXPECT_EQ(factsOf(probed[0]), ownFacts);
        if (c.usualFolderUsed) {
            std::set<std::string> kept;
            for (const std::string& name : before)
                if (name.size() != 12)
                    kept.insert(name);
            EXPECT_EQ(folderNames(place.folder()), kept) << "gone browsers' folders go, other names stay";
        }
    }

    // A live browser's folder, whatever its process number, stays: the
    // browser holds its lock.
    PrivateNetwork place;
    ASSERT_EQ(mkdir(place.folder().c_str(), 0700), 0);
    std::string live = place.folder() + "/CCCCCCCCCCCC";
    ASSERT_EQ(mkdir(live.c_str(), 0700), 0);
    writeFile(live + "/reply", "");
    int held = open(live.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n");
    EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{"CCCCCCCCCCCC"});
    EXPECT_TRUE(fileExists(live + "/reply"));
    close(held);
    place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n");
    EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{}) << "gone once its lock is let go of";
}

// A signal that ends the browser ends it as before (the signal's own
// effect, as a parent sees it), and the file is gone first.
TEST(PrivateReply, TheSignalsThatEndABrowserRemoveItsFileFirst)
{
    struct Case {
        int signal;
        bool whileServerRuns;
    };
    const std::vector<Case> cases = {
        {SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGQUIT, false},
        {SIGTERM, true},  {SIGINT, true},  {SIGHUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.whileServerRuns ? " while a server runs" : " at the prompt"));
        PrivateNetwork place;
        std::string sleeperPid = place.net.root() + "/sleeper.pid";
        place.net.writeScriptServer("sleeper", "echo $$ > '" + sleeperPid + "'\nexec sleep 30\n");
        PipedBrowser browser(place, false);
        browser.type(c.whileServerRuns ? "/foff\nsleeper KEY\n" : "/foff\nprobe KEY\n");
        std::string ownFile = waitForOwnFile(place);
        ASSERT_NE(ownFile, "");
        if (c.whileServerRuns) {
            ASSERT_TRUE(waitForPath(sleeperPid));
        }
        kill(browser.pid, c.signal);
        EXPECT_EQ(browser.end(), 1000 + c.signal);
        EXPECT_FALSE(fileExists(ownFile));
        if (fileExists(sleeperPid) && !readFile(sleeperPid).empty())
            kill(std::stoi(readFile(sleeperPid)), SIGKILL);
    }
}

TEST(PrivateReply, AnIgnoredHangUpStaysIgnoredAndAKilledBrowsersFileGoesAtTheNextStart)
{
    PrivateNetwork place;
    {
        PipedBrowser browser(place, true);
        browser.type("/foff\nprobe KEY\n");
        std::string ownFile = waitForOwnFile(place);
        ASSERT_NE(ownFile, "");
        kill(browser.pid, SIGHUP);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(fileExists(ownFile)) << "the browser goes on";
        browser.type("/end\n");
        EXPECT_EQ(browser.end(), 0);
        EXPECT_FALSE(fileExists(ownFile));
    }
    PipedBrowser killed(place, false);
    killed.type("/foff\nprobe KEY\n");
    std::string killedFile = waitForOwnFile(place);
    ASSERT_NE(killedFile, "");
    kill(killed.pid, SIGKILL);
    EXPECT_EQ(killed.end(), 1000 + SIGKILL);
    EXPECT_TRUE(fileExists(killedFile)) << "a browser killed outright cannot remove its file";
    place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n");
    EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{});
}

// At a terminal the browser hands over to its editing twin, which keeps
// the process (and its number): the twin's file is the one file, named to
// its servers, kept through Ctrl-C at the prompt and removed at the end,
// or when the terminal hangs up.
TEST(PrivateReply, AtATerminalTheEditingTwinHoldsTheOneFile)
{
    for (const Release& release : releases) {
        for (bool hangUp : {false, true}) {
            SCOPED_TRACE(std::string(release.program) + (hangUp ? ", terminal hung up" : ", /end"));
            PrivateNetwork place;
            std::string home = place.net.root() + "/home";
            ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
            TerminalRun run = startAtTerminal(place.net, programPath(release.program), release.args, home,
                                              {"TMPDIR=" + place.temporary, "XDG_RUNTIME_DIR="});
            EXPECT_TRUE(expectShown(run, ">"));
            std::string probeLine = release.probeThenEnd.substr(0, release.probeThenEnd.rfind("/end"));
            for (size_t at; (at = probeLine.find('\n')) != std::string::npos;)
                probeLine.replace(at, 1, "\r");
            typeKeys(run, probeLine);
            ASSERT_TRUE(waitForPath(place.probeLog()));
            collectFor(run, 300);
            std::string ownFile = place.ownFile();
            ASSERT_NE(ownFile, "") << "one browser's folder";
            typeKeys(run, "\x03");
            collectFor(run, 300);
            EXPECT_TRUE(fileExists(ownFile)) << "kept through Ctrl-C at the prompt";
            std::vector<std::string> probed = place.probed();
            ASSERT_EQ(probed.size(), 1u);
            EXPECT_EQ(probed[0].substr(0, probed[0].find(" file ")), std::to_string(run.pid) + " " + ownFile)
                << "the twin's own file, in the process the browser started as";
            int status = 0;
            if (hangUp) {
                closeTerminal(run);
                waitpid(run.pid, &status, 0);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
            } else {
                typeKeys(run, "/end\r");
                EXPECT_EQ(waitForEnd(run), 0);
                closeTerminal(run);
            }
            EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{});
        }
    }
}

} // namespace
