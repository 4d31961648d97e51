// SPDX-License-Identifier: MIT
// The browser's line interpreter, built once per release (each links its
// own release description), with launches going to the recording process
// layer: every path it composes must stay inside the network directory,
// every command line must fit, and a reply chain must end.
//
// Input: one flag byte, then fields cut at byte 0x01.
//   flag bit 0     filter status (releases with a line interpreter)
//   flag bits 1-2  launch result the fake hands back (3 counts as 0)
//   flag bit 3     unused (a chain that never ends is checked once, at
//                  start: it would slow every input that reaches it)
//   flag bit 4     run the whole program on standard input instead of
//                  one interpretLine call (always so for 2.00E, which has
//                  no line interpreter)
//   field 0        the filter text (/setf), or a start-up argument
//   field 1        the line, or the whole standard input
//   fields 2-9     the replies the fake leaves in Return.txt, one per launch
#include "browser.h"
#include "fuzz_support.h"
#include "netlib.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void checkState()
{
    REQUIRE(endFlag == 0 || endFlag == 1);
    REQUIRE(filterOn == 0 || filterOn);
    REQUIRE(strnlen(filterText, sizeof filterText) < sizeof filterText);
    REQUIRE(strnlen(replyText, sizeof replyText) < sizeof replyText);
}

size_t linesIn(const std::string& input)
{
    size_t lines = 1;
    for (char c : input)
        lines += c == '\n';
    return lines;
}

void interpretOneLine(const std::string& filter, const std::string& text, int status)
{
    resetBrowserState();
    filterOn = status;
    setFilterText(filter.c_str());
    // The caller's line holds at most the release's line length; exactly
    // that much room, so a write past it shows at once.
    std::vector<char> line((size_t)thisRelease.lineMax + 1);
    textCopy(line.data(), (int)line.size(), text.c_str());
    interpretLine(line.data());
    checkState();
    REQUIRE(launchCount() <= CHAIN_BOUND);
}

void runWholeProgram(const std::string& startUp, const std::string& input)
{
    feedStandardInput(input);
    std::string program = "morvalo";
    std::string key = "KEY";
    std::string argument = startUp;
    std::vector<char*> argv = {&program[0], &key[0], &argument[0], nullptr};
    int argc = startUp.empty() ? 2 : 3;
    REQUIRE(thisRelease.run(argc, argv.data()) == 0);
    checkState();
    // Each line, the start-up line too, runs at most one bounded chain
    // (2.00E: one launch); input that has ended starts nothing more.
    size_t perLine = thisRelease.run == runPromptLoop200 ? 1 : CHAIN_BOUND;
    REQUIRE((size_t)launchCount() <= (linesIn(input) + 1) * perLine);
}

// A server that always answers with a further request: the chain stops at
// its bound, and the browser goes on.
void checkEndlessChain()
{
    if (thisRelease.run == runPromptLoop200)
        return; // never takes a reply
    LaunchPlan plan;
    plan.replies = {"srv again"};
    plan.repeatLastReply = true;
    planLaunches(plan);
    resetBrowserState();
    filterOn = 0;
    char line[] = "srv first";
    interpretLine(line);
    REQUIRE(launchCount() == CHAIN_BOUND);
    REQUIRE(endFlag == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string& net = fuzzNetwork();
    static bool loaded = loadNetworkSetting() == 1;
    REQUIRE(loaded);
    static bool endlessChecked = (checkEndlessChain(), true);
    REQUIRE(endlessChecked);
    std::vector<std::string> fields = splitFields(data + 1, size - 1);
    fields.resize(fields.size() < 2 ? 2 : fields.size());
    int flags = data[0];

    LaunchPlan plan;
    // A few replies make every kind of chain; more only slow each input.
    if (thisRelease.run != runPromptLoop200)
        plan.replies.assign(fields.begin() + 2, fields.begin() + std::min<size_t>(fields.size(), 10));
    plan.launchResult = (flags >> 1) & 3;
    if (plan.launchResult == 3)
        plan.launchResult = 0;
    planLaunches(plan);
    writeFile(net + "Return.txt", "");

    if ((flags & 16) || thisRelease.run == runPromptLoop200)
        runWholeProgram(fields[0], fields[1]);
    else
        interpretOneLine(fields[0], fields[1], flags & 1);
    return 0;
}
