// SPDX-License-Identifier: MIT
// Starting a server of the network: the launch result, the arguments and
// surroundings the server gets, and the names and sizes never launched.
#include "capture.h"
#include "console.h"
#include "netlib.h"
#include "network.h"
#include "system.h"
#include "working_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// This test program doubles as a fixture server. Started by the launch
// under test (told by the environment the tests set, not by its arguments,
// so a wrong argument vector shows instead of running the tests again) it
// writes the argument vector it received, one "[argument]" per line, or
// with the single argument "fds" the numbers of its open files, and ends
// before any test runs.
const char fixtureVariable[] = "LAUNCH_TEST_ECHO_SERVER";

void writeOut(const std::string& text)
{
    if (write(1, text.data(), text.size()) < 0)
        _exit(3);
}

std::string openFileNumbers()
{
    DIR* dir = opendir("/proc/self/fd");
    std::vector<int> numbers;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && atoi(entry->d_name) != dirfd(dir))
            numbers.push_back(atoi(entry->d_name));
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int n : numbers)
        text += std::to_string(n) + " ";
    return text + "\n";
}

__attribute__((constructor)) void actAsFixtureServer()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::vector<std::string> args;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    if (!getenv(fixtureVariable))
        return;
    if (args.size() == 2 && args[1] == "fds") {
        writeOut(openFileNumbers());
    } else {
        for (const std::string& arg : args)
            writeOut("[" + arg + "]\n");
    }
    _exit(0);
}

// Installs this test program as the server NAME (a link to it).
void installEchoServer(TestNetwork& net, const std::string& name)
{
    setenv(fixtureVariable, "1", 1);
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    mkdir((net.netDir() + name).c_str(), 0755);
    ASSERT_EQ(symlink(self, (net.netDir() + name + "/" + name + ".exe").c_str()), 0);
}

struct Launch {
    int result;
    std::string out;
    std::string err;
};

Launch launch(const std::string& name, const std::string& argumentText)
{
    int result = -1;
    Captured seen = capture([&] { result = startServer(name.c_str(), argumentText.c_str()).launch; });
    return {result, seen.out, seen.err};
}

void useNetwork(const TestNetwork& net)
{
    std::string path = net.netDir();
    ASSERT_LT(path.size(), sizeof networkPath);
    std::copy(path.c_str(), path.c_str() + path.size() + 1, networkPath);
}

TEST(Launch, ServerGetsParamThenTheWordsOfTheArgumentText)
{
    TestNetwork net;
    useNetwork(net);
    installEchoServer(net, "echo");
    struct Case {
        std::string text;
        std::string seen;
    } cases[] = {
        {"", "[param]\n"},
        {" \t ", "[param]\n"},
        {" KEY x", "[param]\n[KEY]\n[x]\n"},
        {"a   b", "[param]\n[a]\n[b]\n"},
        {" \"a b\" c\"d e\"f \"\"", "[param]\n[a b]\n[cd ef]\n[]\n"},
        {" a\\\"b \"open  end", "[param]\n[a\"b]\n[open  end]\n"},
        {" * ? $HOME `id` ; | > out", "[param]\n[*]\n[?]\n[$HOME]\n[`id`]\n[;]\n[|]\n[>]\n[out]\n"},
        {" reply\n", "[param]\n[reply\n]\n"},
        {" \n", "[param]\n[\n]\n"},
    };
    for (const Case& c : cases) {
        Launch run = launch("echo", c.text);
        EXPECT_EQ(run.result, LAUNCH_DONE) << "argument text: [" << c.text << "]";
        EXPECT_EQ(run.out, c.seen) << "argument text: [" << c.text << "]";
    }
}

TEST(Launch, ArgumentTextOf504CharactersRunsAndLongerIsNeverLaunched)
{
    TestNetwork net;
    useNetwork(net);
    installEchoServer(net, "echo");
    std::string word(503, 'w');
    Launch fits = launch("echo", " " + word);
    EXPECT_EQ(fits.result, LAUNCH_DONE);
    EXPECT_EQ(fits.out, "[param]\n[" + word + "]\n");

    Launch tooLong = launch("echo", " " + word + "x");
    EXPECT_EQ(tooLong.result, LAUNCH_NOT_STARTED);
    EXPECT_EQ(tooLong.out, "");
}

TEST(Launch, ExitStatusAndDeathBySignalStillGiveResultZero)
{
    TestNetwork net;
    useNetwork(net);
    net.writeScriptServer("seven", "exit 7\n");
    net.writeScriptServer("killed", "kill -KILL $$\n");
    for (const char* name : {"seven", "killed"}) {
        Launch run = launch(name, " x");
        EXPECT_EQ(run.result, LAUNCH_DONE) << name;
        EXPECT_EQ(run.out + run.err, "") << name;
    }
}

