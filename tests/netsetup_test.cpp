// SPDX-License-Identifier: MIT
// The layout tool morvalo-netsetup: a network it lays out works at once,
// its key is guarded, and misuse ends with a message and a failing status.
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <regex>

namespace {

const std::string& banner = banner326;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// A temporary folder to lay networks out in; the network TestNetwork
// makes itself is not used.
struct Place {
    Place() : net(root() + "/my net/"), work(root() + "/desk") {}
    std::string root() const { return realPath(scratch.root()); }
    RunResult setup(const std::vector<std::string>& args) const
    {
        RunOptions options;
        options.workDir = root();
        return scratch.run(programPath("morvalo-netsetup"), args, options);
    }
    RunResult create(std::vector<std::string> options = {}) const
    {
        options.insert(options.begin(), "create");
        options.push_back("my net");
        options.push_back("desk");
        return setup(options);
    }
    std::string key() const { return readTextFile(net + "Key.txt"); }

    TestNetwork scratch;
    std::string net;  // the network path, trailing "/" included
    std::string work; // where the setting file goes
};

std::string withoutTimes(const std::string& text)
{
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(text, time, "<time>");
}

TEST(NetSetup, LaysOutANetworkOnWhichBrowserServersAndGatewayWorkAtOnce)
{
    Place place;
    RunResult made = place.create();
    ASSERT_EQ(made.status, 0) << made.err;

    std::string key = place.key();
    EXPECT_EQ(key.size(), 32u);
    for (char c : key)
        EXPECT_TRUE(isalnum((unsigned char)c)) << key;
    EXPECT_EQ(made.out.find(key), std::string::npos);
    EXPECT_EQ(readTextFile(place.net + "Return.txt"), "");
    EXPECT_EQ(readTextFile(place.work + "/C:/NetworkSetting.txt"), place.net);

    // A server of one's own that answers through the reply file.
    writeTextFile(place.root() + "/replier.sh",
                  "#!/bin/sh\nprintf '/printf replied %s' \"$2\" > \"" + place.net + "Return.txt\"\n");
    RunResult added = place.setup({"add", "my net", "replier", "replier.sh"});
    EXPECT_EQ(added.status, 0) << added.err;

    RunOptions session;
    session.workDir = place.work;
    session.input = "clocker " + key + "\nargecho " + key + " \"a b\"\n\nreplier " + key +
                    " x\n/foff\nclocker " + key + "\n/end\n";
    RunResult run = place.scratch.run(programPath("morvalo"), {key}, session);
    EXPECT_EQ(withoutTimes(run.out),
              banner + ">\n<time>\n\n>" + realPath(place.net + "argecho/argecho.exe") +
                  "\na b\n>replied x\n>>\n<time>\n\n>\n[END: Morvalo v3.26E]\n");
}

TEST(NetSetup, KeepsAKeyUnlessToldAndShowsItOnlyWhenAsked)
{
    Place place;
    ASSERT_EQ(place.create().status, 0);
    std::string key = place.key();

    RunResult again = place.create();
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("--new-key"), std::string::npos) << again.err;
    EXPECT_EQ(place.key(), key);

    RunResult kept = place.create({"--keep-key"});
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(place.key(), key);

    RunResult renewed = place.create({"--new-key"});
    EXPECT_EQ(renewed.status, 0);
    EXPECT_NE(place.key(), key);
    for (const RunResult* run : {&again, &kept, &renewed}) {
        EXPECT_EQ(run->out.find(key), std::string::npos);
        EXPECT_EQ(run->out.find(place.key()), std::string::npos);
        EXPECT_EQ(run->err.find(place.key()), std::string::npos);
    }

    RunResult shown = place.create({"--keep-key", "--show-key"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("access key: " + place.key() + "\n"), std::string::npos) << shown.out;
}

TEST(NetSetup, MisuseFailsWithAMessageAndChangesNothing)
{
    Place place;
    ASSERT_EQ(place.create().status, 0);
    writeTextFile(place.root() + "/mine.sh", "#!/bin/sh\n");
    ASSERT_EQ(place.setup({"add", "my net", "mine", "mine.sh"}).status, 0);
    std::string key = place.key();

    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 2},
        {{"lay"}, 2},
        {{"create", "only-one"}, 2},
        {{"create", "--force", "a", "b"}, 2},
        {{"add", "my net", "x"}, 2},
        {{"add", "no net", "x", "mine.sh"}, 1},
        {{"add", "my net", "x", "missing.sh"}, 1},
        {{"add", "my net", "mine", "mine.sh"}, 1}, // exists already
        {{"add", "my net", "a/b", "mine.sh"}, 1},
        {{"add", "my net", "..", "mine.sh"}, 1},
        {{"add", "my net", "two words", "mine.sh"}, 1},
        {{"add", "my net", std::string(64, 'n'), "mine.sh"}, 1},
    };
    for (const Case& c : cases) {
        RunResult run = place.setup(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0] + " ... " + c.args.back();
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_NE(run.err, "") << what;
        EXPECT_EQ(run.out, "") << what;
    }
    EXPECT_EQ(place.key(), key);
    EXPECT_FALSE(place.scratch.exists(place.root() + "/a"));
    EXPECT_FALSE(place.scratch.exists(place.root() + "/no net"));
    EXPECT_FALSE(place.scratch.exists(place.net + "x"));
    EXPECT_FALSE(place.scratch.exists(place.net + std::string(64, 'n')));
}

} // namespace
