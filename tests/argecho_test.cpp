// SPDX-License-Identifier: MIT
// The argument echo server: its echo, the "-f" environment listing, its
// gate and its one-line key wait, directly and through the browser.
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <unistd.h>

namespace {

const std::string& banner = banner326;
const std::string& browserEnd = closing326;
const std::string& settingMissing = settingNotFound;

std::string installedEcho(const TestNetwork& net)
{
    return realPath(net.netDir() + "argecho/argecho.exe");
}

RunOptions withEnvironment(const std::vector<std::string>& environment, const std::string& input)
{
    RunOptions options;
    options.customEnvironment = true;
    options.environment = environment;
    options.input = input;
    return options;
}

// A server the browser starts finds the browser's private reply file
// named at the end of its environment, after the entries the browser was
// given: with fewer than four of those, argecho's listing shows it. The
// entry's path (in the temporary folder's user folder, in a folder of an
// unpredictable name) is checked and written as "<reply file>", so that
// the rest of the transcript is compared byte for byte.
std::string withReplyFileEntryNamed(const std::string& out)
{
    const std::regex entry("MORVALO_REPLY_FILE=/tmp/morvalo-" + std::to_string(geteuid())
                           + "/[A-Za-z0-9_-]{12}/reply\n");
    return std::regex_replace(out, entry, "MORVALO_REPLY_FILE=<reply file>\n");
}

TEST(ArgechoEcho, ArgumentsAndListingWhenStartedDirectly)
{
    const std::vector<std::string> none;
    const std::vector<std::string> two = {"B=2", "A=1"};
    const std::vector<std::string> five = {"Z=last", "A=1", "PATH=/nowhere", "EMPTY=", "E=5"};
    struct Case {
        const char* what;
        std::string key;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string afterPath; // what follows argument 0's line
    };
    const std::vector<Case> cases = {
        {"only the key", "KEY", {"KEY"}, five, ""},
        {"words as given", "KEY", {"KEY", "a", "b c", "", "x\"y", "*"}, five, "a\nb c\n\nx\"y\n*\n"},
        {"near misses of -f", "KEY", {"KEY", "-F", "--f", "-fx", "f", "-f "}, five,
         "-F\n--f\n-fx\nf\n-f \n"},
        {"two -f, five entries", "KEY", {"KEY", "-f", "x", "-f"}, five,
         "-f\nx\n-f\n\nparametrs:\nZ=last\nA=1\nPATH=/nowhere\nEMPTY=\n"},
        {"two entries", "KEY", {"KEY", "-f"}, two, "-f\n\nparametrs:\nB=2\nA=1\n\n\n"},
        {"no environment", "KEY", {"KEY", "-f"}, none, "-f\n\nparametrs:\n\n\n\n\n"},
        {"trailing line feed", "KEY", {"KEY", "x", "y\n"}, five, "x\ny\n\n"},
        {"-f with a line feed", "KEY", {"KEY", "x", "-f\n"}, five, "x\n-f\n\n"},
        {"the key is -f", "-f", {"-f", "x"}, two, "x\n\nparametrs:\nB=2\nA=1\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNetwork net(c.key);
        RunResult run = net.run(programPath("argecho"), c.args,
                                withEnvironment(c.environment, "w1\nw2\n"));
        EXPECT_EQ(run.out, realPath(programPath("argecho")) + "\n" + c.afterPath);
        EXPECT_EQ(run.status, 0);
    }
}

// Argument 0 is the executable's resolved path however the program was
// started: through a link to a folder or to the program itself, or by a
// path with ".", ".." or an empty part in it.
TEST(ArgechoEcho, ArgumentZeroIsTheResolvedPathHoweverStarted)
{
    TestNetwork net;
    net.installServer("argecho", "argecho");
    const std::string echo = installedEcho(net);
    ASSERT_EQ(symlink(net.netDir().c_str(), (net.root() + "/netlink").c_str()), 0);
    ASSERT_EQ(symlink(echo.c_str(), (net.root() + "/echolink").c_str()), 0);
    const std::string root = realPath(net.root());
    for (const std::string& started :
         {echo, root + "/netlink/argecho/argecho.exe", root + "/echolink",
          root + "/net/./argecho/argecho.exe", root + "/net/../net/argecho/argecho.exe",
          root + "//net/argecho/argecho.exe"}) {
        SCOPED_TRACE(started);
        RunResult run = net.run(started, {"KEY"}, "\n");
        EXPECT_EQ(run.out, echo + "\n");
    }
}

// After each request the line "/print waited" is for argecho's key wait;
// the browser must go on with the line after it.
TEST(ArgechoEcho, ThroughTheBrowserTheKeyWaitTakesExactlyOneLine)
{
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "input from a file" : "input through a pipe");
        TestNetwork net;
        net.installServer("argecho", "argecho");
        RunOptions options = withEnvironment(
            {"A=1", "B=2"},
            "/foff\nargecho KEY a \"b c\"   d\\\"e -f\n/print waited\n/print one\n"
            "argecho KEY\n/print waited\n/print two\n/end\n");
        options.inputFromFile = fromFile;
        RunResult run = net.run(programPath("morvalo"), {"KEY"}, options);
        const std::string self = installedEcho(net) + "\n";
        EXPECT_EQ(withReplyFileEntryNamed(run.out),
                  banner + ">>" + self + "a\nb c\nd\"e\n-f\n\nparametrs:\nA=1\nB=2\n"
                      + "MORVALO_REPLY_FILE=<reply file>\n\n" + ">\none\n>" + self + ">\ntwo\n>" + browserEnd);
        EXPECT_EQ(run.status, 0);
    }
}

