// SPDX-License-Identifier: MIT
// The gateway filter go: it starts the server its argument 1 names and
// hands every further word on unchanged, alone and behind the browser's
// filter; keyed ("--key KEY" first), it checks the key itself and hands it
// to the server as argument 1.
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built gateway and browser programs against a TestNetwork and compares the whole text
// they print with the text expected. Each test builds its own Gateway; its echo() composes
// argecho's answer, so a word that is lost, split or altered on the way shows as a difference.
// Where the question is whether a server started at all, a script server writes the file "marked"
// into the working directory and the test looks for that file. Refusals also end with status 0, so
// only the output and that file tell them from a start.
const std::string& banner = banner326;

// A network with the gateway and the echo server in it.
struct Gateway {
    explicit Gateway(const std::string& key = "KEY")
        : net(key)
    {
        // The browser tests reach the gateway as the server "go" of this network, while the direct
        // tests run the built program itself.
        net.installServer("go", "morvalo-go");
        net.installServer("argecho", "argecho");
    }
    // What argecho prints for these words after the access key.
    std::string echo(const std::vector<std::string>& words) const
    {
        // argecho prints its own resolved path first and leaves the key out, so callers pass only
        // the words after the key.
        std::string out = realPath(net.netDir() + "argecho/argecho.exe") + "\n";
        for (const std::string& word : words)
            out += word + "\n";
        return out;
    }
    TestNetwork net;
};

TEST(Gateway, StartedDirectlyPassesEveryWordOnUnchanged)
{
    Gateway gateway;
    // Each word would break a careless quoting: "a b\" put plainly between quotes ends in \" and
    // would swallow the closing quote, and an empty word would vanish without quotes.
    const std::vector<std::string> words = {
        "plain", "a b", "", " ", "\t", "x\"y", "\"", "\\", "a b\\", "end\\\\", "\\\"", "\" \\\" \"",
        "two\nlines", "trailing\n", "*?"};
    std::vector<std::string> args = {"argecho", "KEY"};
    args.insert(args.end(), words.begin(), words.end());
    // A server's reply travels in Return.txt, so a file already there must be neither taken for a
    // reply nor removed.
    writeFile(gateway.net.netDir() + "Return.txt", "left by someone\n");

    RunResult run = gateway.net.run(programPath("morvalo-go"), args, "");
    EXPECT_EQ(run.out, gateway.echo(words));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(gateway.net.netDir() + "Return.txt"), "left by someone\n");
}

TEST(Gateway, StartsNothingWithoutAServerOrWhenTheWordsDoNotFit)
{
    Gateway gateway;
    gateway.net.writeScriptServer("mark", "echo ran > marked\n");
    // Where "../mark" would lead: <net>../mark/../mark.exe is <root>/mark.exe.
    std::string outside = gateway.net.root() + "/mark";
    // The folder has to exist for the path through "mark/.." to resolve. Without it the start
    // would fail anyway, and the case would prove nothing about the name check.
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    writeFile(outside + ".exe", "#!/bin/sh\necho ran > marked\n");
    ASSERT_EQ(chmod((outside + ".exe").c_str(), 0755), 0);
    // In the last case the server exists, so only the size of the escaped text can stop the start.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"no argument 1", {}, ""},
        {"no such server", {"nosuch", "KEY"}, "go: cannot start server nosuch\n"},
        {"a name that leaves the network", {"../mark", "KEY"}, "go: cannot start server ../mark\n"},
        {"a name with a line feed, shown on one line", {"mark\n", "KEY"},
         "go: cannot start server mark?\n"},
        // A name of 70 characters: its first 64 show, then "...".
        {"a name too long for a server", {std::string(64, 'n') + "ABCDEF", "KEY"},
         "go: cannot start server " + std::string(64, 'n') + "...\n"},
        // 300 quotes need 600 characters once escaped: more than a launch carries
        {"too long once quoted", {"mark", "KEY", std::string(300, '"')},
         "go: cannot start server mark\n"},
    };
    for (const Case& c : cases) {
        RunResult run = gateway.net.run(programPath("morvalo-go"), c.args, "");
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_FALSE(fileExists(gateway.net.workDir() + "/marked")) << c.what;
    }
}

TEST(Gateway, BrowserWithTheDefaultFilterForwardsQuotedWordsAndTheKey)
{
    // A key that itself needs quoting on the way through the gateway.
    Gateway gateway("K\"E Y");
    RunResult run = gateway.net.run(programPath("morvalo"), {"K\"E Y"},
                                    "argecho \"K\\\"E Y\" \"a  b\" x\\\"y \"\" back\\ \"tab\there\"\n");
    EXPECT_EQ(run.out, banner + ">" + gateway.echo({"a  b", "x\"y", "", "back\\", "tab\there"}) + ">");
    EXPECT_EQ(run.status, 0);
}

