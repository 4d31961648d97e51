// SPDX-License-Identifier: MIT
// The public calls for server authors over the library's own state: a
// composed name goes into the caller's buffer and never past its
// capacity, the key check is the library's, every call has a defined
// result for a null pointer, results are named in words, and the library
// tells its version.
#include "capture.h"
#include "morvalo/morvalo.h"
#include "netlib.h"
#include "network.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(PublicApi, ComposesNamesIntoTheCallersBufferOnly)
{
    snprintf(networkPath, sizeof networkPath, "/net/");
    EXPECT_STREQ(morvalo_network_path(), "/net/");
    const std::string whole = "/net/Return.txt";
    struct Case {
        size_t capacity;
        int fits;
        std::string path;
    };
    const Case cases[] = {
        {whole.size() + 1, 1, whole},
        {1000, 1, whole},
        {whole.size(), 0, ""},
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[1001];
        std::string(sizeof buffer, '#').copy(buffer, sizeof buffer);
        EXPECT_EQ(morvalo_network_file_path("Return.txt", buffer, c.capacity), c.fits) << c.capacity;
        EXPECT_EQ(std::string(buffer), c.path) << c.capacity;
        for (size_t i = c.capacity; i < sizeof buffer; i++)
            ASSERT_EQ(buffer[i], '#') << "written past a capacity of " << c.capacity;
    }
    char untouched = '#';
    EXPECT_EQ(morvalo_network_file_path("Return.txt", &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
    networkPath[0] = '\0';
}

// A server started with no words has a null argument 1; an author's slip
// may pass a null anywhere. No call crashes on one, and none writes.
TEST(PublicApi, EveryCallHasADefinedResultForANullPointer)
{
    TestNetwork net;
    net.writeScriptServer("count", "echo \"$#\" > '" + net.root() + "/count'\n");
    snprintf(networkPath, sizeof networkPath, "%s", net.netDir().c_str());
    int launched = -1;
    Captured written = capture([&] {
        EXPECT_EQ(morvalo_check_access_key(nullptr), 0);
        EXPECT_EQ(morvalo_write_reply(nullptr), MORVALO_REPLY_NO_TEXT);
        EXPECT_EQ(morvalo_write_reply_bytes(nullptr, 3), MORVALO_REPLY_NO_TEXT);
        EXPECT_EQ(morvalo_start_server(nullptr, "KEY"), MORVALO_LAUNCH_NOT_STARTED);
        launched = morvalo_start_server("count", nullptr);

        char path[32] = "stale";
        EXPECT_EQ(morvalo_network_file_path(nullptr, path, sizeof path), 0);
        EXPECT_STREQ(path, "");
        EXPECT_EQ(morvalo_network_file_path("Key.txt", nullptr, sizeof path), 0);

        int argc = 1;
        char** noList = nullptr;
        EXPECT_EQ(morvalo_program_arguments(nullptr, &noList), 0);
        EXPECT_EQ(morvalo_program_arguments(&argc, nullptr), 0);
        EXPECT_EQ(morvalo_program_arguments(&argc, &noList), 0);
        EXPECT_EQ(argc, 1);
        EXPECT_EQ(noList, nullptr);
        for (int rules : {0, MORVALO_BEGIN_REPORTS_SETTING | MORVALO_BEGIN_NEEDS_KEY}) {
            EXPECT_EQ(morvalo_begin(nullptr, &noList, rules), 0);
            EXPECT_EQ(morvalo_begin(&argc, nullptr, rules), 0);
            EXPECT_EQ(morvalo_begin(&argc, &noList, rules), 0);
        }
    });
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(launched, MORVALO_LAUNCH_DONE);
    EXPECT_EQ(readFile(net.root() + "/count"), "0\n") << "a null argument text is an empty one";
    EXPECT_EQ(readFile(net.netDir() + "Return.txt"), "");
    networkPath[0] = '\0';
}

// Each result in words, as strerror names an error number: one line of
// its own for each, and a text that says so for a number that is none.
TEST(PublicApi, NamesEachResultInWords)
{
    struct Family {
        const char* (*text)(int);
        int last;
        std::string unknown;
    };
    const Family families[] = {
        {morvalo_reply_result_text, MORVALO_REPLY_NO_OWN_FILE, "unknown reply result"},
        {morvalo_launch_result_text, MORVALO_LAUNCH_WAIT_FAILED, "unknown launch result"},
    };
    for (const Family& family : families) {
        std::set<std::string> seen;
        for (int result = 0; result <= family.last; result++) {
            const char* text = family.text(result);
            ASSERT_NE(text, nullptr) << result;
            std::string words = text;
            EXPECT_NE(words, "") << result;
            EXPECT_EQ(words.find('\n'), std::string::npos) << result;
            EXPECT_NE(words, family.unknown) << result;
            EXPECT_TRUE(seen.insert(words).second) << result << ": " << words;
        }
        for (int none : {-1, family.last + 1, INT_MAX, INT_MIN})
            EXPECT_STREQ(family.text(none), family.unknown.c_str()) << none;
    }
    EXPECT_STREQ(morvalo_reply_result_text(MORVALO_REPLY_WRITTEN), "reply written");
    EXPECT_STREQ(morvalo_reply_result_text(MORVALO_REPLY_TOO_LONG), "reply longer than 1023 characters");
    EXPECT_STREQ(morvalo_launch_result_text(MORVALO_LAUNCH_NOT_STARTED), "no such server, or it could not be started");
}

TEST(PublicApi, TellsItsVersion)
{
    EXPECT_EQ(std::string(MORVALO_VERSION_STRING), NETWORK_VERSION);
    EXPECT_EQ(std::to_string(MORVALO_VERSION_MAJOR) + "." + std::to_string(MORVALO_VERSION_MINOR),
              MORVALO_VERSION_STRING);
    EXPECT_EQ(MORVALO_VERSION_NUMBER, MORVALO_VERSION_MAJOR * 1000 + MORVALO_VERSION_MINOR);
    EXPECT_EQ(morvalo_version(), MORVALO_VERSION_NUMBER);
}

} // namespace