TEST(Launch, ServerThatCannotBeStartedGivesOneAndNothingIsWritten)
{
    TestNetwork net;
    useNetwork(net);
    net.writeScriptServer("plain", "echo ran\n");
    chmod((net.netDir() + "plain/plain.exe").c_str(), 0644);
    mkdir((net.netDir() + "text").c_str(), 0755);
    writeExecutable(net.netDir() + "text/text.exe", "echo ran\n"); // no #! line: no shell takes it
    mkdir((net.netDir() + "broken").c_str(), 0755);
    writeExecutable(net.netDir() + "broken/broken.exe", "\x7f" "ELF\x02\x01\x01 cut short");
    net.writeScriptServer("nointerp", "");
    writeFile(net.netDir() + "nointerp/nointerp.exe", "#!/no/such/shell\necho ran\n");
    mkdir((net.netDir() + "folder").c_str(), 0755);
    mkdir((net.netDir() + "folder/folder.exe").c_str(), 0755);
    net.writeScriptServer("works", "echo ran\n");

    for (const char* name : {"missing", "plain", "text", "broken", "nointerp", "folder"}) {
        Launch run = launch(name, " x");
        EXPECT_EQ(run.result, LAUNCH_NOT_STARTED) << name;
        EXPECT_EQ(run.out + run.err, "") << name;
        // A failed start leaves the client able to start the next one.
        EXPECT_EQ(launch("works", "").out, "ran\n") << "after " << name;
    }
}

TEST(Launch, NamesThatCouldLeaveTheNetworkDirectoryAreNeverLaunched)
{
    TestNetwork net;
    useNetwork(net);
    // Each name's composed path holds a runnable server, so only the
    // name itself can keep it from running.
    mkdir((net.root() + "/esc").c_str(), 0755);
    const std::string refused[] = {"", ".", "..", "../esc", "a\\b", std::string(64, 'n')};
    for (const std::string& name : refused) {
        net.writeScriptServer(name, "echo ran\n");
        Launch run = launch(name, " x");
        EXPECT_EQ(run.result, LAUNCH_NOT_STARTED) << "name: [" << name << "]";
        EXPECT_EQ(run.out + run.err, "") << "name: [" << name << "]";
    }
    std::string longest(63, 'n');
    net.writeScriptServer(longest, "echo ran\n");
    Launch run = launch(longest, "");
    EXPECT_EQ(run.result, LAUNCH_DONE);
    EXPECT_EQ(run.out, "ran\n");
}

