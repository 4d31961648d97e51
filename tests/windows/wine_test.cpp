// SPDX-License-Identifier: MIT
// The Windows programs under Wine: the same transcripts as the POSIX
// programs, up to the console's line endings.
//
// Every case runs twice, once with the POSIX build in a network of its
// own and once with the Windows build (NETWORK_WINDOWS_BIN names its bin
// folder) started through the Wine loader in a network whose servers are
// NAME/NAME.exe copies of the .exe programs. Under Wine the setting file
// "C:/NetworkSetting.txt" is the Wine prefix's drive_c/NetworkSetting.txt,
// and it names the network directory by its Z: path. Windows writes
// standard output in text mode, so a line feed arrives as CR LF; that is
// undone before the transcripts are compared, and nothing else differs
// but the servers' own paths (argument 0) and the clock's time.
#include "network.h"
#include "terminal.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char wineLoader[] = "/usr/lib/wine/wine64";
const char wineServer[] = "/usr/lib/wine/wineserver";

std::string windowsBin()
{
    const char* bin = getenv("NETWORK_WINDOWS_BIN");
    return bin && *bin ? bin : "";
}

std::string windowsProgram(const std::string& name)
{
    return windowsBin() + "/" + name + ".exe";
}

int shell(const std::string& command)
{
    return system(command.c_str());
}

// One Wine prefix for the whole run, in a temporary folder, with a
// wineserver kept alive between programs (a cold one costs seconds).
class WinePrefix : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (windowsBin().empty())
            throw std::runtime_error("NETWORK_WINDOWS_BIN must name the bin folder of a Windows build"
                                     " (tests/run_windows.sh sets it)");
        if (access(wineLoader, X_OK) != 0)
            throw std::runtime_error(std::string("no Wine loader at ") + wineLoader);
        path = makeTemporaryFolder("wineprefix");
        setenv("WINEPREFIX", path.c_str(), 1);
        setenv("WINEARCH", "win64", 1);
        setenv("WINEDEBUG", "-all", 1);
        // No .NET or HTML engine is wanted; Wine would look for them.
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        // A server left behind by a run that broke off ends by itself.
        if (shell(std::string(wineServer) + " -p60 </dev/null >/dev/null 2>&1") != 0)
            throw std::runtime_error("wineserver would not start");
        if (shell(std::string(wineLoader) + " wineboot -i >/dev/null 2>&1") != 0)
            throw std::runtime_error("wineboot failed in " + path);
    }

    void TearDown() override
    {
        if (path.empty())
            return;
        shell(std::string(wineServer) + " -k >/dev/null 2>&1");
        shell(std::string(wineServer) + " -w >/dev/null 2>&1");
        removeTree(path);
    }

    std::string settingFile() const { return path + "/drive_c/NetworkSetting.txt"; }

    std::string path;
};

WinePrefix* const prefix =
    static_cast<WinePrefix*>(::testing::AddGlobalTestEnvironment(new WinePrefix));

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Undoes the console's text mode: every CR LF that it wrote for a line
// feed becomes a line feed again.
std::string undoTextMode(const std::string& text)
{
    return replaceAll(text, "\r\n", "\n");
}

// The console's Enter key: every line feed of the input becomes CR LF.
std::string typedAtConsole(const std::string& input)
{
    return replaceAll(input, "\n", "\r\n");
}

// Drops the lines that Wine itself may write to standard error.
std::string withoutWineNoise(const std::string& err)
{
    static const std::regex noise("(^|\n)(wine: [^\n]*|[0-9a-f]{4}:(fixme|err|warn|trace):[^\n]*)(?=\n|$)");
    return std::regex_replace(err, noise, "");
}

// What the setting file holds in a case.
enum Setting { SETTING_NETWORK, SETTING_MISSING, SETTING_EMPTY };

struct Case {
    std::string what;
    std::string program;                        // deliverable name
    std::vector<std::string> args;
    std::string input;                          // as on POSIX; typed with CR LF on Windows
    std::vector<std::string> servers = {};      // deliverables installed as NAME/NAME.exe
    std::string reply = "";                     // the reply file's content
    bool inputFromFile = false;                 // a regular file instead of a pipe
    Setting setting = SETTING_NETWORK;
    std::string brokenServer = "";              // a NAME/NAME.exe that is no program
};

