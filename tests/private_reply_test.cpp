// SPDX-License-Identifier: MIT
// The browser's reply file of its own: that a browser makes it when it
// starts its first server, where it is made and how its folder is
// guarded, that every server (through the gateway too) is told its name, that it is taken before Return.txt by the very rules of
// Return.txt, and that it goes when the browser ends: at the end, on the
// signals that end a browser, and, for a browser killed outright, at the
// next browser's start.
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
#include <set>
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
    }
    // The private folder a browser makes here, and a browser's file in it.
    std::string folder() const { return temporary + "/morvalo-" + userNumber; }
    std::string fileOf(const std::string& processNumber) const { return folder() + "/reply-" + processNumber; }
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

// The first word of a probe line: the client's process number.
std::string clientOf(const std::string& probeLine)
{
    return probeLine.substr(0, probeLine.find(' '));
}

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
        std::string browser = clientOf(probed[0]);
        EXPECT_EQ(probed[0], browser + " " + place.fileOf(browser) + " file 600 " + userNumber
                                 + " regular empty file folder 700 " + userNumber + " directory");
        EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{}) << "removed at the end";
        EXPECT_EQ(folderNames(place.net.netDir()), (std::set<std::string>{"Key.txt", "Return.txt", "probe"}));
    }
}

TEST(PrivateReply, TheRuntimeFolderWhenTheSystemNamesOneElseTheTemporaryFolder)
{
    struct Case {
        const char* what;
        std::string runtimeSetting; // after "XDG_RUNTIME_DIR="; "-" for none
        bool inRuntimeFolder;
    };
    const std::vector<Case> cases = {
        {"a runtime folder", "<run>", true},
        {"none", "-", false},
        {"an empty setting", "", false},
        {"a relative path", "run", false},
        {"a folder that does not exist", "<run>/missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateNetwork place;
        std::string run = place.net.root() + "/run";
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
        std::vector<std::string> settings;
        if (c.runtimeSetting != "-") {
            std::string value = c.runtimeSetting;
            if (startsWith(value, "<run>"))
                value = run + value.substr(5);
            settings.push_back("XDG_RUNTIME_DIR=" + value);
        }
        place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n", settings);
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        std::string browser = clientOf(probed[0]);
        std::string expected = c.inRuntimeFolder ? run + "/morvalo/reply-" + browser : place.fileOf(browser);
        EXPECT_EQ(probed[0].substr(0, probed[0].find(" file ")), browser + " " + expected);
        EXPECT_EQ(folderNames(run + "/morvalo"), std::set<std::string>{});
        EXPECT_EQ(fileExists(place.folder()), !c.inRuntimeFolder);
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
    EXPECT_EQ(probed[0].substr(0, probed[0].find(" file ")), browser + " " + place.fileOf(browser));
    EXPECT_NE(run.out.find(">\nthrough the gateway\n>"), std::string::npos) << run.out;
    EXPECT_EQ(readFile(place.net.netDir() + "Return.txt"), "");
}

// A name inherited from another browser (one browser started by another)
// is replaced by the browser's own, or taken away when the browser has no
// file of its own: its servers must not answer into the other's file.
TEST(PrivateReply, AnInheritedNameIsReplacedOrTakenAway)
{
    for (bool ownFolderUsable : {true, false}) {
        SCOPED_TRACE(ownFolderUsable ? "own file made" : "no own file");
        PrivateNetwork place;
        if (!ownFolderUsable)
            writeFile(place.folder(), "a file in the folder's place");
        std::string others = place.net.root() + "/others-reply";
        writeFile(others, "");
        place.writeIdiomReplier("replier", "/print answered");
        RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\nreplier KEY\n/end\n",
                                     {"MORVALO_REPLY_FILE=" + others});
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        std::string browser = clientOf(probed[0]);
        EXPECT_EQ(probed[0].substr(0, probed[0].find(" file ")),
                  browser + " " + (ownFolderUsable ? place.fileOf(browser) : "(unset)"));
        EXPECT_NE(run.out.find(">\nanswered\n>"), std::string::npos) << run.out;
        EXPECT_EQ(readFile(others), "");
    }
}

// The private folder's name in a temporary folder that all users share
// (mode 1777, as /tmp): whatever holds the name and is not a folder of the
// user's own with mode 0700 is not used. Nothing is made in it or through
// it, no open blocks, and replies still come through Return.txt.
TEST(PrivateReply, ANameInTheSharedTemporaryFolderThatIsNotTheUsersOwnFolderIsNotUsed)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    struct Case {
        const char* what;
        bool byOtherUser;
        std::function<bool(const std::string& name, const std::string& ownFolder)> plant;
        bool isFolder;
    };
    const std::vector<Case> cases = {
        {"another user's folder", true,
         [](const std::string& name, const std::string&) { return mkdir(name.c_str(), 0700) == 0; }, true},
        {"another user's folder open to all", true,
         [](const std::string& name, const std::string&) {
             return mkdir(name.c_str(), 0777) == 0 && chmod(name.c_str(), 0777) == 0;
         },
         true},
        {"another user's link to a folder of the user's own", true,
         [](const std::string& name, const std::string& ownFolder) {
             return symlink(ownFolder.c_str(), name.c_str()) == 0;
         },
         false},
        {"another user's file", true,
         [](const std::string& name, const std::string&) {
             int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
             return fd >= 0 && close(fd) == 0;
         },
         false},
        {"another user's FIFO", true,
         [](const std::string& name, const std::string&) { return mkfifo(name.c_str(), 0666) == 0; }, false},
        {"the user's own folder open to the group", false,
         [](const std::string& name, const std::string&) {
             return mkdir(name.c_str(), 0750) == 0 && chmod(name.c_str(), 0750) == 0;
         },
         true},
        {"the user's own folder open to all", false,
         [](const std::string& name, const std::string&) {
             return mkdir(name.c_str(), 0777) == 0 && chmod(name.c_str(), 0777) == 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateNetwork place;
        ASSERT_EQ(chmod(place.temporary.c_str(), 01777), 0);
        ASSERT_EQ(chmod(place.net.root().c_str(), 0755), 0);
        std::string ownFolder = place.net.root() + "/own";
        ASSERT_EQ(mkdir(ownFolder.c_str(), 0700), 0);
        std::string name = place.folder();
        bool planted = c.byOtherUser ? runAsUser(coUser, [&] { return c.plant(name, ownFolder) ? 0 : 1; }) == 0
                                     : c.plant(name, ownFolder);
        ASSERT_TRUE(planted);
        place.writeIdiomReplier("replier", "/print still answered");
        RunResult run = place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\nreplier KEY\n/end\n");
        std::vector<std::string> probed = place.probed();
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_EQ(probed[0], clientOf(probed[0]) + " (unset)");
        EXPECT_NE(run.out.find(">\nstill answered\n>"), std::string::npos) << run.out;
        if (c.isFolder) {
            EXPECT_EQ(folderNames(name), std::set<std::string>{});
        }
        EXPECT_EQ(folderNames(ownFolder), std::set<std::string>{});
    }
}

TEST(PrivateReply, AStartingBrowserRemovesTheFilesOfBrowsersThatAreGone)
{
    PrivateNetwork place;
    ASSERT_EQ(mkdir(place.folder().c_str(), 0700), 0);
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string alive = std::to_string(getpid());
    const std::set<std::string> kept = {"reply-" + alive, "reply-12ab", "reply-", "notes", "reply-0"};
    for (const std::string& name : kept)
        writeFile(place.folder() + "/" + name, "left");
    writeFile(place.fileOf(std::to_string(gone)), "left by a browser that is gone");
    place.browse("morvalo", {"KEY"}, "/foff\nprobe KEY\n/end\n");
    EXPECT_EQ(folderNames(place.folder()), kept);
    for (const std::string& name : kept)
        EXPECT_EQ(readFile(place.folder() + "/" + name), "left") << name;
}

// A browser reading from a pipe, started here so that signals can be sent
// to it; standard output goes to a pipe that nobody reads (the runs here
// print little).
struct PipedBrowser {
    PipedBrowser(const PrivateNetwork& place, bool hangUpIgnored)
    {
        int in[2];
        if (pipe(in) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> environment = environmentWith({"TMPDIR=" + place.temporary});
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        std::string program = programPath("morvalo");
        std::string dir = place.net.workDir();
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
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
            execle(program.c_str(), program.c_str(), "KEY", (char*)nullptr, envp.data());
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
    pid_t pid = -1;
    int input = -1;
};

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
        std::string ownFile = place.fileOf(std::to_string(browser.pid));
        browser.type(c.whileServerRuns ? "/foff\nsleeper KEY\n" : "/foff\nprobe KEY\n");
        ASSERT_TRUE(waitForPath(ownFile));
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
        std::string ownFile = place.fileOf(std::to_string(browser.pid));
        browser.type("/foff\nprobe KEY\n");
        ASSERT_TRUE(waitForPath(ownFile));
        kill(browser.pid, SIGHUP);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(fileExists(ownFile)) << "the browser goes on";
        browser.type("/end\n");
        EXPECT_EQ(browser.end(), 0);
        EXPECT_FALSE(fileExists(ownFile));
    }
    PipedBrowser killed(place, false);
    std::string killedFile = place.fileOf(std::to_string(killed.pid));
    killed.type("/foff\nprobe KEY\n");
    ASSERT_TRUE(waitForPath(killedFile));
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
            std::string ownFile = place.fileOf(std::to_string(run.pid));
            EXPECT_TRUE(expectShown(run, ">"));
            std::string probeLine = release.probeThenEnd.substr(0, release.probeThenEnd.rfind("/end"));
            for (size_t at; (at = probeLine.find('\n')) != std::string::npos;)
                probeLine.replace(at, 1, "\r");
            typeKeys(run, probeLine);
            ASSERT_TRUE(waitForPath(place.probeLog()));
            collectFor(run, 300);
            EXPECT_EQ(folderNames(place.folder()), std::set<std::string>{"reply-" + std::to_string(run.pid)});
            typeKeys(run, "\x03");
            collectFor(run, 300);
            EXPECT_TRUE(fileExists(ownFile)) << "kept through Ctrl-C at the prompt";
            std::vector<std::string> probed = place.probed();
            ASSERT_EQ(probed.size(), 1u);
            EXPECT_EQ(probed[0].substr(0, probed[0].find(" file ")), std::to_string(run.pid) + " " + ownFile);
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
