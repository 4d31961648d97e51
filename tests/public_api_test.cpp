// SPDX-License-Identifier: MIT
// The public calls for server authors over the library's own state: a
// composed name goes into the caller's buffer and never past its
// capacity, and the key check is the library's.
#include "morvalo/morvalo.h"
#include "netlib.h"

#include <cstdio>
#include <gtest/gtest.h>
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

} // namespace
