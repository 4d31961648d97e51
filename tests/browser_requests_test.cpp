// SPDX-License-Identifier: MIT
// The current browser's server requests: which server a line starts and
// with what, filter routing, "ERROR", and the chain of replies.
#include "network.h"
#include "recorder.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string& banner = banner326;

// Every recorder here also notes a reply file that it finds not empty at
// its start: the browser must empty the reply file before each request.

// Every run of the browser ends by itself with status 0 and no report
// on standard error, whatever its servers did.
RunResult browse(const TestNetwork& net, const std::string& input, int timeoutSeconds = 30)
{
    RunOptions options;
    options.input = input;
    options.timeoutSeconds = timeoutSeconds;
    RunResult run = net.run(programPath("morvalo"), {"KEY"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    return run;
}

TEST(BrowserRequests, FilterOffTheFirstWordNamesTheServer)
{
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    struct Case {
        std::string line;
        std::string calls;
    } cases[] = {
        {"rec a   b", "rec <a> <b>\n"},
        {" \t rec KEY x", "rec <KEY> <x>\n"},
        {"rec", "rec\n"},
        {"rec\tx\ty ", "rec <x> <y>\n"},
        {"rec \"a b\" c", "rec <a b> <c>\n"},
        {name63 + " a", name63 + " <a>\n"},
        {name64 + " a", ""}, // too long for a server name: never started
        {"\t", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestNetwork net;
        writeRecorder(net, "rec", REPLY_FILE_LEFT);
        writeRecorder(net, name63, REPLY_FILE_LEFT);
        writeRecorder(net, name64, REPLY_FILE_LEFT);
        RunResult run = browse(net, "/foff\n" + c.line + "\n");
        EXPECT_EQ(run.out, banner + ">>>");
        EXPECT_EQ(recordedCalls(net), c.calls);
    }
}

TEST(BrowserRequests, FilterOnTheFilterServerGetsItsArgumentsAndTheWholeLine)
{
    struct Case {
        std::string filterCommand;
        std::string line;
        std::string calls;
    } cases[] = {
        {"", "argecho a b", "go <argecho> <a> <b>\n"},
        {"/setf go KEY\n", "x  y", "go <KEY> <x> <y>\n"},
        {"/setf   go\tx \n", "  rec\ta", "go <x> <rec> <a>\n"},
        {"/setf other 1\n", "/end\t", "other <1> </end>\n"},
        {"", "\t", "go\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterCommand + c.line);
        TestNetwork net;
        writeRecorder(net, "go", REPLY_FILE_LEFT);
        writeRecorder(net, "other", REPLY_FILE_LEFT);
        RunResult run = browse(net, c.filterCommand + c.line + "\n");
        EXPECT_EQ(run.out, banner + (c.filterCommand.empty() ? ">>" : ">>>"));
        EXPECT_EQ(recordedCalls(net), c.calls);
    }
}

TEST(BrowserRequests, FilterWithTheKeyForwardsTheLineToARealServer)
{
    TestNetwork net;
    net.installServer("go", "argecho");
    // The line after the request is the server's key wait.
    RunResult run = browse(net, "/setf go KEY\nhello  there\n\n/printf back\n");
    EXPECT_EQ(run.out, banner + ">>" + net.netDir() + "go/go.exe\nhello\nthere\n>back\n>");
}

// "ERROR" belongs to a filtered launch that failed, and such a launch
// takes no reply; an unfiltered request takes the reply whatever became
// of its launch.
TEST(BrowserRequests, ErrorOnlyOnAFailedFilteredLaunchWhichTakesNoReply)
{
    const std::string left = "/print left";
    const std::string leftShown = "\nleft\n";
    struct Case {
        const char* what;
        std::string before;
        std::string line;
        const char* goBody; // null: no server go
        std::string out;
        bool replyTaken;
    } cases[] = {
        {"no filter server", "", "argecho a", nullptr, "ERROR\n", false},
        {"filter server ran", "", "argecho a", "", leftShown, true},
        {"filter server failed", "", "x", "exit 3\n", leftShown, true},
        {"filter text without a word", "/setf \t\n", "x", "", "ERROR\n", false},
        {"command line too long", "", std::string(600, 'a'), "", "ERROR\n", false},
        {"work buffer too small", "", std::string(1023, 'a'), "", "ERROR\n", false},
        {"no such server, filter off", "/foff\n", "nosuch a", nullptr, leftShown, true},
        {"name too long, filter off", "/foff\n", std::string(64, 'n'), nullptr, leftShown, true},
        {"no word, filter off", "/foff\n", " \t ", nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNetwork net;
        if (c.goBody)
            net.writeScriptServer("go", c.goBody);
        writeFile(net.netDir() + "Return.txt", left);
        RunResult run = browse(net, c.before + c.line + "\n");
        std::string prompts = c.before.empty() ? ">" : ">>";
        EXPECT_EQ(run.out, banner + prompts + c.out + ">");
        EXPECT_EQ(replyFileContent(net), c.replyTaken ? "" : left);
    }
}

TEST(BrowserRequests, RepliesAreInterpretedAsLinesWithTheirLineFeed)
{
    struct Case {
        std::string reply;
        std::string out;
        std::string calls; // after the first server's own line
        bool ends;
    } cases[] = {
        {"/print hi", "\nhi\n", "", false},
        {"/print hi\n", "\nhi\n\n", "", false},
        {"/printf hi\n", "hi\n\n", "", false},
        {"/end", closing326, "", true},
        {"/end\n", "", "", false}, // a request for the server "/end"
        {"rec KEY x", "", "rec <KEY> <x>\n", false},
        {"rec KEY\n", "", "rec <KEY\n>\n", false},
        {"rec\n", "", "rec <\n>\n", false},
        {"rec x\n/print gone\n", "", "rec <x\n>\n", false},
        {"\n", "", "", false},
        {"   ", "", "", false},
        {"/getf", "\nFilter: go\nStatus: 0\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        TestNetwork net;
        writeReplier(net, "a", c.reply, REPLY_FILE_LEFT);
        writeRecorder(net, "rec", REPLY_FILE_LEFT);
        RunResult run = browse(net, "/foff\na\n/printf after\n");
        EXPECT_EQ(run.out, banner + ">>" + c.out + (c.ends ? "" : ">after\n>"));
        EXPECT_EQ(recordedCalls(net), "a\n" + c.calls);
        EXPECT_EQ(replyFileContent(net), "");
    }
}

TEST(BrowserRequests, ChainRunsServerAfterServer)
{
    TestNetwork net;
    writeReplier(net, "a", "b KEY 1", REPLY_FILE_LEFT);
    writeReplier(net, "b", "argecho KEY 2\n", REPLY_FILE_LEFT);
    net.installServer("argecho", "argecho");
    RunResult run = browse(net, "/foff\na\n\n/printf after\n");
    EXPECT_EQ(run.out, banner + ">>" + net.netDir() + "argecho/argecho.exe\n2\n\n>after\n>");
    EXPECT_EQ(recordedCalls(net), "a\nb <KEY> <1>\n");
    EXPECT_EQ(replyFileContent(net), "");
}

TEST(BrowserRequests, WithTheFilterOnAReplyGoesToTheFilterServerToo)
{
    TestNetwork net;
    std::string log = "'" + callLogPath(net) + "'";
    net.writeScriptServer("go", "{ printf go; for a; do printf ' <%s>' \"$a\"; done; printf '\\n'; } >> "
                                    + log + "\ncase \"$1\" in again*) ;; *) printf 'again\\n' > '"
                                    + net.netDir() + "Return.txt' ;; esac\n");
    RunResult run = browse(net, "x\n");
    EXPECT_EQ(run.out, banner + ">>");
    EXPECT_EQ(recordedCalls(net), "go <x>\ngo <again\n>\n");
}

TEST(BrowserRequests, ChainIsStoppedAfter1000RequestsAndThePromptReturns)
{
    TestNetwork net;
    std::string counter = "'" + net.root() + "/starts'";
    net.writeScriptServer("self", "echo >> " + counter + "\nprintf self > '" + net.netDir()
                                      + "Return.txt'\n");
    // A thousand server starts take a few seconds even on a loaded machine
    // with sanitizers; what a step costs is the benchmark's to judge.
    RunResult run = browse(net, "/foff\nself\n/printf next\n", 90);
    EXPECT_EQ(run.out, banner + ">>" + chainStopped + ">next\n>");
    EXPECT_EQ(readFile(net.root() + "/starts"), std::string(1000, '\n'));
}

// A reply file that cannot be emptied is not taken: its line would
// otherwise be handed out at every take, and run after every server.
TEST(BrowserRequests, ReplyFileThatCannotBeEmptiedIsNotTaken)
{
    TestNetwork net;
    std::string name = "Linux";
    writeRecorder(net, name, REPLY_FILE_LEFT);
    std::string returnFile = net.netDir() + "Return.txt";
    writeFile(returnFile, name + "\n");
    if (!makeFileUnwritable(returnFile))
        GTEST_SKIP() << "no file here that root cannot write";
    RunResult run = browse(net, "/foff\n" + name + "\n");
    EXPECT_EQ(run.out, banner + ">>>");
    EXPECT_EQ(recordedCalls(net), name + " (reply file not empty)\n");
}

} // namespace
