// SPDX-License-Identifier: MIT
// Four browsers on one local network folder at the same time, 100 requests
// each, through a server built against the library and through a shell
// server: no reply is lost, crossed or duplicated. And the recorder's tally
// itself, which must see each of those faults.
#include "crowd.h"
#include "files.h"
#include "network.h"

#include <gtest/gtest.h>

namespace {

const int browserCount = 4;
const int requestsEach = 100;

void expectCleanCrowd(const std::string& askerProgram)
{
    TestNetwork net;
    std::string logPath = net.root() + "/records.log";
    installCrowdServers(net.netDir(), askerProgram, logPath);
    std::vector<std::string> workDirs;
    for (int number = 0; number < browserCount; number++) {
        workDirs.push_back(net.root() + "/person" + std::to_string(number));
        makeWorkingFolder(workDirs.back(), net.netDir());
    }
    CrowdRun run = runCrowd(workDirs, requestsEach, logPath, 120);
    EXPECT_TRUE(run.tally.clean()) << run.tally.describe();
    EXPECT_EQ(run.tally.asked, browserCount * requestsEach);
    EXPECT_EQ(run.faults, std::vector<std::string>{});
    EXPECT_EQ(readFile(net.netDir() + "Return.txt"), "");
}

TEST(Crowd, FourBrowsersOnOneLocalFolderThroughALibraryServer)
{
    expectCleanCrowd(crowdAskerPath());
}

TEST(Crowd, FourBrowsersOnOneLocalFolderThroughAShellServer)
{
    expectCleanCrowd("");
}

// Two browsers on one folder whose server answers into Return.txt alone:
// each line there is run by one browser at most, however the takes fall
// together (a line may reach the other browser, or be overwritten before
// anyone takes it: only a browser's own file guards against those).
TEST(Crowd, TwoBrowsersNeverBothRunALineOfReturnTxt)
{
    TestNetwork net;
    std::string logPath = net.root() + "/records.log";
    installCrowdServers(net.netDir(), "", logPath, ShellAnswer::sharedFile);
    std::vector<std::string> workDirs;
    for (int number = 0; number < 2; number++) {
        workDirs.push_back(net.root() + "/person" + std::to_string(number));
        makeWorkingFolder(workDirs.back(), net.netDir());
    }
    CrowdRun run = runCrowd(workDirs, 400, logPath, 240);
    EXPECT_EQ(run.tally.duplicated, 0) << run.tally.describe();
    EXPECT_EQ(run.faults, std::vector<std::string>{});
}

TEST(CrowdTally, SeesEveryLostCrossedAndDuplicatedReply)
{
    const std::vector<pid_t> browsers = {100, 200};
    struct Case {
        const char* what;
        std::string log;
        int lost, crossed, duplicated, strays;
    };
    const std::vector<Case> cases = {
        {"all well, in any order", "200 1 2\n100 0 1\n100 0 2\n200 1 1\n", 0, 0, 0, 0},
        {"one lost", "100 0 1\n100 0 2\n200 1 1\n", 1, 0, 0, 0},
        {"one run by the other browser", "100 0 1\n100 0 2\n100 1 1\n200 1 2\n", 0, 1, 0, 0},
        {"one run twice", "100 0 1\n100 0 2\n200 1 1\n200 1 2\n200 1 2\n", 0, 0, 1, 0},
        {"run twice, once by the other", "100 0 1\n100 0 2\n200 0 2\n200 1 1\n200 1 2\n", 0, 1, 1, 0},
        {"crossed both ways, none lost", "200 0 1\n100 0 2\n100 1 1\n200 1 2\n", 0, 2, 0, 0},
        {"nothing recorded", "", 4, 0, 0, 0},
        {"lines that name no request", "100 0 1\n100 0 2\n200 1 1\n200 1 2\n100 2 1\n100 0 3\n100 0\nx\n", 0, 0, 0,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrowdTally tally = tallyCrowdLog(c.log, browsers, 2);
        EXPECT_EQ(tally.asked, 4);
        EXPECT_EQ(tally.lost, c.lost);
        EXPECT_EQ(tally.crossed, c.crossed);
        EXPECT_EQ(tally.duplicated, c.duplicated);
        EXPECT_EQ(tally.strays, c.strays);
        EXPECT_EQ(tally.clean(), c.lost + c.crossed + c.duplicated + c.strays == 0);
    }
}

} // namespace
