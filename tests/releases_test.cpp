// SPDX-License-Identifier: MIT
// The two earlier browser releases, where they differ from the current one:
// start-up, command matching, the filter, launch failures and replies.
#include "network.h"
#include "recorder.h"
#include "transcripts.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Every run ends by itself with status 0 and no report on standard error.
RunResult browse(const TestNetwork& net, const std::string& program, const std::string& input,
                 const std::vector<std::string>& arguments = {})
{
    RunResult run = net.run(programPath(program), arguments, input);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    return run;
}

struct Transcript {
    std::string input;
    std::string out; // after the banner
    std::string calls;
};

void expectTranscripts(const std::string& program, const std::string& banner,
                       const std::vector<Transcript>& cases)
{
    for (const Transcript& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 60));
        TestNetwork net;
        writeRecorder(net, "go");
        RunResult run = browse(net, program, c.input);
        EXPECT_EQ(run.out, banner + c.out);
        EXPECT_EQ(recordedCalls(net), c.calls);
    }
}

TEST(EarlierReleases, NeedNoKeyAndIgnoreTheirArguments)
{
    const std::vector<std::vector<std::string>> argumentLists = {
        {}, {"KEY"}, {"KEY", "/print", "hello"}, {"wrong", "/end"}};
    for (const auto& [program, banner] :
         {std::pair{"morvalo-3.25E", banner325}, std::pair{"morvalo-2.00E", banner200}})
        for (const auto& arguments : argumentLists) {
            SCOPED_TRACE(std::string(program) + " with " + std::to_string(arguments.size()));
            TestNetwork net;
            std::remove((net.netDir() + "Key.txt").c_str());
            RunResult run = browse(net, program, "", arguments);
            EXPECT_EQ(run.out, banner + ">");
        }
}

TEST(Release325, MostCommandsOnlyAsTheWholeLineTextCommandsByLeadingWord)
{
    const std::string a600(600, 'a');
    expectTranscripts(
        "morvalo-3.25E", banner325,
        {
            {"/getf\n", ">\nFilter: go\nStatus: 1\n>", ""},
            {"/ver\n", ">" + version325 + ">", ""},
            {"/?\n", ">" + help325 + ">", ""},
            // Anything beside the name makes these a request (the filter is on).
            {"/ver \n", ">>", "go </ver>\n"},
            {"/getf x\n", ">>", "go </getf> <x>\n"},
            {"/foff x\n/getf\n", ">>\nFilter: go\nStatus: 1\n>", "go </foff> <x>\n"},
            {"/end x\n", ">>", "go </end> <x>\n"},
            {"/print\thello\n", ">>", "go </print> <hello>\n"},
            // The text commands go by the leading word.
            {"/print hello\n", ">\nhello\n>", ""},
            {"/printf hello\n", ">hello\n>", ""},
            {"/printf  two  spaces\n", "> two  spaces\n>", ""},
            {"  /print hello\n", ">\nhello\n>", ""},
            {"/setf f x\n/getf\n", ">>\nFilter: f x\nStatus: 1\n>", ""},
            {"   /setf f x\n/getf\n", ">>\nFilter: f x\nStatus: 1\n>", ""},
            {"/setf\n/getf\n", ">>\nFilter: \nStatus: 1\n>", ""},
            // Silent end: nothing printed, nothing more read.
            {"/end\n/print not read\n", ">", ""},
            {"\n   \n", ">>>", ""},
            // A typed line is cut at 511 characters; the rest never runs.
            {"/printf " + a600 + "\n/ver\n", ">" + std::string(503, 'a') + "\n>" + version325 + ">", ""},
        });
}

TEST(Release325, NeverPrintsErrorAndTakesTheReplyAfterAFailedFilteredLaunch)
{
    TestNetwork net; // no server go
    writeFile(net.netDir() + "Return.txt", "/print left");
    RunResult run = browse(net, "morvalo-3.25E", "argecho a\n");
    EXPECT_EQ(run.out, banner325 + ">\nleft\n>");
    EXPECT_EQ(replyFileContent(net), "");
}

TEST(Release325, RepliesEndSilentlyAndAreCutAt511)
{
    std::string longReply = "/printf " + std::string(592, 'r'); // 600 characters
    struct Case {
        std::string reply;
        std::string out;
        bool ends;
    } cases[] = {
        {"/end", "", true},
        {"/end\n", "", false}, // a request for the server "/end"
        {"/print hi\n", "\nhi\n\n", false},
        {longReply, std::string(503, 'r') + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 20));
        TestNetwork net;
        writeReplier(net, "a", c.reply);
        RunResult run = browse(net, "morvalo-3.25E", "/foff\na\n/printf after\n");
        EXPECT_EQ(run.out, banner325 + ">>" + c.out + (c.ends ? "" : ">after\n>"));
        EXPECT_EQ(recordedCalls(net), "a\n");
        EXPECT_EQ(replyFileContent(net), "");
    }
}

TEST(Release200, WholeLineCommandsAndEveryOtherLineARequest)
{
    expectTranscripts(
        "morvalo-2.00E", banner200,
        {
            {"/getf\n", ">\nFilter: go\nStatus: 0\n>", ""},
            {"/ver\n", ">" + version200 + ">", ""},
            {"/?\n", ">" + help200 + ">", ""},
            {"/setf\nalpha -x\n/getf\n", ">" + filterPrompt200 + ">\nFilter: alpha -x\nStatus: 0\n>", ""},
            {"/setf\n\n/fon\n/getf\n", ">" + filterPrompt200 + ">>\nFilter: \nStatus: 1\n>", ""},
            // "/setf" with text on its line is a request; the filter stays.
            {"/setf x\n/getf\n", ">>\nFilter: go\nStatus: 0\n>", ""},
            {"/fon\n/setf x\n", ">>>", "go </setf> <x>\n"},
            // No "/print": a request, and the browser itself shows nothing.
            {"/print hello\n", ">>", ""},
            {"/fon\n/print hello\n", ">>>", "go </print> <hello>\n"},
            {"/fon\nalpha  beta\n", ">>>", "go <alpha> <beta>\n"},
            {"/fon\n/getf \n", ">>>", "go </getf>\n"},
            {"/fon\n/end \n", ">>>", "go </end>\n"},
            {"/fon\n\n", ">>>", "go\n"},
            {"\n\n", ">>>", ""},
            {"/end\n/ver\n", ">", ""},
            // End of input ends the browser, also while it asks for the filter.
            {"/setf", ">" + filterPrompt200, ""},
            {"/getf", ">\nFilter: go\nStatus: 0\n>", ""},
        });
}

TEST(Release200, LeavesTheReplyFileAsItWasAndNeverReportsAFailedLaunch)
{
    TestNetwork net; // no server go
    writeReplier(net, "a", "/print hi");
    writeFile(net.netDir() + "Return.txt", "/printf old");

    RunResult run = browse(net, "morvalo-2.00E", "nosuch x\n/fon\ny\n");
    EXPECT_EQ(run.out, banner200 + ">>>>");
    EXPECT_EQ(replyFileContent(net), "/printf old");

    run = browse(net, "morvalo-2.00E", "a KEY\n");
    EXPECT_EQ(run.out, banner200 + ">>");
    EXPECT_EQ(recordedCalls(net), "a <KEY>\n");
    EXPECT_EQ(replyFileContent(net), "/print hi");
}

} // namespace
