// The current browser's start-up: setting file, key gate, banner,
// start-up line and the prompt loop's end.
#include "network.h"

#include <gtest/gtest.h>

namespace {

const std::string banner =
    "\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n";

TEST(BrowserStartup, OnlyTheKeyShowsBannerAndPromptUntilInputEnds)
{
    TestNetwork net;
    RunResult run = net.run(programPath("morvalo"), {"KEY"}, "");
    EXPECT_EQ(run.out, banner + ">");
    EXPECT_EQ(run.status, 0);
}

TEST(BrowserStartup, StartUpLineIsInterpretedWithATrailingSpace)
{
    TestNetwork net;
    RunResult run = net.run(programPath("morvalo"), {"KEY", "/print", "hello"}, "/end\n");
    EXPECT_EQ(run.out, banner + "\nhello \n>\n[END: Morvalo v3.26E]\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