TEST(Gateway, ReplyWithATrailingLineFeedReachesTheServerWithIt)
{
    Gateway gateway;
    // The doubled backslash leaves \n for the shell's printf, which ends the reply with a real
    // line feed.
    gateway.net.writeScriptServer("replier", "printf 'argecho KEY tail\\n' > \"" + gateway.net.netDir()
                                                 + "Return.txt\"\n");
    RunResult run = gateway.net.run(programPath("morvalo"), {"KEY"}, "replier KEY\n\n/end\n");
    // The line feed belongs to the last word, so argecho prints "tail" and then an empty line. The
    // blank input line adds no prompt of its own.
    EXPECT_EQ(run.out, banner + ">" + gateway.echo({"tail\n"}) + ">" + closing326);
}

TEST(Gateway, MissingServerGivesOneLineAndThePrompt)
{
    Gateway gateway;
    RunResult run = gateway.net.run(programPath("morvalo"), {"KEY"}, "nosuch KEY x\n/end\n");
    EXPECT_EQ(run.out, banner + ">go: cannot start server nosuch\n>" + closing326);
}

TEST(Gateway, FilterTextWithExtraWordsComesFirst)
{
    Gateway gateway;
    // The filter text already names the server and carries the key, so the typed line holds
    // further words only. The two blanks outside quotes separate words and are not kept.
    RunResult run = gateway.net.run(programPath("morvalo"), {"KEY"},
                                    "/setf go argecho KEY \"first one\"\nhello  \"big world\"\n");
    EXPECT_EQ(run.out, banner + ">>" + gateway.echo({"first one", "hello", "big world"}) + ">");
}

TEST(KeyedGateway, StartedDirectlyChecksTheKeyAndPutsItFirstOnce)
{
    Gateway gateway;
    // echo joins its words with single blanks, so this shows the order and how often the key
    // appears, not where a word ends.
    gateway.net.writeScriptServer("mark", "echo \"$@\" > marked\n");
    // Only a key directly after the server name is dropped as a repeat: "KEY x" arrives as "KEY
    // x", while "x KEY" arrives as "KEY x KEY". A wrong or missing key gives no message at all.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
        std::string marked; // what mark was started with; empty: not started
    } cases[] = {
        {"the right key", {"--key", "KEY", "mark", "a b", "c"}, "", "KEY a b c\n"},
        {"a line that carries the key too", {"--key", "KEY", "mark", "KEY", "x"}, "", "KEY x\n"},
        {"the key only later in the line", {"--key", "KEY", "mark", "x", "KEY"}, "", "KEY x KEY\n"},
        {"the server alone", {"--key", "KEY", "mark"}, "", "KEY\n"},
        {"a wrong key", {"--key", "KEX", "mark", "x"}, "", ""},
        {"the key missing after the option", {"--key"}, "", ""},
        {"the key and no server", {"--key", "KEY"}, "", ""},
        {"a server that is not there", {"--key", "KEY", "nosuch"}, "go: cannot start server nosuch\n", ""},
    };
    for (const Case& c : cases) {
        std::string markedFile = gateway.net.workDir() + "/marked";
        // A file left by an earlier case would make a refused start look like a run.
        unlink(markedFile.c_str());
        RunResult run = gateway.net.run(programPath("morvalo-go"), c.args, "");
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        if (c.marked.empty())
            EXPECT_FALSE(fileExists(markedFile)) << c.what;
        else
            EXPECT_EQ(readFile(markedFile), c.marked) << c.what;
    }
}

TEST(KeyedGateway, BrowserLinesNeedNoKeyOnceTheFilterCarriesIt)
{
    // A key that needs quoting on its way through the filter text and on
    // to the server.
    Gateway gateway("K\"E Y");
    // The first argecho line leaves the key out and the second repeats it; both must reach the
    // server with the key just once, so neither answer shows it.
    RunResult run = gateway.net.run(programPath("morvalo"), {"K\"E Y"},
                                    "/setf go --key \"K\\\"E Y\"\n"
                                    "argecho \"a  b\" c\n\n"
                                    "argecho \"K\\\"E Y\" d\n\n"
                                    "/getf\n");
    EXPECT_EQ(run.out, banner + ">>" + gateway.echo({"a  b", "c"}) + ">" + gateway.echo({"d"})
                           + ">\nFilter: go --key \"K\\\"E Y\"\nStatus: 1\n>");
    EXPECT_EQ(run.status, 0);
}

TEST(KeyedGateway, BrowserWithAWrongKeyInTheFilterStartsNothing)
{
    Gateway gateway;
    gateway.net.writeScriptServer("mark", "echo ran > marked\n");
    // The browser itself has the right key; only the filter's is wrong. Even "mark KEY" must not
    // run, since the key in the typed line cannot stand in for the one after --key.
    RunResult run = gateway.net.run(programPath("morvalo"), {"KEY"},
                                    "/setf go --key KEX\nmark\nmark KEY\nargecho x\n/end\n");
    // One prompt follows the banner and one each of the four lines before /end, with no message
    // between them.
    EXPECT_EQ(run.out, banner + ">>>>>" + closing326);
    EXPECT_FALSE(fileExists(gateway.net.workDir() + "/marked"));
}

} // namespace