struct Transcripts {
    std::string posix;
    std::string windows;
    std::string posixReply;                     // the reply file afterwards
    std::string windowsReply;
};

// The network path as a Windows program sees it, and the path it reports
// for a server's executable.
std::string windowsNetPath(const TestNetwork& net)
{
    return "Z:" + net.netDir();
}

std::string windowsServerPath(const TestNetwork& net, const std::string& server)
{
    return replaceAll(windowsNetPath(net) + server + "/" + server + ".exe", "/", "\\");
}

// What differs between two correct runs: the servers' own paths and the
// time of day.
std::string comparable(std::string out, const TestNetwork& net, const Case& c, bool windows)
{
    for (const std::string& server : c.servers) {
        std::string path = windows ? windowsServerPath(net, server)
                                   : net.netDir() + server + "/" + server + ".exe";
        out = replaceAll(out, path, "<" + server + ">");
    }
    static const std::regex clock("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
    return std::regex_replace(out, clock, "<time>\n");
}

// The gateway is installed as morvalo-go and sits in a network as go.
std::string programOfServer(const std::string& server)
{
    return server == "go" ? "morvalo-go" : server;
}

void copyWindowsServer(const TestNetwork& net, const std::string& server, const std::string& program)
{
    std::string folder = net.netDir() + server;
    mkdir(folder.c_str(), 0755);
    writeFile(folder + "/" + server + ".exe", readFile(windowsProgram(program)));
}

// Lays out the network of a case; settingFile is where the platform's
// programs find "C:/NetworkSetting.txt", netPath what it names.
void layOut(TestNetwork& net, const Case& c, bool windows, const std::string& settingFile,
            const std::string& netPath)
{
    for (const std::string& server : c.servers) {
        if (windows)
            copyWindowsServer(net, server, programOfServer(server));
        else
            net.installServer(server, programOfServer(server));
    }
    if (!c.brokenServer.empty()) {
        std::string folder = net.netDir() + c.brokenServer;
        mkdir(folder.c_str(), 0755);
        writeFile(folder + "/" + c.brokenServer + ".exe", "no program\r\n");
    }
    writeFile(net.netDir() + "Return.txt", c.reply);
    remove(settingFile.c_str());
    if (c.setting == SETTING_NETWORK)
        writeFile(settingFile, netPath);
    else if (c.setting == SETTING_EMPTY)
        writeFile(settingFile, "");
}

void expectCleanEnd(const RunResult& run, const std::string& err)
{
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(err, "");
}

RunResult runPosix(TestNetwork& net, const Case& c, const std::string& input)
{
    layOut(net, c, false, net.settingFile(), net.netDir());
    RunOptions options;
    options.input = input;
    options.inputFromFile = c.inputFromFile;
    return net.run(programPath(c.program), c.args, options);
}

RunResult runWindows(TestNetwork& net, const Case& c, const std::string& input)
{
    layOut(net, c, true, prefix->settingFile(), windowsNetPath(net));
    std::vector<std::string> args = {windowsProgram(c.program)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions options;
    options.input = input;
    options.inputFromFile = c.inputFromFile;
    options.timeoutSeconds = 60;
    return net.run(wineLoader, args, options);
}

// Runs the case on both builds; windowsInput is what is typed at the
// Windows console (by default the same lines ended by CR LF).
Transcripts runBoth(const Case& c, const std::string* windowsInput = nullptr)
{
    Transcripts result;
    {
        TestNetwork net;
        RunResult run = runPosix(net, c, c.input);
        expectCleanEnd(run, run.err);
        result.posix = comparable(run.out, net, c, false);
        result.posixReply = readFile(net.netDir() + "Return.txt");
    }
    {
        TestNetwork net;
        RunResult run = runWindows(net, c, windowsInput ? *windowsInput : typedAtConsole(c.input));
        expectCleanEnd(run, withoutWineNoise(run.err));
        // Text mode writes CR LF for each line feed and never a bare one.
        EXPECT_EQ(replaceAll(run.out, "\r\n", "").find('\n'), std::string::npos) << run.out;
        result.windows = comparable(undoTextMode(run.out), net, c, true);
        result.windowsReply = readFile(net.netDir() + "Return.txt");
    }
    return result;
}

void expectSameTranscript(const Case& c, const std::string& expected)
{
    SCOPED_TRACE(c.what);
    Transcripts t = runBoth(c);
    EXPECT_EQ(t.posix, expected);
    EXPECT_EQ(t.windows, t.posix);
    EXPECT_EQ(t.windowsReply, t.posixReply);
}
const std::string& end326 = closing326;
const std::string& notFound = settingNotFound;
const std::string& noInformation = settingEmpty;

TEST(Windows, ProgramsNeedNoDllBeyondTheSystem)
{
    // The build's list of the programs a user runs.
    std::istringstream programs(NETWORK_USER_PROGRAMS);
    std::vector<std::string> names(std::istream_iterator<std::string>(programs), {});
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string image = readFile(windowsProgram(name));
        ASSERT_EQ(image.compare(0, 2, "MZ"), 0);
        // A DLL that a program needs is named in its image by its file
        // name; only the system's own may be there.
        static const std::regex dll("[A-Za-z0-9_.+-]+\\.(dll|DLL)");
        for (auto it = std::sregex_iterator(image.begin(), image.end(), dll); it != std::sregex_iterator(); ++it) {
            std::string found = it->str();
            for (char& ch : found)
                ch = (char)tolower((unsigned char)ch);
            // The layout tool draws keys from the system's random source.
            bool randomSource = name == "morvalo-netsetup" && found == "bcrypt.dll";
            EXPECT_TRUE(found == "kernel32.dll" || found == "msvcrt.dll" || randomSource) << found;
        }
    }
}

TEST(Windows, BrowserStartUpAndBuiltInCommands)
{
    expectSameTranscript({"commands", "morvalo", {"KEY"},
                          "/?\n/ver\n/print hello  world\n/printf a b\n/getf\n/setf gate\n/getf\n/end\n"},
                         banner326 + ">" + help326 + ">" + version326 + ">\nhello  world\n>a b\n>"
                             + "\nFilter: go\nStatus: 1\n>>\nFilter: gate\nStatus: 1\n>" + end326);
    expectSameTranscript({"start-up line", "morvalo", {"KEY", "/print", "two  words"}, "/end\n"},
                         banner326 + "\ntwo  words \n>" + end326);
    expectSameTranscript({"input ends without /end", "morvalo", {"KEY"}, "/print last"},
                         banner326 + ">\nlast\n>");
    expectSameTranscript({"wrong key", "morvalo", {"key"}, "/print x\n"}, "");
    expectSameTranscript({"no key", "morvalo", {}, "/print x\n"}, "");
    expectSameTranscript({"no setting file", "morvalo", {"KEY"}, "\n/print x\n", {}, "", false, SETTING_MISSING},
                         notFound + "error\n");
    expectSameTranscript({"empty setting file", "morvalo", {"KEY"}, "\n", {}, "", false, SETTING_EMPTY},
                         noInformation + "error\n");
}

TEST(Windows, StandardInputDropsTheCarriageReturnBeforeALineFeedOnly)
{
    const Case c = {"lone carriage returns", "morvalo", {"KEY"}, "/print a\rb\r \n/end\n"};
    const std::string expected = banner326 + ">\na\rb\r \n>" + end326;
    // Typed at the console (CR LF) or piped with bare line feeds: the same.
    const std::string typed = typedAtConsole(c.input);
    const std::string piped = c.input;
    for (const std::string* input : {&typed, &piped}) {
        Transcripts t = runBoth(c, input);
        EXPECT_EQ(t.posix, expected);
        EXPECT_EQ(t.windows, expected);
    }
}

TEST(Windows, RequestsStartClockerAndArgechoThroughTheProcessApi)
{
    // argecho's key wait takes the empty line after each request; the
    // browser goes on with the line after it.
    expectSameTranscript({"filter off", "morvalo", {"KEY"},
                          "/foff\nclocker KEY\nargecho KEY \"a b\" c\\\"d  e\"f g\"h \"\" x*?\n\nnosuch KEY\n/end\n",
                          {"clocker", "argecho"}},
                         banner326 + ">>\n<time>\n\n><argecho>\na b\nc\"d\nef gh\n\nx*?\n>>" + end326);
    expectSameTranscript({"filter on without a gateway", "morvalo", {"KEY"}, "argecho KEY x\n/end\n", {"argecho"}},
                         banner326 + ">ERROR\n>" + end326);
    // The reply file is read by the network's own rule on every platform:
    // every carriage return dropped, a Ctrl-Z ends the data.
    expectSameTranscript({"reply after a server", "morvalo", {"KEY"}, "/foff\nclocker KEY\n/end\n", {"clocker"},
                          "/print from\r the reply\x1a ignored\r\nsecond line\r\n"},
                         banner326 + ">>\n<time>\n\n\nfrom the reply\n>" + end326);
}

TEST(Windows, RequestsThroughTheGateway)
{
    Case c = {"gateway", "morvalo", {"KEY"}, "argecho KEY \"a b\"  c\\\"d\n\n/end\n", {"go", "argecho"}};
    SCOPED_TRACE(c.what);
    Transcripts t = runBoth(c);
    EXPECT_NE(t.posix.find("<argecho>\na b\nc\"d\n"), std::string::npos) << t.posix;
    EXPECT_EQ(t.windows, t.posix);
}

TEST(Windows, ArgumentRuleAsArgechoSeesIt)
{
    struct Words {
        const char* text;     // the argument text after "argecho KEY"
        const char* shown;    // what argecho prints after its path
    };
    const Words table[] = {
        {"a   b", "a\nb\n"},
        {"\t\"x y\"\tz", "x y\nz\n"},
        {"ab\"c d\"ef", "abc def\n"},
        {"a\\\"b \\\"", "a\"b\n\"\n"},
        {"\"\" x \"\"", "\nx\n\n"},
        {"a\\\\\"b c", "a\\\"b\nc\n"},
        {"back\\slash\\ \\", "back\\slash\\\n\\\n"},
        {"*.exe ?", "*.exe\n?\n"},
        {"\"never closed  here", "never closed  here\n"},
    };
    Case c = {"argument rule", "morvalo", {"KEY"}, "/foff\n", {"argecho"}};
    std::string expected = banner326 + ">";
    for (const Words& w : table) {
        c.input += std::string("argecho KEY ") + w.text + "\n\n";
        expected += std::string("><argecho>\n") + w.shown;
    }
    c.input += "/end\n";
    expected += ">" + end326;
    expectSameTranscript(c, expected);
}

TEST(Windows, ArgumentZeroIsTheExecutablesPathCutTo254Characters)
{
    // A network folder deep enough that argecho's own path is 257
    // characters on Windows (below the 260 that process creation takes).
    TestNetwork net;
    std::string deep = net.netDir();
    const std::string tail = "/argecho/argecho.exe"; // after the folder
    std::string folder = "d";
    while (2 + deep.size() + folder.size() + tail.size() < 257)
        folder += "d";
    std::string netPath = deep + folder + "/";
    mkdir(netPath.c_str(), 0755);
    mkdir((netPath + "argecho").c_str(), 0755);
    writeFile(netPath + "argecho/argecho.exe", readFile(windowsProgram("argecho")));
    writeFile(netPath + "Key.txt", "KEY");
    writeFile(prefix->settingFile(), "Z:" + netPath);
    std::string full = replaceAll("Z:" + netPath + "argecho/argecho.exe", "/", "\\");
    ASSERT_EQ(full.size(), 257u);

    RunResult run = net.run(wineLoader, {windowsProgram("runprobe")}, typedAtConsole("argecho\nKEY x\n\n\n"));
    EXPECT_EQ(undoTextMode(run.out), runprobeHead + full.substr(0, 254) + "\nx\n" + runprobeResult(0));
    expectCleanEnd(run, withoutWineNoise(run.err));
}

TEST(Windows, DoubleByteCodePageTakesTheTrailByteWithItsLeadByte)
{
    // 0x95 0x5C is one character in the Japanese code page (932); in a
    // single-byte code page 0x5C is a backslash, and with the quote after
    // it a literal quote. Wine takes its code page from the locale.
    struct Locale {
        const char* name;
        std::string shown;
    };
    const Locale locales[] = {
        {"ja_JP.UTF-8", "\x95\\a b\n"},
        {"C.UTF-8", "\x95\"a\nb\n"},
    };
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.name);
        TestNetwork net;
        copyWindowsServer(net, "argecho", "argecho");
        writeFile(prefix->settingFile(), windowsNetPath(net));
        RunOptions options;
        options.input = typedAtConsole("argecho\nKEY \x95\\\"a b\"\n\n\n");
        options.customEnvironment = true;
        for (char** entry = environ; *entry; entry++) {
            std::string text = *entry;
            if (text.compare(0, 5, "LANG=") != 0 && text.compare(0, 3, "LC_") != 0)
                options.environment.push_back(text);
        }
        options.environment.push_back(std::string("LC_ALL=") + locale.name);
        RunResult run = net.run(wineLoader, {windowsProgram("runprobe")}, options);
        EXPECT_EQ(undoTextMode(run.out),
                  runprobeHead + windowsServerPath(net, "argecho") + "\n" + locale.shown + runprobeResult(0));
        expectCleanEnd(run, withoutWineNoise(run.err));
    }
}

