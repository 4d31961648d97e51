// SPDX-License-Identifier: MIT
// Hostile input for every program, end to end: overlong lines, NUL and
// high bytes, huge or unusable files, long paths, names that try to leave
// the network directory, overlong argument texts and input that ends
// anywhere. Where the behaviour is settled it is checked byte for byte;
// everywhere else a program must end by itself with status 0, by no
// signal, with no sanitizer report (the runner fails a test on one), and
// must still answer afterwards.
//
// run_all.sh runs this suite a second time on the installed programs
// (NETWORK_PROGRAM_DIR).
#include "network.h"
#include "transcripts.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& notFound = settingNotFound;

struct Browser {
    const char* program;
    std::vector<std::string> arguments;
    std::string banner;
    std::string version; // what /ver prints
    size_t lineMax;
    bool takesReplies;
};

const std::vector<Browser>& browsers()
{
    static const std::vector<Browser> all = {
        {"morvalo", {"KEY"}, banner326, version326, 1023, true},
        {"morvalo-3.25E", {}, banner325, version325, 511, true},
        {"morvalo-2.00E", {}, banner200, version200, 511, false},
    };
    return all;
}

void expectCleanEnd(const RunResult& run, const std::string& what)
{
    EXPECT_FALSE(run.timedOut) << what;
    EXPECT_EQ(run.signal, 0) << what;
    EXPECT_EQ(run.status, 0) << what;
}

RunResult runWith(const TestNetwork& net, const std::string& program,
                  const std::vector<std::string>& arguments, const std::string& input,
                  bool inputFromFile = false)
{
    RunOptions options;
    options.input = input;
    options.inputFromFile = inputFromFile;
    options.timeoutSeconds = 60;
    RunResult run = net.run(programPath(program), arguments, options);
    expectCleanEnd(run, program);
    return run;
}

// Runs the browser on input, then "/ver": the browser must still answer,
// and that answer and the prompt after it end the transcript. Returns the
// transcript before the answer's prompt (banner excluded).
std::string browseThenAnswer(const TestNetwork& net, const Browser& browser, const std::string& input)
{
    RunResult run = runWith(net, browser.program, browser.arguments, input + "/ver\n");
    std::string tail = ">" + browser.version + ">";
    EXPECT_EQ(run.out.compare(0, browser.banner.size(), browser.banner), 0) << browser.program;
    if (run.out.size() < browser.banner.size() + tail.size()
        || run.out.compare(run.out.size() - tail.size(), tail.size(), tail) != 0) {
        ADD_FAILURE() << browser.program << " did not answer afterwards:\n" << run.out;
        return run.out;
    }
    return run.out.substr(browser.banner.size(),
                          run.out.size() - browser.banner.size() - tail.size());
}

// A server that notes each start in <root>/ran-TAG and does nothing else.
void writeWitness(TestNetwork& net, const std::string& name, const std::string& tag)
{
    net.writeScriptServer(name, "echo started >> '" + net.root() + "/ran-" + tag + "'\n");
}

TEST(BadInput, LinesOf5000BytesAreCutAndTheirRestNeverRuns)
{
    for (const Browser& browser : browsers()) {
        TestNetwork net;
        if (browser.takesReplies) {
            // Cut after lineMax characters; what follows would print LEAK
            // if it ran as a line of its own.
            std::string head = "/print ";
            std::string kept = std::string(browser.lineMax - head.size(), 'a');
            std::string line = head + kept + "/print LEAK ";
            line += std::string(5000 - line.size(), 'b');
            EXPECT_EQ(browseThenAnswer(net, browser, line + "\n"), ">\n" + kept + "\n")
                << browser.program;
        } else {
            // The filter text asked for on a line of its own is cut alike.
            std::string line = std::string(511, 'f') + "/getf";
            line += std::string(5000 - line.size(), 'g');
            EXPECT_EQ(browseThenAnswer(net, browser, "/setf\n" + line + "\n/getf\n"),
                      ">" + filterPrompt200 + ">\nFilter: " + std::string(511, 'f') + "\nStatus: 0\n")
                << browser.program;
        }
    }
    // runprobe: a name of 5000 bytes can name no server, a parameters line
    // of 5000 bytes is never cut down and run.
    TestNetwork net;
    net.installServer("argecho", "argecho");
    for (const std::string& input : {std::string(5000, 'n') + "\nKEY\n\n",
                                     "argecho\nKEY " + std::string(4996, 'p') + "\n\n"}) {
        RunResult run = runWith(net, "runprobe", {}, input);
        EXPECT_NE(run.out.find("\n" + runprobeRunLine + runprobeResult(1)), std::string::npos) << run.out;
    }
}

