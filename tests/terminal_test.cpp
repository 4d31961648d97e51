// SPDX-License-Identifier: MIT
// The browser and the test client at a real terminal: line editing and the
// session's history, completion, Ctrl-C and Ctrl-\ as at a shell, Ctrl-D,
// input typed ahead, and a terminal that a server leaves in another mode.
// Through a pipe the signals keep their default actions.
#include "network.h"
#include "terminal.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Text as a terminal shows it: every line feed as CR LF.
std::string shown(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

const std::string up = "\x1b[A";
const std::string left = "\x1b[D";
const std::string ctrlC = "\x03";
const std::string ctrlD = "\x04";
const std::string ctrlR = "\x12";
const std::string backspace = "\x7f";

// A network with the servers the cases need, a home folder that must stay
// empty (the history is never written to disk), and the browser started
// at a terminal of its own with the access key.
struct Session {
    explicit Session(const std::string& program = "morvalo",
                     const std::vector<std::string>& args = {"KEY"},
                     const std::vector<std::string>& environment = {})
    {
        net.installServer("argecho", "argecho");
        net.installServer("go", "morvalo-go");
        // Long enough that only an interrupt ends it within a test's time.
        net.writeScriptServer("sleeper", "[ \"$1\" = KEY ] || exit 0\necho started\nexec sleep 30\n");
        net.writeScriptServer("reader", "read line\necho \"got [$line]\"\n");
        net.writeScriptServer("modeshow", "stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo"
                                          " -e -echo | tr '\\n' ' '\necho\n");
        net.writeScriptServer("rawer", "stty raw -echo\n");
        net.writeScriptServer("silencer", "stty -echo\n");
        home = net.root() + "/home";
        mkdir(home.c_str(), 0700);
        run = startAtTerminal(net, programPath(program), args, home, environment);
    }
    ~Session()
    {
        waitForEnd(run, 1);
        closeTerminal(run);
        // The program's standard error is the terminal too.
        EXPECT_FALSE(hasSanitizerReport(run.screen)) << run.screen;
    }
    void type(const std::string& keys) { typeKeys(run, keys); }
    // Editing keys at the prompt, once the editor has taken the terminal.
    // libedit shows the prompt first and then looks whether input is
    // waiting already: what was typed ahead is read as the terminal's own
    // line mode took it (echoed, its erase keys done), which is right for a
    // pasted line but would make these keys plain text. A person never
    // types within that moment; a test waits it out.
    void edit(const std::string& keys)
    {
        collectFor(run, 200);
        typeKeys(run, keys);
    }
    bool shows(const std::string& text, int seconds = 10)
    {
        bool found = expectShown(run, shown(text), seconds);
        if (!found)
            ADD_FAILURE() << "not shown: " << testing::PrintToString(shown(text)) << "\nscreen after the last "
                          << "expected text: " << testing::PrintToString(run.screen.substr(run.seen));
        return found;
    }
    // The files in the home folder.
    int homeEntries() const
    {
        int count = 0;
        DIR* folder = opendir(home.c_str());
        while (dirent* entry = folder ? readdir(folder) : nullptr)
            count += entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.');
        if (folder)
            closedir(folder);
        return count;
    }
    TestNetwork net;
    std::string home;
    TerminalRun run;
};

TEST(BrowserAtTerminal, ShowsTheSameTextsAndEndsOnCtrlDAfterALineFeed)
{
    Session session;
    ASSERT_TRUE(session.shows(banner326 + ">"));
    EXPECT_EQ(session.run.screen.substr(0, shown(banner326 + ">").size()), shown(banner326 + ">"));
    session.type("/ver\r");
    ASSERT_TRUE(session.shows("/ver\n" + version326 + ">"));
    session.edit(ctrlD);
    EXPECT_EQ(waitForEnd(session.run), 0);
    // The shell's prompt starts a line of its own (libedit may first echo
    // the key as ^D).
    std::string rest = session.run.screen.substr(session.run.seen);
    EXPECT_TRUE(rest == "\r\n" || rest == "^D\r\n") << rest;
}

TEST(BrowserAtTerminal, RecallsEditsAndSearchesTheSessionsLinesAndKeepsThemOffTheDisk)
{
    Session session;
    session.type("/print one\r");
    ASSERT_TRUE(session.shows("\none\n>"));
    // Up recalls the line; three characters off its end, another word on.
    session.edit(up + backspace + backspace + backspace + "two\r");
    ASSERT_TRUE(session.shows("\ntwo\n>"));
    // Up again, the cursor moved into the line, and a word inserted there.
    session.edit(up + left + left + left + "my \r");
    ASSERT_TRUE(session.shows("\nmy two\n>"));
    // Ctrl-R finds the first line again by a piece of it.
    session.edit(ctrlR + "one\r");
    ASSERT_TRUE(session.shows("\none\n>"));
    session.type("/end\r");
    EXPECT_TRUE(session.shows(closing326));
    EXPECT_EQ(waitForEnd(session.run), 0);
    EXPECT_EQ(session.homeEntries(), 0) << "the history must stay in memory";
}

TEST(BrowserAtTerminal, KeepsEveryByteTypedWhateverTheLocale)
{
    struct Case {
        const char* locale;
        std::string typed; // after "/print "
        size_t lastCharacterBytes;
    } cases[] = {
        // Each byte is a character of its own: none is lost, and the
        // bytes 128 to 255 are text, not Meta keys (0xe2 would be M-b).
        {"C", "a\xe2" "b\xff" "c\xc3\xa9", 1},
        // UTF-8 text as UTF-8: one character per letter, also to erase.
        {"C.UTF-8", "caf\xc3\xa9 \xc3\xa2", 2},
    };
    for (const Case& c : cases) {
        Session session("morvalo", {"KEY"}, {std::string("LC_ALL=") + c.locale});
        session.edit("/print " + c.typed + "\r");
        ASSERT_TRUE(session.shows("\n" + c.typed + "\n>")) << c.locale;
        // Up, and the last character erased.
        session.edit(up + backspace + "\r");
        std::string shorter = c.typed.substr(0, c.typed.size() - c.lastCharacterBytes);
        ASSERT_TRUE(session.shows("\n" + shorter + "\n>")) << c.locale;
        session.edit(ctrlD);
        EXPECT_EQ(waitForEnd(session.run), 0) << c.locale;
    }
}

TEST(BrowserAtTerminal, TabCompletesCommandsAndTheNetworksServerNames)
{
    Session session;
    // A folder without its NAME.exe is no server, and a file is no folder.
    mkdir((session.net.netDir() + "argument").c_str(), 0755);
    writeFile(session.net.netDir() + "argfile", "");

    session.edit("/ge\t\r");
    ASSERT_TRUE(session.shows("\nFilter: go\nStatus: 1\n>"));
    session.edit("/fo\t");
    ASSERT_TRUE(session.shows("/f"));
    // /fon and /foff agree no further: a second Tab lists them.
    session.type("\t");
    ASSERT_TRUE(session.shows("/fon  /foff  \n"));
    session.type("f\r");
    session.edit("arg\tKEY x\r");
    ASSERT_TRUE(session.shows("argecho KEY x\n"));
    ASSERT_TRUE(session.shows("/argecho/argecho.exe\nx\n"));
    session.type("\r"); // argecho waits for Enter
    ASSERT_TRUE(session.shows(">"));
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(BrowserAtTerminal, CtrlCOrCtrlBackslashStopsTheServerAndKeepsTheSession)
{
    for (const char* key : {"\x03", "\x1c"}) {
        Session session;
        session.type("/foff\r/setf kept filter\r");
        session.type("sleeper KEY\r");
        ASSERT_TRUE(session.shows("started\n")) << key;
        session.type(key);
        // The prompt is back long before the server's 30 seconds.
        ASSERT_TRUE(session.shows(">", 5)) << key;
        session.type("/getf\r");
        ASSERT_TRUE(session.shows("\nFilter: kept filter\nStatus: 0\n>", 5)) << key;
        session.type("/end\r");
        EXPECT_TRUE(session.shows(closing326)) << key;
        EXPECT_EQ(waitForEnd(session.run), 0) << key;
    }
}

TEST(BrowserAtTerminal, CtrlCAtThePromptDropsTheTypedLine)
{
    Session session;
    ASSERT_TRUE(session.shows(">"));
    session.edit("/print dropped");
    ASSERT_TRUE(session.shows("/print dropped"));
    session.type(ctrlC);
    ASSERT_TRUE(session.shows("\n>"));
    session.type("/print kept\r");
    ASSERT_TRUE(session.shows("\nkept\n>"));
    EXPECT_EQ(session.run.screen.find(shown("\ndropped\n")), std::string::npos);
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(BrowserAtTerminal, ALineTypedAheadReachesTheServerThatWaitsForIt)
{
    Session session;
    session.type("/foff\r");
    ASSERT_TRUE(session.shows("/foff\n>"));
    // All at once, as a paste: the request, the server's line, the next one.
    session.type("reader KEY\rtyped ahead\r/print next\r");
    ASSERT_TRUE(session.shows("got [typed ahead]\n"));
    ASSERT_TRUE(session.shows("\nnext\n>"));
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(BrowserAtTerminal, EachServerFindsLineModeAndARawTerminalBreaksNothing)
{
    Session session;
    session.type("/foff\r");
    session.type("modeshow KEY\r");
    ASSERT_TRUE(session.shows("icanon echo \n>"));
    session.type("rawer KEY\r");
    ASSERT_TRUE(session.shows("rawer KEY\n>"));
    // The editor still recalls lines, and the next server finds the
    // browser's own mode again.
    session.edit(up + up + "\r");
    ASSERT_TRUE(session.shows("icanon echo \n>"));
    // Still in line mode, but silent: the browser's own mode comes back
    // all the same.
    session.type("silencer KEY\r");
    ASSERT_TRUE(session.shows("\n>"));
    session.type("modeshow KEY\r");
    ASSERT_TRUE(session.shows("icanon echo \n>"));
    session.edit(ctrlD);
    EXPECT_EQ(waitForEnd(session.run), 0);
    struct termios after = terminalMode(session.run);
    EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO)) << "left in the browser's own mode";
}

TEST(OlderBrowsersAtTerminal, EditLinesAndAskForTheFilterTextOnALineOfItsOwn)
{
    Session session("morvalo-2.00E", {});
    session.edit("/se\t\r");
    ASSERT_TRUE(session.shows(filterPrompt200));
    session.type("go x\r/getf\r");
    ASSERT_TRUE(session.shows("\nFilter: go x\nStatus: 0\n>"));
    session.edit(up + up + up + "\r"); // /setf again
    ASSERT_TRUE(session.shows(filterPrompt200));
    session.type("go y\r/getf\r");
    ASSERT_TRUE(session.shows("\nFilter: go y\nStatus: 0\n>"));
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(RunprobeAtTerminal, CtrlCStopsItsServerAndTheResultFollows)
{
    Session session("runprobe", {});
    ASSERT_TRUE(session.shows(runprobeAskName));
    session.type("sleeper\r");
    ASSERT_TRUE(session.shows(runprobeAskParameters));
    session.type("KEY\r");
    ASSERT_TRUE(session.shows("started\n"));
    session.type(ctrlC);
    ASSERT_TRUE(session.shows(runprobeResult(0), 5));
    session.type("\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

// Reads from fd until text has shown (or a few seconds have passed).
bool readUntil(int fd, const std::string& text, std::string& got)
{
    for (int waited = 0; got.find(text) == std::string::npos && waited < 100; waited++) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[512];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, (size_t)n);
        }
    }
    return got.find(text) != std::string::npos;
}

TEST(BrowserThroughAPipe, AnInterruptWhileAServerRunsStillEndsTheBrowser)
{
    TestNetwork net;
    net.writeScriptServer("sleeper", "echo $$ > sleeper.pid\necho started\nexec sleep 30\n");
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    std::string program = programPath("morvalo");
    std::string dir = net.workDir();
    pid_t browser = fork();
    if (browser == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        signal(SIGINT, SIG_DFL);
        execl(program.c_str(), program.c_str(), "KEY", (char*)nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string request = "/foff\nsleeper KEY\n";
    ASSERT_EQ(write(in[1], request.data(), request.size()), (ssize_t)request.size());
    std::string got;
    EXPECT_TRUE(readUntil(out[0], "started\n", got)) << got;
    kill(browser, SIGINT);
    int status = 0;
    waitpid(browser, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    // The server was not told; it is ended here.
    std::string pid = fileExists(dir + "/sleeper.pid") ? readFile(dir + "/sleeper.pid") : "";
    if (!pid.empty())
        kill(std::stoi(pid), SIGKILL);
    close(in[1]);
    close(out[0]);
}

} // namespace