// A reply text keeps its line feed, so it ends argecho's last argument.
TEST(ArgechoEcho, ReplyTextEndsTheLastArgumentWithItsLineFeed)
{
    struct Case {
        std::string reply;
        std::string afterPath;
    };
    const std::vector<Case> cases = {
        {"argecho KEY x\n", "x\n\n"},
        {"argecho KEY -f\n", "-f\n\n"},
        {"argecho KEY -f x\n", "-f\nx\n\n\nparametrs:\nA=1\nMORVALO_REPLY_FILE=<reply file>\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        TestNetwork net;
        net.installServer("argecho", "argecho");
        writeFile(net.root() + "/reply.txt", c.reply);
        net.writeScriptServer("replier",
                              "cat '" + net.root() + "/reply.txt' > '" + net.netDir() + "Return.txt'\n");
        RunResult run = net.run(programPath("morvalo"), {"KEY"},
                                withEnvironment({"A=1"}, "/foff\nreplier\n/print waited\n/print after\n/end\n"));
        EXPECT_EQ(withReplyFileEntryNamed(run.out),
                  banner + ">>" + installedEcho(net) + "\n" + c.afterPath + ">\nafter\n>" + browserEnd);
    }
}

TEST(ArgechoGate, WrongOrMissingKeyWritesNothingAndDoesNotWait)
{
    TestNetwork net;
    net.installServer("argecho", "argecho");
    RunResult run = net.run(programPath("morvalo"), {"KEY"},
                            "/foff\nargecho\n/print one\nargecho key -f\n/print two\n"
                            "argecho x KEY\n/print three\nargecho \"KEY \"\n/print four\n/end\n");
    EXPECT_EQ(run.out, banner + ">>>\none\n>>\ntwo\n>>\nthree\n>>\nfour\n>" + browserEnd);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"key"}, {"-f", "KEY"}}) {
        RunResult direct = net.run(programPath("argecho"), args, "w1\n");
        EXPECT_EQ(direct.out, "");
        EXPECT_EQ(direct.status, 0);
    }
    remove((net.netDir() + "Key.txt").c_str());
    EXPECT_EQ(net.run(programPath("argecho"), {"KEY", "-f"}, "w1\n").out, "");
}

// Without a setting there is no browser to start argecho: a shell does,
// and reads the line after the key wait itself.
TEST(ArgechoGate, WithoutSettingErrorAndOneLineKeyWait)
{
    for (bool empty : {false, true}) {
        TestNetwork net;
        net.dropSetting(empty);
        RunResult run = net.run("/bin/sh",
                                {"-c", "\"$0\" KEY -f; read line; printf '[%s]' \"$line\"",
                                 programPath("argecho")},
                                "w1\nw2\nw3\n");
        EXPECT_EQ(run.out, (empty ? settingEmpty : settingMissing) + "error\n[w2]");
        EXPECT_EQ(run.status, 0);
    }
}

} // namespace