TEST(BadInput, NulAndHighBytesInLinesRepliesAndArguments)
{
    const std::string high = "\x80\xfe\xff\xc3\xa9";
    for (const Browser& browser : browsers()) {
        TestNetwork net;
        if (browser.takesReplies) {
            net.writeScriptServer("answer", "printf '/print r\\000s\\377' > '" + net.netDir() + "Return.txt'\n");
            // High bytes are ordinary characters of a line.
            EXPECT_EQ(browseThenAnswer(net, browser, "/print " + high + "\n"), ">\n" + high + "\n")
                << browser.program;
        }
        std::string input = std::string("/fo\0ff\n", 7) + std::string("\0/ver\n", 6) + high + " " + high
            + "\n/foff\n" + std::string("answer \0 x\n", 11) + std::string(1, '\0') + "\n";
        browseThenAnswer(net, browser, input);
    }
    // argecho passes high bytes through unchanged; runprobe takes them as
    // a name that names no server.
    TestNetwork net;
    net.installServer("argecho", "argecho");
    RunResult echo = runWith(net, "argecho", {"KEY", high, "a" + high}, "");
    EXPECT_EQ(echo.out.substr(echo.out.find('\n')), "\n" + high + "\na" + high + "\n");
    RunResult probe = runWith(net, "runprobe", {}, high + std::string("\0\n", 2) + "\n\n");
    EXPECT_NE(probe.out.find(runprobeResult(1).substr(1)), std::string::npos) << probe.out;
}

TEST(BadInput, ReplyOfAMegabyteWithoutLineFeed)
{
    for (const Browser& browser : browsers()) {
        TestNetwork net;
        std::string reply = "/print " + std::string(1 << 20, 'm');
        writeFile(net.root() + "/big", reply);
        net.writeScriptServer("big", "cat '" + net.root() + "/big' > '" + net.netDir() + "Return.txt'\n");
        std::string shown = browseThenAnswer(net, browser, "/foff\nbig\n");
        std::string left = readFile(net.netDir() + "Return.txt");
        if (browser.takesReplies) {
            // The reply text is its first 1023 characters, cut again to the
            // release's line; the rest is gone with the emptied file.
            EXPECT_EQ(shown, ">>\n" + std::string(browser.lineMax - 7, 'm') + "\n") << browser.program;
            EXPECT_EQ(left, "") << browser.program;
        } else {
            EXPECT_EQ(shown, ">>");
            EXPECT_EQ(left.size(), reply.size());
        }
    }
}

