// SPDX-License-Identifier: MIT
// The current browser's start-up: setting file, key gate, banner,
// start-up line and the prompt loop's end.
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

namespace {

const std::string& notFound = settingNotFound;
const std::string& noInformation = settingEmpty;

// Runs the browser with args, then shows what it left of its input: its
// output, the marker "<rest>", and every input byte it did not read.
// The input is a pipe, or a regular file when inputFromFile is set.
RunResult runShowingRest(const TestNetwork& net, const std::vector<std::string>& args,
                         const std::string& input, bool inputFromFile = false)
{
    RunOptions options;
    options.input = input;
    options.inputFromFile = inputFromFile;
    std::vector<std::string> shellArgs = {"-c", "\"$0\" \"$@\"; printf '<rest>'; cat",
                                          programPath("morvalo")};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return net.run("/bin/sh", shellArgs, options);
}

void expectCleanEnd(const RunResult& run)
{
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.err, "");
}

const std::string& banner = banner326;

TEST(BrowserStartup, OnlyTheKeyShowsBannerAndPromptUntilInputEnds)
{
    TestNetwork net;
    RunResult run = net.run(programPath("morvalo"), {"KEY"}, "");
    EXPECT_EQ(run.out, banner + ">");
    EXPECT_EQ(run.status, 0);
}

TEST(BrowserStartup, StartUpLineIsInterpretedWithATrailingSpace)
{
    TestNetwork net;
    RunResult run = net.run(programPath("morvalo"), {"KEY", "/print", "hello"}, "/end\n");
    EXPECT_EQ(run.out, banner + "\nhello \n>" + closing326);
    EXPECT_EQ(run.status, 0);
}

TEST(BrowserStartup, WithoutSettingSaysErrorAndWaitsForOneLine)
{
    struct Case {
        const char* what;
        const char* setting; // nullptr: no file, "/": a folder in its place
        std::string message;
        std::string input;
        std::string rest;
    };
    const Case cases[] = {
        {"no file", nullptr, notFound, "first\nsecond\n", "second\n"},
        {"a folder", "/", notFound, "\nsecond\n", "second\n"},
        {"empty file", "", noInformation, "first\n/print x\n", "/print x\n"},
        {"Ctrl-Z first", "\x1a/net/", noInformation, "first\n", ""},
        {"input has ended", nullptr, notFound, "", ""},
        {"last line without line feed", nullptr, notFound, "partial", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNetwork net;
        ASSERT_EQ(remove(net.settingFile().c_str()), 0);
        if (c.setting && std::string(c.setting) == "/")
            ASSERT_EQ(system(("mkdir '" + net.settingFile() + "'").c_str()), 0);
        else if (c.setting)
            writeFile(net.settingFile(), c.setting);
        for (bool fromFile : {false, true}) {
            RunResult run = runShowingRest(net, {"KEY"}, c.input, fromFile);
            EXPECT_EQ(run.out, c.message + "error\n<rest>" + c.rest) << "from a file: " << fromFile;
            expectCleanEnd(run);
        }
    }
}

TEST(BrowserStartup, NoKeyOrWrongKeyEndsSilentlyWithoutReading)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* keyFile; // nullptr: none
    };
    const Case cases[] = {
        {"no arguments", {}, "KEY"},
        {"other letter case", {"key"}, "KEY"},
        {"trailing blank", {"KEY "}, "KEY"},
        {"leading blank", {" KEY"}, "KEY"},
        {"empty argument", {""}, "KEY"},
        {"wrong key with a start-up line", {"KEX", "/print", "x"}, "KEY"},
        {"no key file", {"KEY"}, nullptr},
        {"empty key file", {""}, ""},
        {"key file with a line break", {"KEY"}, "KEY\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNetwork net;
        if (c.keyFile)
            writeFile(net.netDir() + "Key.txt", c.keyFile);
        else
            ASSERT_EQ(remove((net.netDir() + "Key.txt").c_str()), 0);
        RunResult run = runShowingRest(net, c.args, "/print x\n");
        EXPECT_EQ(run.out, "<rest>/print x\n");
        expectCleanEnd(run);
    }
}

TEST(BrowserStartup, KeyFromACrLfSettingLineIsLookedUpWithTheLineFeed)
{
    // A setting line with its line break makes "<net>\nKey.txt": no such
    // key file, so the browser ends silently.
    TestNetwork net;
    writeFile(net.settingFile(), net.netDir() + "\r\n");
    RunResult run = runShowingRest(net, {"KEY"}, "/print x\n");
    EXPECT_EQ(run.out, "<rest>/print x\n");
    expectCleanEnd(run);
}

TEST(BrowserStartup, StartUpLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string after; // output after the banner
    };
    const std::string& closing = closing326;
    const Case cases[] = {
        // Ends before the first prompt; the input is left unread.
        {{"KEY", "/end"}, closing + "<rest>/print x\n"},
        {{"KEY", "/end", "more"}, closing + "<rest>/print x\n"},
        {{"KEY", "/printf", "a b", "c"}, "a b c \n>\nx\n><rest>"},
        {{"KEY", "/print"}, "\n\n>\nx\n><rest>"},
        // A start-up line longer than a line is cut like a typed one.
        {{"KEY", "/printf", std::string(2000, 'z')}, std::string(1015, 'z') + "\n>\nx\n><rest>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TestNetwork net;
        RunResult run = runShowingRest(net, c.args, "/print x\n");
        EXPECT_EQ(run.out, banner + c.after);
        expectCleanEnd(run);
    }
}

TEST(BrowserStartup, InputAfterEndIsLeftUnread)
{
    TestNetwork net;
    const std::string input = "/printf a\n/end\nrest\n" + std::string(2000, 'r') + "\n";
    for (bool fromFile : {false, true}) {
        RunResult run = runShowingRest(net, {"KEY"}, input, fromFile);
        EXPECT_EQ(run.out, banner + ">a\n>" + closing326 + "<rest>rest\n" + std::string(2000, 'r') + "\n")
            << "from a file: " << fromFile;
        expectCleanEnd(run);
    }
}

TEST(BrowserStartup, OutputPipeClosedByItsReaderStillEndsWithStatusZero)
{
    // The reader of the browser's output ends at once; the browser writes
    // again once its input arrives, into a pipe that nobody reads any more.
    TestNetwork net;
    RunResult run = net.run("/bin/sh",
                            {"-c", "{ (sleep 0.3; printf '/?\\n/end\\n') | \"$0\" KEY; "
                                   "echo \"status $?\" >&2; } | :",
                             programPath("morvalo")},
                            "");
    EXPECT_EQ(run.err, "status 0\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