TEST(Windows, RunprobeShowsTheLaunchResult)
{
    const std::string& head = runprobeHead;
    expectSameTranscript({"argecho started", "runprobe", {}, "argecho\nKEY \"two words\" x\nfor argecho\nfor runprobe\n",
                          {"argecho"}},
                         head + "<argecho>\ntwo words\nx\n" + runprobeResult(0));
    expectSameTranscript({"clocker started", "runprobe", {}, "  clocker  rest\nKEY\n\n", {"clocker"}},
                         head + "\n<time>\n\n" + runprobeResult(0));
    expectSameTranscript({"no such server", "runprobe", {}, "nosuch\nKEY\n\n"}, head + runprobeResult(1));
    Case broken = {"not a program", "runprobe", {}, "broken\nKEY\n\n"};
    broken.brokenServer = "broken";
    expectSameTranscript(broken, head + runprobeResult(1));
}

TEST(Windows, ServersLeaveTheFollowingLinesInAFileToTheBrowser)
{
    // Standard input from a regular file is read in blocks and handed back
    // before each launch; with CR LF lines the hand-back must count the
    // bytes as they are in the file.
    Case c = {"input from a file", "morvalo", {"KEY"},
              "/foff\nargecho KEY x\nfor argecho\n/print after\nargecho KEY y\n\n/end\n", {"argecho"}};
    c.inputFromFile = true;
    expectSameTranscript(c, banner326 + ">><argecho>\nx\n>\nafter\n><argecho>\ny\n>" + end326);
}

