// SPDX-License-Identifier: MIT
// The current browser's built-in commands and the lines typed at its
// prompt, through the real program.
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

const std::string& banner = banner326;
const std::string& closing = closing326;
const std::string& help = help326;

// What the browser prints after its banner for this input.
std::string afterBanner(const TestNetwork& net, const std::string& input, bool inputFromFile = false)
{
    RunOptions options;
    options.input = input;
    options.inputFromFile = inputFromFile;
    RunResult run = net.run(programPath("morvalo"), {"KEY"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.err, "");
    if (run.out.compare(0, banner.size(), banner) != 0)
        return "no banner: " + run.out;
    return run.out.substr(banner.size());
}

struct Case {
    std::string input;
    std::string output; // after the banner
};

void expectSessions(const TestNetwork& net, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE("input [" + c.input + "]");
        EXPECT_EQ(afterBanner(net, c.input), c.output);
    }
}

TEST(BrowserCommands, EachCommandPrintsExactly)
{
    TestNetwork net;
    expectSessions(net, {
        {"/getf\n", ">\nFilter: go\nStatus: 1\n>"},
        {"/foff\n/getf\n/fon\n/getf\n", ">>\nFilter: go\nStatus: 0\n>>\nFilter: go\nStatus: 1\n>"},
        {"/ver\n", ">" + version326 + ">"},
        {"/?\n", ">" + help + ">"},
        {"/setf f x\n/getf\n", ">>\nFilter: f x\nStatus: 1\n>"},
        {"/setf  x\n/getf\n", ">>\nFilter:  x\nStatus: 1\n>"},
        {"/setf\n/getf\n", ">>\nFilter: \nStatus: 1\n>"},
        {"/setf \n/getf\n", ">>\nFilter: \nStatus: 1\n>"},
        {"/print hello\n", ">\nhello\n>"},
        {"/print  a\tb \n", ">\n a\tb \n>"},
        {"/print\n", ">\n\n>"},
        {"/printf hello\n", ">hello\n>"},
        {"/printf hi \n", ">hi \n>"},
        {"/printf\n", ">\n>"},
        {"/printf hi\r\n", ">hi\r\n>"},
        {"/end\n/print x\n", ">" + closing},
        {"/end more words\n/print x\n", ">" + closing},
        // Text after a command that takes none is ignored.
        {"/getf x\n/ver y\n", ">\nFilter: go\nStatus: 1\n>" + version326 + ">"},
        {"\n   \n/printf done\n", ">>>done\n>"},
        // A last line without a line feed is still a line.
        {"/printf last", ">last\n>"},
        {"/print x\n/end", ">\nx\n>" + closing},
        {"", ">"},
        {"/printf caf\xe9 \xff\x80\n", ">caf\xe9 \xff\x80\n>"},
        // A NUL byte ends the line's text; the browser goes on.
        {"/printf a\0b\n/printf c\n"s, ">a\n>c\n>"},
        {"\0/end\n/printf c\n"s, ">>c\n>"},
    });
}

TEST(BrowserCommands, ANameFollowedByAnythingButASpaceIsARequest)
{
    // With the filter on every request goes to the server "go", which
    // shows that it ran; the browser then goes on with its next line.
    TestNetwork net;
    net.writeScriptServer("go", "echo go\n");
    std::vector<Case> cases;
    for (const char* line : {" /end", "  /getf", "\t/end", "/END", "/endx", "/end\tmore", "/end\r",
                             "/printx", "/print\thi", "/printfx", "/setf\tf", "/getf\t", "/?x",
                             "/ver/ver"})
        cases.push_back({line + "\n/printf next\n"s, ">go\n>next\n>"});
    expectSessions(net, cases);
}

TEST(BrowserCommands, OverlongLineIsCutAndItsRestNeverRuns)
{
    TestNetwork net;
    const std::string head = "/printf ";
    const std::string full = head + std::string(1023 - head.size(), 'a');
    expectSessions(net, {
        // Exactly a full line: kept whole.
        {full + "\n/printf next\n", ">" + full.substr(head.size()) + "\n>next\n>"},
        // Character 1024 onwards would print x if it ran as a line.
        {full + "/print x\n/printf next\n", ">" + full.substr(head.size()) + "\n>next\n>"},
        {full + std::string(5000, 'b') + "/end\n/printf next\n", ">" + full.substr(head.size()) + "\n>next\n>"},
        // An overlong last line at the end of input.
        {full + "/print x", ">" + full.substr(head.size()) + "\n>"},
    });
}

TEST(BrowserCommands, StartedServerReadsTheLinesThatFollow)
{
    // The server takes the next input line, whether the browser's input is
    // a pipe or a regular file, and its output falls between the browser's.
    TestNetwork net;
    net.writeScriptServer("reader", "read line\necho \"got:$line\"\n");
    const std::string input = "/foff\nreader\nhello\n/printf after\n";
    const std::string expected = ">>got:hello\n>after\n>";
    EXPECT_EQ(afterBanner(net, input), expected);
    EXPECT_EQ(afterBanner(net, input, true), expected);
    std::string longer = "/foff\n/printf before\nreader\n" + std::string(3000, 'h') + "\n/printf after\n";
    EXPECT_EQ(afterBanner(net, longer, true), ">>before\n>got:" + std::string(3000, 'h') + "\n>after\n>");
}

TEST(BrowserCommands, StreamsThatAServerLeftNonBlockingAreWaitedFor)
{
    // The server makes the shared input non-blocking and ends before the
    // next line arrives; the browser still waits for that line.
    TestNetwork net;
    net.writeScriptServer("unblock",
                          "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK)'\n");
    RunResult run = net.run("/bin/sh",
                            {"-c", "(printf '/foff\\nunblock\\n'; sleep 0.5; printf '/printf late\\n') | \"$0\" KEY",
                             programPath("morvalo")},
                            "");
    EXPECT_EQ(run.out, banner + ">>>late\n>");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // The same for output: more than a pipe holds, while its reader waits.
    net.writeScriptServer("unblockout",
                          "perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK)'\n");
    std::string input = "/foff\nunblockout\n";
    std::string expected = banner + ">>";
    for (int i = 0; i < 400; i++) {
        input += "/?\n";
        expected += ">" + help;
    }
    run = net.run("/bin/sh", {"-c", "\"$0\" KEY | (sleep 0.5; cat)", programPath("morvalo")}, input);
    EXPECT_EQ(run.out, expected + ">");
    EXPECT_EQ(run.status, 0);
}

} // namespace