TEST(BadInput, ReplyFileThatIsAFolderEndsTheChain)
{
    for (const Browser& browser : browsers()) {
        TestNetwork net;
        std::string replyFile = net.netDir() + "Return.txt";
        ASSERT_EQ(unlink(replyFile.c_str()), 0);
        ASSERT_EQ(mkdir(replyFile.c_str(), 0755), 0);
        writeWitness(net, "srv", "srv");
        EXPECT_EQ(browseThenAnswer(net, browser, "/foff\nsrv x\nsrv y\n"), ">>>") << browser.program;
        EXPECT_EQ(readFile(net.root() + "/ran-srv"), "started\nstarted\n") << browser.program;
        struct stat info;
        EXPECT_TRUE(stat(replyFile.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    }
}

// A reply file that cannot be emptied is never taken, so nothing in it
// runs: not when nobody may write it, and not when another user made it
// (readable by all) in a network folder they could write. Its line would
// otherwise run again after every server, up to the chain's bound.
TEST(BadInput, ReplyFileThatCannotBeEmptiedIsNeverRun)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    enum Way { ANOTHER_USERS, NOBODY_MAY_WRITE };
    bool unwritableMissing = false;
    for (const Browser& browser : browsers()) {
        if (!browser.takesReplies)
            continue;
        for (Way way : {ANOTHER_USERS, NOBODY_MAY_WRITE}) {
            SCOPED_TRACE(way == NOBODY_MAY_WRITE ? "nobody may write it" : "another user's");
            TestNetwork net;
            writeWitness(net, "planted", "planted");
            writeWitness(net, "asked", "asked");
            std::string replyFile = net.netDir() + "Return.txt";
            RunOptions options;
            options.input = "/foff\nasked\n/ver\n";
            if (way == NOBODY_MAY_WRITE) {
                writeFile(replyFile, "planted\n");
                if (!makeFileUnwritable(replyFile)) {
                    unwritableMissing = true;
                    continue;
                }
            } else {
                openToEveryone(net.root());
                handOver(net.root(), plainOwner);
                ASSERT_EQ(chmod(net.netDir().c_str(), 0777), 0);
                ASSERT_EQ(runAsUser(coUser,
                                    [&] {
                                        unlink(replyFile.c_str());
                                        writeFile(replyFile, "planted\n");
                                        return chmod(replyFile.c_str(), 0644);
                                    }),
                          0);
                options.user = &plainOwner;
            }
            RunResult run = net.run(programPath(browser.program), browser.arguments, options);
            expectCleanEnd(run, browser.program);
            EXPECT_EQ(run.out, browser.banner + ">>>" + browser.version + ">") << browser.program;
            EXPECT_TRUE(fileExists(net.root() + "/ran-asked")) << browser.program;
            EXPECT_FALSE(fileExists(net.root() + "/ran-planted")) << browser.program;
            EXPECT_EQ(readFile(replyFile), "planted\n") << browser.program;
        }
    }
    if (unwritableMissing)
        GTEST_SKIP() << "no file here that root cannot write; only another user's reply file was tried";
}

// A setting or key file that is no regular file counts as missing, and
// opening it never waits: a FIFO in its place would block every program.
TEST(BadInput, SettingOrKeyFileThatIsAFolderOrAFifo)
{
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        std::string withoutSetting; // transcript when the setting file is a folder
        std::string withoutKey;     // when the key file is a folder (at most a prefix is checked)
    };
    const Case cases[] = {
        {"morvalo", {"KEY", "/ver"}, notFound + "error\n", ""},
        {"morvalo-3.25E", {}, notFound + "error\n", browsers()[1].banner + ">"},
        {"morvalo-2.00E", {}, notFound + "error\n", browsers()[2].banner + ">"},
        {"runprobe", {}, notFound + "error\n", runprobeTitle},
        {"clocker", {"KEY"}, notFound, ""},
        {"argecho", {"KEY"}, notFound + "error\n", ""},
    };
    for (bool fifo : {false, true}) {
        auto replace = [fifo](const std::string& path) {
            ASSERT_EQ(unlink(path.c_str()), 0);
            ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0);
        };
        for (const Case& c : cases) {
            std::string what = std::string(c.program) + (fifo ? " (FIFO)" : " (folder)");
            {
                TestNetwork net;
                replace(net.settingFile());
                EXPECT_EQ(runWith(net, c.program, c.arguments, "\n\n\n").out, c.withoutSetting) << what;
            }
            TestNetwork net;
            replace(net.netDir() + "Key.txt");
            std::string out = runWith(net, c.program, c.arguments, "\n\n\n").out;
            if (c.withoutKey.empty())
                EXPECT_EQ(out, "") << what;
            else
                EXPECT_EQ(out.compare(0, c.withoutKey.size(), c.withoutKey), 0) << what << ":\n" << out;
        }
    }
}

// A setting line of 300 characters keeps 254 of them; no file name fits
// after those, so the key is refused and nothing can be started or taken.
TEST(BadInput, NetworkPathOf300Characters)
{
    TestNetwork net;
    writeFile(net.settingFile(), net.netDir() + std::string(300 - net.netDir().size(), 'p'));
    for (const char* server : {"morvalo", "clocker", "argecho"})
        EXPECT_EQ(runWith(net, server, {"KEY"}, "\n").out, "") << server;
    for (size_t i = 1; i < browsers().size(); i++)
        EXPECT_EQ(browseThenAnswer(net, browsers()[i], "/foff\nargecho KEY\n"), ">>");
    RunResult probe = runWith(net, "runprobe", {}, "argecho\nKEY\n\n");
    EXPECT_NE(probe.out.find("\n" + runprobeRunLine + runprobeResult(1)), std::string::npos) << probe.out;
}

