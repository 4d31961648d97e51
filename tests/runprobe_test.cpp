// SPDX-License-Identifier: MIT
// The test client's dialogue, byte for byte, with input through a pipe
// and from a regular file. A shell starts runprobe and reads one more
// line afterwards, so every run also shows how much input runprobe and
// its server took.
#include "clock_text.h"
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Feeds scripted lines to runprobe on a network laid out by the test and compares the complete
// output with a transcript built from parts: the head, what the server should print, and the end.
// runProbe runs the program inside the shell line thenReadALine, and tail builds the matching end,
// so those two have to change together. The numbered lines w1, w2 and w3 in the inputs are
// markers: the one that turns up in the brackets tells which lines were already taken.
const std::string& head = runprobeHead;
const std::string& settingMissing = settingNotFound;
// A non-zero exit of runprobe shows in the transcript.
const std::string thenReadALine =
    "\"$0\" || printf 'status %s' $?; read line; printf '[%s]' \"$line\"";

// The result is the number in runprobe's own result line, not its exit status. A status of 3 would
// put "status 3" before the bracket and fail the comparison, so rows with result 1 also demand
// that runprobe exits with 0.
std::string tail(int result, const std::string& left)
{
    return runprobeResult(result) + "[" + left + "]";
}

RunResult runProbe(const TestNetwork& net, const std::string& input, bool fromFile,
                   const std::vector<std::string>& environment = {})
{
    RunOptions options;
    options.input = input;
    options.inputFromFile = fromFile;
    // An empty list means no custom environment, so a caller cannot ask for a run without
    // variables this way.
    options.customEnvironment = !environment.empty();
    options.environment = environment;
    // With -c, the first argument after the script becomes $0, which is how the script gets the
    // program's path without quoting it.
    return net.run("/bin/sh", {"-c", thenReadALine, programPath("runprobe")}, options);
}

TEST(RunprobeDialogue, NameParametersAndWhatIsLeftOfTheInput)
{
    TestNetwork net;
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    net.installServer("argecho", "argecho");
    net.installServer(name63, "argecho");
    // Installed although its row expects result 1, so that the failure comes from the length of
    // the name and not from a missing server.
    net.installServer(name64, "argecho");
    struct Case {
        const char* what;
        std::string input;
        std::string echoOf; // the server whose argument 0 starts its output
        std::string echo;   // its output after that line
        int result;
        std::string left;   // the line the shell reads after runprobe
    };
    // Where a server runs, w1 and w2 are both taken; rows in which none starts have no w1, so w3
    // is left over in both kinds. "KEY " counts as 4 characters, so 500 x make the accepted line
    // of 504 and 501 make the refused 505. After an overlong line w3 must still be what is left,
    // which shows that its excess was consumed too.
    const std::vector<Case> cases = {
        {"argecho and its key wait", "argecho\nKEY a \"b c\"   d\nw1\nw2\nw3\n", "argecho",
         "a\nb c\nd\n", 0, "w3"},
        {"empty lines before the name, text after it lost",
         "\n \t\n\r\n  argecho KEY lost\nKEY x\nw1\nw2\nw3\n", "argecho", "x\n", 0, "w3"},
        {"carriage return belongs to the parameters", "argecho\nKEY x\r\nw1\nw2\nw3\n", "argecho",
         "x\r\n", 0, "w3"},
        {"no such server", "nosuch\nKEY x\nw2\nw3\n", "", "", 1, "w3"},
        {"empty parameters line", "argecho\n\nw2\nw3\n", "", "", 0, "w3"},
        {"blank parameters line", "argecho\n \t \nw2\nw3\n", "", "", 0, "w3"},
        {"input ends before the name", " \n\n", "", "", 1, ""},
        {"input ends after the name", "argecho", "", "", 0, ""},
        {"name of 63 characters", name63 + "\nKEY x\nw1\nw2\nw3\n", name63, "x\n", 0, "w3"},
        {"name of 64 characters", name64 + "\nKEY x\nw2\nw3\n", "", "", 1, "w3"},
        {"name of 300 characters", std::string(300, 'n') + " more\nKEY x\nw2\nw3\n", "", "", 1,
         "w3"},
        {"parameters line of 504 characters",
         "argecho\nKEY " + std::string(500, 'x') + "\nw1\nw2\nw3\n", "argecho",
         std::string(500, 'x') + "\n", 0, "w3"},
        {"parameters line of 505 characters", "argecho\nKEY " + std::string(501, 'x') + "\nw2\nw3\n",
         "", "", 1, "w3"},
        {"parameters line of 600 characters", "argecho\nKEY " + std::string(596, 'x') + "\nw2\nw3\n",
         "", "", 1, "w3"},
    };
    // Bytes read ahead from a pipe cannot be put back, while a regular file has an offset that
    // runprobe shares with the shell, so each kind of input can fail on its own.
    for (bool fromFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? ", input from a file" : ", input through a pipe"));
            RunResult run = runProbe(net, c.input, fromFile);
            std::string server;
            if (!c.echoOf.empty())
                server = realPath(net.netDir() + c.echoOf + "/" + c.echoOf + ".exe") + "\n" + c.echo;
            EXPECT_EQ(run.out, head + server + tail(c.result, c.left));
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(RunprobeDialogue, ArgechoListingAndClockerAnswer)
{
    TestNetwork net;
    net.installServer("argecho", "argecho");
    net.installServer("clocker", "clocker");
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "input from a file" : "input through a pipe");
        RunOptions options;
        options.input = "argecho\nKEY -f x\nw1\nw2\n";
        options.inputFromFile = fromFile;
        options.customEnvironment = true;
        options.environment = {"A=1", "B=2"};
        // Started without the shell, which could add variables such as PWD to the listing that is
        // compared here.
        RunResult run = net.run(programPath("runprobe"), {}, options);
        EXPECT_EQ(run.out, head + realPath(net.netDir() + "argecho/argecho.exe")
                               + "\n-f\nx\n\nparametrs:\nA=1\nB=2\n\n\n" + runprobeResult(0));

        // clocker reads no input: runprobe's key wait takes w2.
        const std::string zone = "XXX-14";
        time_t from = time(nullptr);
        // In TZ notation -14 means 14 hours ahead of UTC, so an answer that ignored the variable
        // would not match.
        RunResult clock = runProbe(net, "clocker\nKEY extra\nw2\nw3\n", fromFile, {"TZ=" + zone});
        const std::string end = tail(0, "w3");
        // Without this check a short output would make the unsigned subtractions below wrap around
        // and substr throw.
        ASSERT_GE(clock.out.size(), head.size() + end.size()) << clock.out;
        EXPECT_EQ(clock.out.substr(0, head.size()), head);
        EXPECT_EQ(clock.out.substr(clock.out.size() - end.size()), end);
        EXPECT_TRUE(isClockAnswer(clock.out.substr(head.size(), clock.out.size() - head.size() - end.size()),
                                  zone, from, time(nullptr)));
    }
}

TEST(RunprobeDialogue, WithoutSettingErrorAndOneLineKeyWait)
{
    for (bool empty : {false, true}) {
        // A new network for each pass, because dropSetting changes it.
        TestNetwork net;
        net.dropSetting(empty);
        RunResult run = runProbe(net, "argecho\nw2\n", false);
        // The line "argecho" goes to the key wait and is not read as a server name, which is why
        // w2 is left.
        EXPECT_EQ(run.out, (empty ? settingEmpty : settingMissing) + "error\n[w2]");
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