// The one rule of server names, as the launch (SERVER_NAME_AS_LAUNCHED)
// and the layout tool (SERVER_NAME_ONE_WORD) ask it.
TEST(ServerName, OneRuleJudgesEveryNameAndTheOneWordRuleIsStricter)
{
    struct Case {
        std::string name;
        int asLaunched;
        int oneWord;
    };
    const std::string longest(63, 'n');
    const Case cases[] = {
        {"clocker", SERVER_NAME_FITS, SERVER_NAME_FITS},
        {"a.b-c_1", SERVER_NAME_FITS, SERVER_NAME_FITS},
        {"...", SERVER_NAME_FITS, SERVER_NAME_FITS},
        {"\xc3\xa9t\xc3\xa9", SERVER_NAME_FITS, SERVER_NAME_FITS},
        {longest, SERVER_NAME_FITS, SERVER_NAME_FITS},
        {longest + "n", SERVER_NAME_TOO_LONG, SERVER_NAME_TOO_LONG},
        {"", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {".", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {"..", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {"../esc", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {"a\\b", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {"a/", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        // Refused for its shape before its length is looked at.
        {longest + "/", SERVER_NAME_REFUSED, SERVER_NAME_REFUSED},
        {"two words", SERVER_NAME_FITS, SERVER_NAME_REFUSED},
        {"tab\tbed", SERVER_NAME_FITS, SERVER_NAME_REFUSED},
        {"del\x7f", SERVER_NAME_FITS, SERVER_NAME_REFUSED},
        {longest + " ", SERVER_NAME_TOO_LONG, SERVER_NAME_REFUSED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeServerName(c.name.c_str(), SERVER_NAME_AS_LAUNCHED), c.asLaunched) << "[" << c.name << "]";
        EXPECT_EQ(judgeServerName(c.name.c_str(), SERVER_NAME_ONE_WORD), c.oneWord) << "[" << c.name << "]";
    }
}

TEST(ServerName, PathIsTheFolderThenNameSlashNameDotExeOrNothingWhenItDoesNotFit)
{
    char path[32];
    ASSERT_TRUE(composeServerPath(path, sizeof path, "/net/", "go"));
    EXPECT_STREQ(path, "/net/go/go.exe");
    ASSERT_TRUE(composeServerPath(path, sizeof path, "", "go"));
    EXPECT_STREQ(path, "go/go.exe");
    // 31 characters fit 32 bytes; one more does not.
    ASSERT_TRUE(composeServerPath(path, sizeof path, "/netw/", "abcdefghij"));
    EXPECT_STREQ(path, "/netw/abcdefghij/abcdefghij.exe");
    EXPECT_FALSE(composeServerPath(path, sizeof path, "/netwo/", "abcdefghij"));
}

TEST(Launch, ServerRunsInTheClientsDirectoryWithItsEnvironment)
{
    TestNetwork net;
    useNetwork(net);
    net.writeScriptServer("where", "pwd -P; printf '%s|%s\\n' \"$LAUNCH_PROBE\" \"${LAUNCH_UNSET-unset}\"\n");
    setenv("LAUNCH_PROBE", "a b", 1);
    unsetenv("LAUNCH_UNSET");
    Launch run;
    {
        WorkingDirectory inWork(net.workDir());
        run = launch("where", "");
    }
    unsetenv("LAUNCH_PROBE");
    EXPECT_EQ(run.result, LAUNCH_DONE);
    EXPECT_EQ(run.out, realPath(net.workDir()) + "\na b|unset\n");
}

TEST(Launch, ServerGetsOnlyTheThreeStandardStreams)
{
    TestNetwork net;
    useNetwork(net);
    installEchoServer(net, "echo");
    // Files the client holds open, as a client started with extra open
    // descriptors would.
    int file = open(net.settingFile().c_str(), O_RDONLY);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Launch run = launch("echo", " fds");
    EXPECT_EQ(run.result, LAUNCH_DONE);
    EXPECT_EQ(run.out, "0 1 2 \n");
    close(file);
    close(ends[0]);
    close(ends[1]);
}

// Where the kernel cannot mark a range of files close-on-exec, the
// client marks the files the system lists as open.
TEST(Launch, ListedFilesAreMarkedCloseOnExecButTheStandardStreams)
{
    TestNetwork net;
    int file = open(net.settingFile().c_str(), O_RDONLY);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int standard[3];
    for (int fd = 0; fd < 3; fd++)
        standard[fd] = fcntl(fd, F_GETFD);
    if (!systemListsOpenFiles)
        GTEST_SKIP() << "this system lists no open files";
    ASSERT_EQ(markListedFilesCloseOnExec(), 1);
    for (int fd : {file, ends[0], ends[1]})
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    for (int fd = 0; fd < 3; fd++)
        EXPECT_EQ(fcntl(fd, F_GETFD), standard[fd]) << fd;
    close(file);
    close(ends[0]);
    close(ends[1]);
}

TEST(Launch, ClientOutputWrittenBeforeTheLaunchComesFirst)
{
    TestNetwork net;
    useNetwork(net);
    installEchoServer(net, "echo");
    Captured seen = capture([] {
        outText("client before\n");
        startServer("echo", " x");
        outText("client after\n");
    });
    EXPECT_EQ(seen.out, "client before\n[param]\n[x]\nclient after\n");
}

TEST(Launch, DeliveredServerSeesItsOwnPathAsArgumentZero)
{
    TestNetwork net;
    useNetwork(net);
    net.installServer("argecho", "argecho");
    Launch run;
    {
        WorkingDirectory inWork(net.workDir()); // where the setting file is
        run = launch("argecho", " KEY \"two words\"");
    }
    EXPECT_EQ(run.result, LAUNCH_DONE);
    EXPECT_EQ(run.out, realPath(net.netDir() + "argecho/argecho.exe") + "\ntwo words\n");
}

} // namespace

// The network always waits; a launch without waiting still leaves no
// child behind that nobody reaps, and still tells a start from a failure.
TEST(Launch, StartWithoutWaitingLeavesNoChildBehind)
{
    TestNetwork net;
    std::string marker = net.root() + "/ran";
    net.writeScriptServer("later", "echo ran >\"$1\"\n");
    std::string path = net.netDir() + "later/later.exe";
    std::string commandLine = " param " + marker;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    EXPECT_EQ(startProgram(path.c_str(), line.data(), PROGRAM_DETACHED).launch, LAUNCH_DONE);
    // No child of this process is left, ended or running.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // The program runs on by itself: wait for its line, not just its file.
    for (int tries = 0; tries < 500 && !(fileExists(marker) && readFile(marker) == "ran\n"); tries++)
        usleep(10000);
    EXPECT_EQ(readFile(marker), "ran\n");

    std::string missing = net.netDir() + "none/none.exe";
    EXPECT_EQ(startProgram(missing.c_str(), line.data(), PROGRAM_DETACHED).launch, LAUNCH_NOT_STARTED);
    std::string folder = net.netDir() + "later";
    EXPECT_EQ(startProgram(folder.c_str(), line.data(), PROGRAM_DETACHED).launch, LAUNCH_NOT_STARTED);
}