// Names with a slash, a backslash or dots name no server, even where the
// composed path holds one (inside the network directory or outside it).
TEST(BadInput, ServerNamesThatCouldLeaveTheNetworkDirectory)
{
    TestNetwork net;
    // Each name's composed path holds a witness, so only the name itself
    // keeps it from running ("a/b" would need net/a/b/a/b.exe: not planted).
    mkdir((net.root() + "/esc").c_str(), 0755);
    const std::vector<std::string> names = {"../esc", "a\\b", "..", "a/b", "."};
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] != "a/b")
            writeWitness(net, names[i], std::to_string(i));
    std::string typed;
    for (const std::string& name : names)
        typed += name + " KEY\n";
    EXPECT_EQ(browseThenAnswer(net, browsers()[0], "/foff\n" + typed + "/fon\n/setf ../esc KEY\nx\n"),
              ">>>>>>>>>ERROR\n");
    EXPECT_EQ(browseThenAnswer(net, browsers()[1], "/foff\n" + typed + "/fon\n/setf ../esc KEY\nx\n"),
              ">>>>>>>>>");
    EXPECT_EQ(browseThenAnswer(net, browsers()[2], typed + "/fon\n/setf\n../esc KEY\nx\n"),
              ">>>>>>>" + filterPrompt200 + ">");
    for (const std::string& name : names) {
        RunResult probe = runWith(net, "runprobe", {}, name + "\nKEY\n\n");
        EXPECT_NE(probe.out.find(runprobeResult(1).substr(1)), std::string::npos) << name;
    }
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_FALSE(fileExists(net.root() + "/ran-" + std::to_string(i))) << names[i] << " was started";
}

// An argument text that does not fit a command line is never launched;
// no cut-down command line runs. Started directly, a program takes
// arguments of any length.
TEST(BadInput, ArgumentTextsOf600Characters)
{
    TestNetwork net;
    net.installServer("argecho", "argecho");
    net.writeScriptServer("go", "echo filter ran\n");
    std::string words = "KEY " + std::string(596, 'w');
    // The current release with the filter off and on. The earlier ones
    // keep 511 characters of a line, which always fit with the filter off;
    // with the filter on, " " and a full line do not.
    EXPECT_EQ(browseThenAnswer(net, browsers()[0], "/foff\nargecho " + words + "\n/fon\n" + words + "\n"),
              ">>>>ERROR\n");
    for (size_t i = 1; i < browsers().size(); i++)
        EXPECT_EQ(browseThenAnswer(net, browsers()[i], "/fon\n" + words + "\n"), ">>")
            << browsers()[i].program;
    RunResult probe = runWith(net, "runprobe", {}, "argecho\n" + words + "\n\n");
    EXPECT_NE(probe.out.find("\n" + runprobeRunLine + runprobeResult(1)), std::string::npos) << probe.out;
    RunResult echo = runWith(net, "argecho", {"KEY", std::string(600, 'x')}, "");
    EXPECT_EQ(echo.out.substr(echo.out.find('\n')), "\n" + std::string(600, 'x') + "\n");
    // A start-up line of many long arguments is cut like a typed line.
    std::vector<std::string> startUp = {"KEY", "/print"};
    for (int i = 0; i < 4; i++)
        startUp.push_back(std::string(600, 'a' + i));
    RunResult browser = runWith(net, "morvalo", startUp, "/ver\n");
    std::string line = "/print " + std::string(600, 'a') + " " + std::string(600, 'b');
    EXPECT_EQ(browser.out, browsers()[0].banner + "\n" + line.substr(7, 1023 - 7) + "\n>" +
                               browsers()[0].version + ">");
}

