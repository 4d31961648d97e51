// SPDX-License-Identifier: MIT
// A program's argument 0 is the full path of its own executable, cut to
// 254 characters, whatever its command line held.
#include "network.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ProgramArguments, ArgumentZeroIsTheProgramsFullPath)
{
    TestNetwork net;
    RunResult run = net.run(programPath("argecho"), {"KEY", "x"}, "");
    EXPECT_EQ(run.out, realPath(programPath("argecho")) + "\nx\n");
    EXPECT_EQ(run.status, 0);
}

TEST(ProgramArguments, ArgumentZeroIsCutTo254Characters)
{
    TestNetwork net;
    std::string dir = realPath(net.root()) + "/" + std::string(150, 'd');
    mkdir(dir.c_str(), 0755);
    dir += "/" + std::string(150, 'e');
    mkdir(dir.c_str(), 0755);
    std::string copy = dir + "/argecho";
    writeExecutable(copy, readFile(programPath("argecho")));
    ASSERT_GT(copy.size(), 254u);

    RunResult run = net.run(copy, {"KEY", "x"}, "");
    EXPECT_EQ(run.out, copy.substr(0, 254) + "\nx\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
