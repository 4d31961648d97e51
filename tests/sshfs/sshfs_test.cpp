// SPDX-License-Identifier: MIT
// Several people on one network from several machines: the network folder
// is served by an ssh server and mounted twice through sshfs, as two
// machines would mount it, and two of the four browsers work through each
// mount point, 100 requests each, through a library server and through a
// shell server. No reply is lost, crossed or duplicated.
//
// run.sh beside this file sets the server and the mounts up and names them
// in MORVALO_SHARED_FOLDER (the folder as the server has it) and
// MORVALO_SHARED_MOUNTS (the two mount points, separated by a space).
#include "crowd.h"
#include "files.h"
#include "network.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

const int browserCount = 4;
const int requestsEach = 100;

// Whether path is a mount point of sshfs, as the system lists its mounts.
bool isSshfsMount(const std::string& path)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest;
    while (mounts >> device >> point >> type && std::getline(mounts, rest))
        if (point == path && type == "fuse.sshfs")
            return true;
    return false;
}

struct Share {
    std::string folder;
    std::vector<std::string> mounts;
};

Share namedShare()
{
    Share share;
    const char* folder = getenv("MORVALO_SHARED_FOLDER");
    const char* mounts = getenv("MORVALO_SHARED_MOUNTS");
    if (folder)
        share.folder = folder;
    std::istringstream words(mounts ? mounts : "");
    for (std::string mount; words >> mount;)
        share.mounts.push_back(mount);
    return share;
}

void expectCleanCrowdOverSshfs(const std::string& networkName, const std::string& askerProgram)
{
    Share share = namedShare();
    ASSERT_FALSE(share.folder.empty()) << "run through tests/sshfs/run.sh";
    ASSERT_EQ(share.mounts.size(), 2u) << "run through tests/sshfs/run.sh";
    for (const std::string& mount : share.mounts)
        ASSERT_TRUE(isSshfsMount(mount)) << mount << " is no sshfs mount";

    // The network is laid out on the file server; the log and the working
    // folders are each machine's own.
    const std::string served = share.folder + "/" + networkName + "/";
    ASSERT_TRUE(removeTree(served));
    ASSERT_EQ(mkdir(served.c_str(), 0755), 0);
    writeFile(served + "Key.txt", "KEY");
    writeFile(served + "Return.txt", "");
    std::string local = makeTemporaryFolder("crowd");
    std::string logPath = local + "/records.log";
    installCrowdServers(served, askerProgram, logPath);
    std::vector<std::string> workDirs;
    for (int number = 0; number < browserCount; number++) {
        const std::string& mount = share.mounts[(size_t)number % share.mounts.size()];
        ASSERT_EQ(readFile(mount + "/" + networkName + "/Key.txt"), "KEY") << "seen through " << mount;
        workDirs.push_back(local + "/person" + std::to_string(number));
        makeWorkingFolder(workDirs.back(), mount + "/" + networkName + "/");
    }
    CrowdRun run = runCrowd(workDirs, requestsEach, logPath, 240);
    EXPECT_TRUE(run.tally.clean()) << run.tally.describe();
    EXPECT_EQ(run.tally.asked, browserCount * requestsEach);
    EXPECT_EQ(run.faults, std::vector<std::string>{});
    EXPECT_EQ(readFile(served + "Return.txt"), "");
    removeTree(local);
    removeTree(served);
}

TEST(CrowdOverSshfs, FourBrowsersOnTwoMountPointsThroughALibraryServer)
{
    expectCleanCrowdOverSshfs("net-library", crowdAskerPath());
}

TEST(CrowdOverSshfs, FourBrowsersOnTwoMountPointsThroughAShellServer)
{
    expectCleanCrowdOverSshfs("net-shell", "");
}

} // namespace