// Input that ends in the middle of a line still gives that line; input
// that ends in any wait ends the wait and the program at once.
TEST(BadInput, EndOfInputInTheMiddleOfALineAndInEveryWait)
{
    TestNetwork net;
    net.installServer("argecho", "argecho");
    for (bool fromFile : {false, true}) {
        for (const Browser& browser : browsers()) {
            std::string what = std::string(browser.program) + (fromFile ? " (file)" : " (pipe)");
            RunResult last = runWith(net, browser.program, browser.arguments, "/ver", fromFile);
            EXPECT_EQ(last.out, browser.banner + ">" + browser.version + ">") << what;
            // The server's key wait meets the end of input.
            runWith(net, browser.program, browser.arguments, "/foff\nargecho KEY x", fromFile);
        }
        // 2.00E's filter prompt.
        RunResult filter = runWith(net, "morvalo-2.00E", {}, "/setf\nhalf", fromFile);
        EXPECT_EQ(filter.out, browsers()[2].banner + ">" + filterPrompt200 + ">");
        runWith(net, "morvalo-2.00E", {}, "/setf\n", fromFile);
        runWith(net, "morvalo-2.00E", {}, "/setf", fromFile);
        // runprobe's four waits: name, parameters, the server's, its own.
        for (const char* input : {"", "arg", "argecho", "argecho\n", "argecho\nKEY",
                                         "argecho\nKEY\n", "argecho\nKEY\n\n"}) {
            RunResult probe = runWith(net, "runprobe", {}, input, fromFile);
            EXPECT_NE(probe.out.find(runprobeResultHead), std::string::npos) << "[" << input << "]";
        }
        runWith(net, "argecho", {"KEY", "-f"}, "", fromFile);
    }
    // The key wait after a missing setting.
    TestNetwork bare;
    ASSERT_EQ(unlink(bare.settingFile().c_str()), 0);
    for (const char* program : {"morvalo", "morvalo-3.25E", "morvalo-2.00E", "runprobe", "argecho"})
        EXPECT_EQ(runWith(bare, program, {"KEY"}, "").out, notFound + "error\n") << program;
}

// A line that never ends: more than 2 GiB before its line feed, from a
// sparse file that takes no room on disk. Its kept part is all NUL bytes,
// an empty line to every program, and the program still answers the line
// after it.
TEST(BadInput, LineOfMoreThanTwoGibibytes)
{
    const off_t endless = (off_t)2200 * 1024 * 1024;
    auto sparseInput = [endless](const TestNetwork& net, const std::string& tail) {
        std::string path = net.root() + "/endless";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, endless), 0);
        EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), endless), (ssize_t)tail.size());
        close(fd);
        return path;
    };
    for (const Browser& browser : browsers()) {
        TestNetwork net;
        RunOptions options;
        options.inputPath = sparseInput(net, "\n/ver\n");
        options.timeoutSeconds = 120;
        RunResult run = net.run(programPath(browser.program), browser.arguments, options);
        expectCleanEnd(run, browser.program);
        EXPECT_EQ(run.out, browser.banner + ">>" + browser.version + ">") << browser.program;
    }
    TestNetwork net;
    RunOptions options;
    options.inputPath = sparseInput(net, "\nKEY\n\n");
    options.timeoutSeconds = 120;
    RunResult run = net.run(programPath("runprobe"), {}, options);
    expectCleanEnd(run, "runprobe");
    EXPECT_EQ(run.out, runprobeHead + runprobeResult(1));
}

