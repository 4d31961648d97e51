// SPDX-License-Identifier: MIT
// The time server: its answer against the C library's local time, its
// gate, and that it leaves standard input and the reply file alone.
#include "clock_text.h"
#include "network.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

const std::string& banner = banner326;
const std::string& browserEnd = closing326;
const std::string& settingMissing = settingNotFound;

// A POSIX zone west of UTC in which it is now five past midnight, so the
// hour stays 00 for the whole test.
std::string midnightZone()
{
    long offset = ((long)(time(nullptr) % 86400) - 300 + 86400) % 86400;
    char zone[32];
    snprintf(zone, sizeof zone, "XXX+%02ld:%02ld:%02ld", offset / 3600, offset / 60 % 60,
             offset % 60);
    return zone;
}

void putBigEndian(std::string& data, int32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        data += (char)((uint32_t)value >> shift & 0xFF);
}

// A POSIX offset moves the date by a day at most, so the fifth of the
// month comes from a zone file (one local time type, no transitions)
// whose offset is whole days away from UTC.
std::string dayFiveZone(const TestNetwork& net)
{
    time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    std::string data = "TZif";
    data += std::string(16, '\0');
    for (int32_t count : {0, 0, 0, 0, 1, 4}) // no transitions, one type, "XXX"
        putBigEndian(data, count);
    putBigEndian(data, (5 - utc.tm_mday) * 86400);
    data += std::string("\0\0XXX\0", 6);
    std::string path = net.root() + "/dayfive.tzif";
    writeFile(path, data);
    return ":" + path;
}

RunOptions inZone(const std::string& zone, const std::string& input = "")
{
    RunOptions options;
    options.customEnvironment = true;
    options.environment = {"TZ=" + zone};
    options.input = input;
    return options;
}

// A browser transcript: head, then a clock answer, then tail.
void expectClockBetween(const std::string& out, const std::string& head, const std::string& tail,
                        const std::string& zone, time_t from)
{
    time_t to = time(nullptr);
    ASSERT_GE(out.size(), head.size() + tail.size()) << out;
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_TRUE(isClockAnswer(out.substr(head.size(), out.size() - head.size() - tail.size()),
                              zone, from, to));
}

TEST(ClockerTime, LocalTimeTextDirectlyAndThroughTheBrowser)
{
    TestNetwork net;
    net.installServer("clocker", "clocker");
    const std::string midnight = midnightZone();
    const std::string dayFive = dayFiveZone(net);
    // The forced zones must really give what they are there for.
    EXPECT_EQ(localTimeText(time(nullptr), midnight).substr(11, 2), "00");
    EXPECT_EQ(localTimeText(time(nullptr), dayFive).substr(8, 2), "05");

    for (const std::string& zone : {std::string("XXX-14"), std::string("XXX+12"),
                                    std::string("XXX-5:45"), midnight, dayFive}) {
        SCOPED_TRACE("TZ=" + zone);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"KEY"}, {"KEY", "extra", "-f", "b c"}}) {
            time_t from = time(nullptr);
            RunResult run = net.run(programPath("clocker"), args, inZone(zone));
            EXPECT_TRUE(isClockAnswer(run.out, zone, from, time(nullptr)));
            EXPECT_EQ(run.status, 0);
        }
        for (const char* request : {"clocker KEY", "clocker KEY extra \"b c\""}) {
            time_t from = time(nullptr);
            RunResult run = net.run(programPath("morvalo"), {"KEY"},
                                    inZone(zone, "/foff\n" + std::string(request) + "\n/end\n"));
            expectClockBetween(run.out, banner + ">>", ">" + browserEnd, zone, from);
            EXPECT_EQ(run.status, 0);
        }
    }
}

TEST(ClockerGate, WithoutSettingOrKeyNothingButTheSettingMessage)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        enum { SETTING, NO_SETTING, EMPTY_SETTING } setting;
        bool keyFile;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"no argument 1", {}, Case::SETTING, true, ""},
        {"key in another case", {"key"}, Case::SETTING, true, ""},
        {"key with a trailing blank", {"KEY "}, Case::SETTING, true, ""},
        {"key after a wrong argument 1", {"x", "KEY"}, Case::SETTING, true, ""},
        {"no key file", {"KEY"}, Case::SETTING, false, ""},
        {"no setting file", {"KEY"}, Case::NO_SETTING, true, settingMissing},
        {"empty setting file", {"KEY"}, Case::EMPTY_SETTING, true, settingEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNetwork net;
        if (!c.keyFile)
            remove((net.netDir() + "Key.txt").c_str());
        if (c.setting != Case::SETTING)
            net.dropSetting(c.setting == Case::EMPTY_SETTING);
        RunResult run = net.run(programPath("clocker"), c.args, "KEY\n");
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, 0);
    }
}

// The browser acts on the line after each request: a server that read
// standard input, or waited, would take it.
TEST(ClockerInput, LeavesStandardInputToTheBrowser)
{
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "input from a file" : "input through a pipe");
        TestNetwork net;
        net.installServer("clocker", "clocker");
        RunOptions options = inZone("UTC0");
        options.inputFromFile = fromFile;
        options.input =
            "/foff\nclocker key\n/print one\nclocker\n/print two\nclocker KEY\n/print three\n/end\n";
        time_t from = time(nullptr);
        RunResult run = net.run(programPath("morvalo"), {"KEY"}, options);
        expectClockBetween(run.out, banner + ">>>\none\n>>\ntwo\n>", ">\nthree\n>" + browserEnd,
                           "UTC0", from);
    }
}

TEST(ClockerInput, ReplyFileStaysAsItWas)
{
    TestNetwork net;
    const std::string reply = "argecho KEY x\nsecond line\n";
    writeFile(net.netDir() + "Return.txt", reply);
    time_t from = time(nullptr);
    RunResult run = net.run(programPath("clocker"), {"KEY"}, inZone("UTC0"));
    EXPECT_TRUE(isClockAnswer(run.out, "UTC0", from, time(nullptr)));
    EXPECT_EQ(readFile(net.netDir() + "Return.txt"), reply);
}

} // namespace