TEST(Windows, EarlierReleases)
{
    Case r325 = {"3.25E", "morvalo-3.25E", {"KEY"}, "/ver\n/foff\nargecho KEY x\n\n/end\n", {"argecho"}};
    Case r200 = {"2.00E", "morvalo-2.00E", {"KEY"}, "/?\n/ver\n/foff\nargecho KEY x\n\n/end\n", {"argecho"}};
    for (const Case& c : {r325, r200}) {
        SCOPED_TRACE(c.what);
        Transcripts t = runBoth(c);
        EXPECT_EQ(t.windows, t.posix);
        EXPECT_NE(t.posix.find("Morvalo v" + c.what), std::string::npos) << t.posix;
        EXPECT_NE(t.posix.find("<argecho>\nx\n"), std::string::npos) << t.posix;
    }
    expectSameTranscript({"2.00E banner", "morvalo-2.00E", {"KEY"}, "/?\n"},
                         banner200 + ">" + help200 + ">");
}

// The layout tool under Wine: a network laid out by the Windows tool,
// the setting file at C:/NetworkSetting.txt naming it, and the Windows
// browser at work in it at once (a request that reaches clocker through
// the gateway go).
TEST(Windows, LayoutToolLaysOutANetworkTheBrowserWorksIn)
{
    TestNetwork scratch;
    const std::string netGiven = "Z:" + scratch.root() + "/laid net";
    const std::string workGiven = "Z:" + scratch.root() + "/desk";
    const std::string netPath = replaceAll(netGiven, "/", "\\") + "\\";
    remove(prefix->settingFile().c_str());
    auto setup = [&](const std::vector<std::string>& args) {
        std::vector<std::string> line = {windowsProgram("morvalo-netsetup")};
        line.insert(line.end(), args.begin(), args.end());
        RunOptions options;
        options.workDir = scratch.root();
        options.timeoutSeconds = 60;
        RunResult run = scratch.run(wineLoader, line, options);
        run.out = undoTextMode(run.out);
        run.err = undoTextMode(withoutWineNoise(run.err));
        return run;
    };

    RunResult version = setup({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.compare(0, 17, "morvalo-netsetup "), 0) << version.out;
    // The Windows usage says where the setting file goes, within 80 columns.
    RunResult help = setup({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("writes C:/NetworkSetting.txt"), std::string::npos) << help.out;
    for (size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);

    RunResult made = setup({"create", netGiven, workGiven});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "network laid out in " + netPath + "\nsetting file C:/NetworkSetting.txt\n"
                        "access key in " + netPath + "Key.txt\n");
    EXPECT_EQ(readFile(prefix->settingFile()), netPath);
    std::string key = readFile(scratch.root() + "/laid net/Key.txt");
    ASSERT_EQ(key.size(), 32u);
    for (char c : key)
        EXPECT_TRUE(isalnum((unsigned char)c)) << key;
    EXPECT_EQ(readFile(scratch.root() + "/laid net/Return.txt"), "");
    for (const char* server : {"clocker", "argecho", "go"})
        EXPECT_EQ(readFile(scratch.root() + "/laid net/" + server + "/" + server + ".exe"),
                  readFile(windowsProgram(programOfServer(server)))) << server;

    // A second create keeps the key unless told, as on POSIX.
    RunResult again = setup({"create", netGiven, workGiven});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--new-key"), std::string::npos) << again.err;
    EXPECT_EQ(readFile(scratch.root() + "/laid net/Key.txt"), key);

    // add takes a Windows program and refuses a file that is none.
    writeFile(scratch.root() + "/notes.txt", "not a program\r\n");
    RunResult refused = setup({"add", netGiven, "notes", "Z:" + scratch.root() + "/notes.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err, "");
    EXPECT_FALSE(fileExists(scratch.root() + "/laid net/notes"));
    RunResult added = setup({"add", netGiven, "echo2", windowsProgram("argecho")});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "server echo2 added as " + netPath + "echo2/echo2.exe\n");

    RunOptions session;
    session.workDir = scratch.root() + "/desk";
    session.input = typedAtConsole("clocker " + key + "\n/foff\necho2 " + key + " \"a b\"\n\n/end\n");
    session.timeoutSeconds = 60;
    RunResult run = scratch.run(wineLoader, {windowsProgram("morvalo"), key}, session);
    expectCleanEnd(run, withoutWineNoise(run.err));
    static const std::regex clock("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
    std::string shown = std::regex_replace(undoTextMode(run.out), clock, "<time>\n");
    EXPECT_EQ(shown, banner326 + ">\n<time>\n\n>>" + replaceAll(netPath + "echo2/echo2.exe", "/", "\\")
                         + "\na b\n>" + end326);
}

// The browser's own reply folder: morvalo in the user's temporary folder,
// wherever Wine keeps that.
std::string ownReplyFolder()
{
    std::string found;
    std::string command = "find '" + prefix->path + "/drive_c/users' -type d -name morvalo 2>/dev/null";
    FILE* list = popen(command.c_str(), "r");
    char line[4096];
    while (list && fgets(line, sizeof line, list))
        found = std::string(line, strcspn(line, "\n"));
    if (list)
        pclose(list);
    return found;
}

// Each browser keeps a reply file of its own in a folder of its own in
// the user's temporary folder and names it to its servers: a server built
// against the library answers there, the browser takes that before
// Return.txt (which keeps what another server left), and the file and its
// folder are gone when the browser ends; the folder of a browser that is
// gone is removed by the next one.
TEST(Windows, EachBrowserTakesItsServersRepliesFromAReplyFileOfItsOwn)
{
    const char* asker = getenv("NETWORK_WINDOWS_ASKER");
    ASSERT_TRUE(asker && *asker) << "NETWORK_WINDOWS_ASKER must name the asking server built for Windows"
                                 << " (tests/run_windows.sh sets it)";
    TestNetwork net;
    copyWindowsServer(net, "rec", "argecho");
    mkdir((net.netDir() + "ask").c_str(), 0755);
    writeFile(net.netDir() + "ask/ask.exe", readFile(asker));
    writeFile(prefix->settingFile(), windowsNetPath(net));
    const std::string expected = banner326 + ">>" + windowsServerPath(net, "rec") + "\n7\n8\n\nshared\n>" + end326;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first browser" : "after one that is gone");
        std::string folder = ownReplyFolder();
        if (round == 1) {
            ASSERT_FALSE(folder.empty()) << "no folder morvalo in the user's temporary folder";
            mkdir((folder + "/AAAAAAAAAAAA").c_str(), 0700);
            writeFile(folder + "/AAAAAAAAAAAA/reply", "left by a browser that is gone");
            writeFile(folder + "/notes", "kept");
        }
        writeFile(net.netDir() + "Return.txt", "/print shared");
        RunOptions options;
        // ask answers "rec KEY 7 8"; rec (argecho) waits for Enter.
        options.input = typedAtConsole("/foff\nask KEY 7 8\n\n/end\n");
        options.timeoutSeconds = 60;
        RunResult run = net.run(wineLoader, {windowsProgram("morvalo"), "KEY"}, options);
        expectCleanEnd(run, withoutWineNoise(run.err));
        EXPECT_EQ(undoTextMode(run.out), expected);
        EXPECT_EQ(readFile(net.netDir() + "Return.txt"), "");
        folder = ownReplyFolder();
        ASSERT_FALSE(folder.empty()) << "no folder morvalo in the user's temporary folder";
        EXPECT_EQ(folderNames(folder), round == 0 ? std::set<std::string>{} : std::set<std::string>{"notes"});
    }
}

// At a console (Wine's, on a pseudo-terminal here), Ctrl-C goes to the
// browser and to the server it waits for. The server ends by the default
// action; the browser's own handler keeps it, and its prompt comes back.
// (Wine's console then hands the next line to the read that the stopped
// server left behind, so the case ends here.)
TEST(WindowsAtConsole, CtrlCWhileAServerRunsStopsTheServerAndNotTheBrowser)
{
    TestNetwork net;
    copyWindowsServer(net, "argecho", "argecho");
    writeFile(prefix->settingFile(), windowsNetPath(net));
    std::string home = net.root() + "/home";
    mkdir(home.c_str(), 0700);
    TerminalRun run = startAtTerminal(net, wineLoader, {windowsProgram("morvalo"), "KEY"}, home);
    ASSERT_TRUE(expectShown(run, "Help: /?", 60)) << run.screen;
    collectFor(run, 500);
    typeKeys(run, "/foff\r");
    collectFor(run, 500);
    typeKeys(run, "argecho KEY x\r");
    ASSERT_TRUE(expectShown(run, "argecho.exe", 30)) << run.screen;
    collectFor(run, 1000); // argecho waits for Enter
    typeKeys(run, "\x03");
    EXPECT_TRUE(expectShown(run, ">", 15)) << "the browser ended with its server: " << run.screen;
    waitForEnd(run, 1);
    closeTerminal(run);
}

} // namespace