// A link in the reply file's place, symbolic or a second name of a file
// elsewhere, is no reply: the file it names is neither run nor emptied,
// and the browser goes on. Another user plants it, in a network folder
// they may write, on a file of their own.
TEST(BadInput, ReplyFileThatIsALinkIsNeverTakenOrEmptied)
{
    if (!canBecomeOtherUsers())
        GTEST_SKIP() << notRootReason;
    struct Way {
        const char* what;
        int (*plant)(const char* target, const char* name);
    };
    const Way ways[] = {{"symbolic link", symlink}, {"second name", link}};
    for (const Browser& browser : browsers()) {
        if (!browser.takesReplies)
            continue;
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            TestNetwork net;
            writeWitness(net, "planted", "planted");
            writeWitness(net, "asked", "asked");
            openToEveryone(net.root());
            ASSERT_EQ(chmod(net.netDir().c_str(), 0777), 0);
            std::string theirs = net.root() + "/theirs";
            ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
            handOver(theirs, coUser);
            std::string outside = theirs + "/notes.txt";
            std::string replyFile = net.netDir() + "Return.txt";
            ASSERT_EQ(runAsUser(coUser,
                                [&] {
                                    writeFile(outside, "planted\nmy notes\n");
                                    unlink(replyFile.c_str());
                                    return way.plant(outside.c_str(), replyFile.c_str());
                                }),
                      0);
            EXPECT_EQ(browseThenAnswer(net, browser, "/foff\nasked\n"), ">>") << browser.program;
            EXPECT_EQ(readFile(outside), "planted\nmy notes\n") << browser.program;
            EXPECT_TRUE(fileExists(net.root() + "/ran-asked")) << browser.program;
            EXPECT_FALSE(fileExists(net.root() + "/ran-planted")) << browser.program;
        }
    }
}

// A reply file that is a FIFO is no reply either, and never blocks.
TEST(BadInput, ReplyFileThatIsAFifoIsNoReply)
{
    for (const Browser& browser : browsers()) {
        if (!browser.takesReplies)
            continue;
        TestNetwork net;
        writeWitness(net, "asked", "asked");
        std::string replyFile = net.netDir() + "Return.txt";
        ASSERT_EQ(unlink(replyFile.c_str()), 0);
        ASSERT_EQ(mkfifo(replyFile.c_str(), 0644), 0);
        EXPECT_EQ(browseThenAnswer(net, browser, "/foff\nasked\n"), ">>") << browser.program;
        EXPECT_TRUE(fileExists(net.root() + "/ran-asked")) << browser.program;
    }
}

// SIGCHLD ignored by whoever started a client (a setting that survives
// exec) must not turn every launch into a failed wait.
TEST(BadInput, ClientStartedWithChildSignalIgnored)
{
    TestNetwork net;
    net.writeScriptServer("go", "echo \"go $*\"\nprintf '/print replied' > '" + net.netDir() + "Return.txt'\n");
    RunOptions options;
    options.childSignalIgnored = true;
    options.input = "hello\n";
    RunResult browser = net.run(programPath("morvalo"), {"KEY"}, options);
    expectCleanEnd(browser, "morvalo");
    EXPECT_EQ(browser.out, browsers()[0].banner + ">go hello\n\nreplied\n>");

    options.input = "go\nKEY\n\n";
    RunResult probe = net.run(programPath("runprobe"), {}, options);
    expectCleanEnd(probe, "runprobe");
    EXPECT_NE(probe.out.find(runprobeResult(0)), std::string::npos) << probe.out;
}

// Standard output whose reader has gone (the far end of a pipe closed):
// the browser's writes fail, it goes on with every line and ends with
// status 0, and the servers it starts afterwards still get SIGPIPE with
// its default action, as the browser was given it.
TEST(BadInput, OutputWhoseReaderHasGone)
{
    for (const Browser& browser : browsers()) {
        SCOPED_TRACE(browser.program);
        TestNetwork net;
        // Bit 13 of SigIgn is SIGPIPE: ignored, or not.
        net.writeScriptServer("pipe", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > '" + net.root() +
                                          "/ignored'\n");
        std::string lines;
        for (int i = 0; i < 2000; i++)
            lines += "/ver\n";
        writeFile(net.root() + "/input", "/foff\n" + lines + "pipe\n/end\n");
        // The reader takes one byte and goes; the shell reports the
        // browser's end on another descriptor.
        std::string browserCommand = "\"$0\"";
        for (const std::string& argument : browser.arguments)
            browserCommand += " " + argument;
        RunResult run = net.run("/bin/sh",
                                {"-c", "{ { " + browserCommand + " < '" + net.root() +
                                           "/input'; echo \"ended $?\" >&3; } | head -c 1 > /dev/null; } 3>&1",
                                 programPath(browser.program)});
        EXPECT_EQ(run.out, "ended 0\n");
        std::string ignored = readFile(net.root() + "/ignored");
        ASSERT_FALSE(ignored.empty()) << "the server after the broken pipe did not run";
        EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
    }
}

} // namespace
