// SPDX-License-Identifier: MIT
// The browser and the test client at a real terminal: line editing and the
// session's history, completion, Ctrl-C and Ctrl-\ as at a shell (through
// the gateway and along a reply chain too), Ctrl-D, Ctrl-Z and the shell's
// fg, a resized window, the line's capacity, input typed ahead, a terminal
// or input mode that a server leaves changed, a terminal that can no longer
// be read, and the signals that end the browser. Through a pipe the signals
// keep their default actions.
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
const std::string ctrlBackslash = "\x1c";
const std::string ctrlD = "\x04";
const std::string ctrlR = "\x12";
const std::string backspace = "\x7f";
const std::string ctrlZ = "\x1a";

// The filter as ./start sets it: every request through the gateway, which
// holds the key.
const std::string keyedGateway = "/setf go --key KEY\r";

// How often text occurs in screen.
int occurrences(const std::string& screen, const std::string& text)
{
    int count = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
        count++;
    return count;
}

// A network with the servers the cases need, a home folder that must stay
// empty (the history is never written to disk), and the browser started
// at a terminal of its own with the access key.
// A program given by its full path is started as it is (a shell, or a
// browser laid out elsewhere).
struct Session {
    explicit Session(const std::string& program = "morvalo",
                     const std::vector<std::string>& args = {"KEY"},
                     const std::vector<std::string>& environment = {}, int columns = 200)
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
        std::string reply = net.netDir() + "Return.txt";
        // Replies with a request for itself, for ever.
        net.writeScriptServer("chainer", "echo step\nprintf 'chainer KEY' > '" + reply + "'\nexec sleep 30\n");
        // Takes a second to clean up after an interrupt, and leaves a reply.
        net.writeScriptServer("cleaner", "trap 'sleep 1; echo cleaned; printf \"/print late\" > \"" + reply
                                             + "\"; exit 0' INT\necho waiting\nwhile :; do sleep 1; done\n");
        net.writeScriptServer("stopper", "echo stopping\nkill -STOP $$\necho resumed\n");
        net.writeScriptServer("nonblocker", "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | "
                                            "O_NONBLOCK) or exit 1'\n");
        home = net.root() + "/home";
        mkdir(home.c_str(), 0700);
        std::string path = program[0] == '/' ? program : programPath(program);
        run = startAtTerminal(net, path, args, home, environment, columns);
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
    // As shows, and text must follow the last expected text at once.
    bool showsNext(const std::string& text, int seconds = 10)
    {
        size_t from = run.seen;
        if (!shows(text, seconds))
            return false;
        std::string between = run.screen.substr(from, run.seen - from - shown(text).size());
        EXPECT_EQ(between, "") << "shown before " << testing::PrintToString(shown(text));
        return between.empty();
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
        // Bytes that are no UTF-8, alone, cut short or among the letters:
        // each is kept as typed, and erased as one.
        {"C.UTF-8", "\xff\xfe" "a\xc3" "b\xe2\x82" "c\xc3\xa9\x80", 1},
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
    // /fon and /foff agree no further: a second Tab lists them, sorted.
    session.type("\t");
    ASSERT_TRUE(session.shows("/foff  /fon  \n"));
    session.type("f\r");
    // On an empty line, every command and every server.
    session.edit("\t");
    ASSERT_TRUE(session.shows("/?  /end  /foff  /fon  /getf  /print  /printf  /setf  /ver  argecho  chainer  "
                              "cleaner  go  modeshow  nonblocker  rawer  reader  silencer  sleeper  stopper  \n"));
    session.edit("/ve\t\r");
    ASSERT_TRUE(session.shows(version326 + ">"));
    session.edit("arg\tKEY x\r");
    ASSERT_TRUE(session.shows("argecho KEY x\n"));
    ASSERT_TRUE(session.shows("/argecho/argecho.exe\nx\n"));
    session.type("\r"); // argecho waits for Enter
    ASSERT_TRUE(session.shows(">"));
    // A command completed alone is followed by a space, as a server name.
    session.edit("/se\tclocker\r");
    session.edit("/getf\r");
    ASSERT_TRUE(session.shows("\nFilter: clocker\nStatus: 1\n>"));
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(BrowserAtTerminal, CtrlCOrCtrlBackslashStopsTheServerAndKeepsTheSession)
{
    struct Case {
        std::string key;
        std::string echo; // as the terminal shows the key
        bool throughGateway;
    } cases[] = {
        {ctrlC, "^C", false},
        {ctrlBackslash, "^\\", false},
        {ctrlC, "^C", true},
        {ctrlBackslash, "^\\", true},
    };
    for (const Case& c : cases) {
        std::string what = c.echo + (c.throughGateway ? " through the gateway" : "");
        Session session;
        session.type(c.throughGateway ? keyedGateway : "/foff\r/setf kept filter\r");
        session.type(c.throughGateway ? "sleeper\r" : "sleeper KEY\r");
        ASSERT_TRUE(session.shows("started\n")) << what;
        session.type(c.key);
        // The prompt is back long before the server's 30 seconds, on a
        // line of its own after the echoed key.
        ASSERT_TRUE(session.showsNext(c.echo + "\n>", 5)) << what;
        session.type("/getf\r");
        ASSERT_TRUE(session.shows(c.throughGateway ? "\nFilter: go --key KEY\nStatus: 1\n>"
                                                   : "\nFilter: kept filter\nStatus: 0\n>",
                                  5))
            << what;
        session.type("/end\r");
        EXPECT_TRUE(session.shows(closing326)) << what;
        EXPECT_EQ(waitForEnd(session.run), 0) << what;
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

TEST(BrowserAtTerminal, CtrlCWaitsUntilTheServerHasCleanedUpAndThePromptFollowsItsLastLine)
{
    for (bool throughGateway : {true, false}) {
        Session session;
        session.type(throughGateway ? keyedGateway : "/foff\r");
        session.type(throughGateway ? "cleaner\r" : "cleaner KEY\r");
        ASSERT_TRUE(session.shows("waiting\n")) << throughGateway;
        session.type(ctrlC);
        // The server takes a second to clean up, and the prompt comes back
        // only after it has ended: on the line after its last one, as the
        // server ended that line itself.
        ASSERT_TRUE(session.showsNext("^Ccleaned\n>", 5)) << throughGateway;
        // The reply it left while cleaning up is taken and not run, now or
        // after a later request.
        EXPECT_EQ(readFile(session.net.netDir() + "Return.txt"), "") << throughGateway;
        session.type(throughGateway ? "modeshow\r" : "modeshow KEY\r");
        ASSERT_TRUE(session.shows("icanon echo \n>")) << throughGateway;
        session.type("/end\r");
        EXPECT_TRUE(session.shows(closing326)) << throughGateway;
        EXPECT_EQ(waitForEnd(session.run), 0) << throughGateway;
        EXPECT_EQ(session.run.screen.find("late"), std::string::npos) << session.run.screen;
    }
}

TEST(BrowserAtTerminal, CtrlCEndsAReplyChainAndThePromptStartsOnALineOfItsOwn)
{
    for (bool throughGateway : {false, true}) {
        Session session;
        session.type(throughGateway ? keyedGateway : "/foff\r");
        session.type(throughGateway ? "chainer\r" : "chainer KEY\r");
        ASSERT_TRUE(session.shows("step")) << throughGateway;
        session.type(ctrlC);
        // The terminal shows ^C; the prompt follows on the next line.
        ASSERT_TRUE(session.shows("\n^C\n>", 5)) << throughGateway;
        collectFor(session.run, 500);
        EXPECT_EQ(occurrences(session.run.screen, "step"), 1) << "the chain went on: " << session.run.screen;
        // Its reply is taken, not run.
        EXPECT_EQ(readFile(session.net.netDir() + "Return.txt"), "") << throughGateway;
        session.type("/end\r");
        EXPECT_TRUE(session.shows(closing326)) << throughGateway;
        EXPECT_EQ(waitForEnd(session.run), 0) << throughGateway;
    }
}

TEST(BrowserAtTerminal, CtrlCReachesAServerThatStoppedItself)
{
    for (bool throughGateway : {false, true}) {
        Session session;
        session.type(throughGateway ? keyedGateway : "/foff\r");
        session.type(throughGateway ? "stopper\r" : "stopper KEY\r");
        ASSERT_TRUE(session.shows("stopping\n")) << throughGateway;
        collectFor(session.run, 300); // it has stopped by now
        session.type(ctrlC);
        ASSERT_TRUE(session.shows(">", 5)) << throughGateway;
        session.type("/print alive\r");
        ASSERT_TRUE(session.shows("\nalive\n>")) << throughGateway;
        session.type("/end\r");
        EXPECT_EQ(waitForEnd(session.run), 0) << throughGateway;
        EXPECT_EQ(session.run.screen.find("resumed"), std::string::npos) << session.run.screen;
    }
}

TEST(BrowserAtTerminal, EndsWhenItsTerminalCanNoLongerBeRead)
{
    // Started in the background by a shell with job control, SIGTTIN and
    // SIGTTOU ignored: every read of the terminal fails (EIO) for good.
    // The browser ends then, as at the end of input, with status 0.
    std::string browser = programPath("morvalo");
    Session shell("/bin/bash", {"--norc", "--noprofile", "-c",
                                "set -m; trap '' TTIN TTOU; '" + browser
                                    + "' KEY & echo $! > browser.pid; wait $!"});
    ASSERT_TRUE(shell.shows(banner326 + ">"));
    shell.type("x"); // wakes its wait for input
    int status = waitForEnd(shell.run, 5);
    std::string pidFile = shell.net.workDir() + "/browser.pid";
    std::string pid = fileExists(pidFile) ? readFile(pidFile) : "";
    if (status != 0 && !pid.empty())
        kill(std::stoi(pid), SIGKILL); // still running
    EXPECT_EQ(status, 0) << testing::PrintToString(shell.run.screen.substr(0, 2000));
    EXPECT_FALSE(pid.empty());
}

TEST(BrowsersAtTerminal, AServerThatLeavesInputNonBlockingDisturbsNone)
{
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string version;
    } cases[] = {
        {"morvalo", {"KEY"}, version326},
        {"morvalo-3.25E", {}, version325},
        {"morvalo-2.00E", {}, version200},
    };
    for (const Case& c : cases) {
        Session session(c.program, c.args);
        session.type("/foff\r");
        session.type("nonblocker KEY\r");
        ASSERT_TRUE(session.shows("nonblocker KEY\n")) << c.program;
        session.edit("/ver\r");
        ASSERT_TRUE(session.shows(c.version + ">")) << c.program;
        // The terminal is handed back blocking, to the shell too.
        EXPECT_EQ(fcntl(session.run.device, F_GETFL) & O_NONBLOCK, 0) << c.program;
        session.edit(ctrlD);
        EXPECT_EQ(waitForEnd(session.run), 0) << c.program;
    }
}

TEST(BrowserAtTerminal, CtrlZAndFgFromTheShellShowTheLineAgainAndEchoOnce)
{
    Session shell("/bin/bash", {"--norc", "--noprofile", "-i"}, {"PS1=$ ", "HISTFILE=/dev/null"});
    ASSERT_TRUE(shell.shows("$ "));
    shell.type(programPath("morvalo") + " KEY\r");
    ASSERT_TRUE(shell.shows(banner326 + ">"));
    shell.edit("/print ab");
    ASSERT_TRUE(shell.shows("/print ab"));
    shell.type(ctrlZ);
    ASSERT_TRUE(shell.shows("Stopped"));
    ASSERT_TRUE(shell.shows("$ "));
    // The shell has its own mode back (echo and line mode, as bash keeps
    // it while a job runs); fg continues the browser in it.
    shell.type("fg\r");
    ASSERT_TRUE(shell.shows("morvalo KEY\n"));
    shell.edit("c");
    collectFor(shell.run, 300);
    Screen screen(200);
    feedScreen(screen, shell.run.screen);
    EXPECT_EQ(screenRow(screen, screen.row), ">/print abc") << testing::PrintToString(shell.run.screen);
    shell.type("\r");
    ASSERT_TRUE(shell.shows("\nabc\n>"));
    shell.type("/end\r");
    ASSERT_TRUE(shell.shows(closing326));
    shell.type("exit\r");
    EXPECT_EQ(waitForEnd(shell.run), 0);
}

TEST(BrowserAtTerminal, AResizedWindowShowsAWrappedLineFromItsStart)
{
    Session session("morvalo", {"KEY"}, {}, 40);
    ASSERT_TRUE(session.shows(">"));
    // 51 characters with the prompt: two rows of 40 columns.
    std::string text = "/print " + std::string("0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");
    session.edit(text);
    collectFor(session.run, 300);
    size_t beforeResize = session.run.screen.size();
    resizeTerminal(session.run, 24, 30);
    collectFor(session.run, 300);
    session.type("X");
    collectFor(session.run, 300);

    Screen screen(40);
    feedScreen(screen, session.run.screen.substr(0, beforeResize));
    resizeScreen(screen, 30);
    feedScreen(screen, session.run.screen.substr(beforeResize));
    // The line, drawn again from its start: 30 columns a row, the cursor
    // after the X, and nothing of the old drawing left around it.
    std::string line = ">" + text + "X";
    int first = screen.row - (int)(line.size() / 30);
    for (int row = first; row <= screen.row; row++)
        EXPECT_EQ(screenRow(screen, row), line.substr((size_t)(row - first) * 30, 30))
            << "row " << row << " of " << testing::PrintToString(session.run.screen);
    EXPECT_EQ(screen.column, (int)(line.size() % 30));
    EXPECT_EQ(screenRow(screen, first - 1), "--------");
    session.type("\r");
    ASSERT_TRUE(session.shows("\n" + text.substr(7) + "X\n>"));
    session.type("/end\r");
    EXPECT_EQ(waitForEnd(session.run), 0);
}

TEST(BrowserAtTerminal, SIGTERMOrSIGHUPAtThePromptGivesTheTerminalBack)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        Session session;
        ASSERT_TRUE(session.shows(">"));
        session.edit("/print half");
        ASSERT_TRUE(session.shows("/print half"));
        ASSERT_FALSE(terminalMode(session.run).c_lflag & ICANON) << "not editing";
        kill(session.run.pid, signal);
        EXPECT_EQ(waitForEnd(session.run), -1) << "it ends by the signal " << signal;
        struct termios after = terminalMode(session.run);
        EXPECT_TRUE((after.c_lflag & ICANON) && (after.c_lflag & ECHO)) << "left in the editor's mode by " << signal;
    }
}

TEST(BrowserAtTerminal, ATwinThatIsTheBrowserItselfIsNotStartedAgain)
{
    // Laid out as installed, the twin a link to the browser.
    for (bool symbolic : {true, false}) {
        std::string tree = makeTemporaryFolder("tree");
        for (const char* folder : {"/bin", "/libexec", "/libexec/morvalo"})
            ASSERT_EQ(mkdir((tree + folder).c_str(), 0755), 0);
        std::string browser = tree + "/bin/morvalo";
        std::string twin = tree + "/libexec/morvalo/morvalo";
        writeExecutable(browser, readFile(programPath("morvalo")));
        ASSERT_EQ(symbolic ? symlink("../../bin/morvalo", twin.c_str()) : link(browser.c_str(), twin.c_str()), 0);
        {
            Session session(browser);
            ASSERT_TRUE(session.shows(banner326 + ">", 5)) << symbolic;
            session.type("/print plain\r");
            ASSERT_TRUE(session.shows("\nplain\n>")) << symbolic;
            session.type("/end\r");
            EXPECT_EQ(waitForEnd(session.run), 0) << symbolic;
        }
        removeTree(tree);
    }
}

TEST(BrowsersAtTerminal, RefuseCharactersPastTheLinesCapacityWithABell)
{
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int lineMax;
    } cases[] = {
        {"morvalo", {"KEY"}, 1023},
        {"morvalo-3.25E", {}, 511},
    };
    for (const Case& c : cases) {
        Session session(c.program, c.args);
        std::string text(c.lineMax - 7, 'a');
        session.edit("/print " + text + "XYZ");
        collectFor(session.run, 500);
        Screen screen(200);
        feedScreen(screen, session.run.screen);
        EXPECT_EQ(screen.bells, 3) << c.program;
        for (int row = 0; row <= screen.row; row++)
            EXPECT_EQ(screenRow(screen, row).find_first_of("XYZ"), std::string::npos)
                << c.program << " shows " << screenRow(screen, row);
        // What runs is what was shown.
        session.type("\r");
        ASSERT_TRUE(session.shows("\n" + text + "\n>")) << c.program;
        session.edit(ctrlD);
        EXPECT_EQ(waitForEnd(session.run), 0) << c.program;
    }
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
