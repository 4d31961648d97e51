// SPDX-License-Identifier: MIT
// runprobe's readers on any standard input: the word reader for the
// server name, the line reader for the parameters and the key wait, in
// the order of its dialogue, over a regular file (read in blocks and
// handed back). Each must take exactly its own part of the input, and the
// request they form must start nothing outside the network directory.
#include "console.h"
#include "fuzz_support.h"
#include "namereader.h"
#include "netlib.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Where the rest of the line that starts at (or holds) at ends: just past
// its line feed, or the end of the input.
size_t pastLine(const std::string& input, size_t at)
{
    size_t feed = input.find('\n', at);
    return feed == std::string::npos ? input.size() : feed + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzNetwork();
    static bool loaded = loadNetworkSetting() == 1;
    REQUIRE(loaded);
    std::string input((const char*)data, size);
    feedStandardInput(input);
    planLaunches(LaunchPlan());

    // Exactly as large as runprobe's own buffers.
    std::vector<char> name(SERVER_NAME_CAPACITY, 'x');
    std::vector<char> parameters(SHORT_LINE_CAPACITY, 'x');
    readServerName(name.data(), (int)name.size());
    int parametersLength = readInputLine(parameters.data(), (int)parameters.size());
    waitForEnter();
    inputRelease();
    off_t consumed = lseek(0, 0, SEEK_CUR);

    // The model: white space, the name, the rest of its line; the
    // parameters line; the key wait's line.
    size_t at = 0;
    while (at < input.size() && isSpace(input[at]))
        at++;
    size_t nameStart = at;
    while (at < input.size() && !isSpace(input[at]))
        at++;
    std::string expectedName = input.substr(nameStart, at - nameStart).substr(0, SERVER_NAME_CAPACITY - 1);
    at = at < input.size() ? pastLine(input, at) : at;
    size_t lineStart = at;
    at = pastLine(input, at);
    size_t lineLength = at - lineStart - (at > lineStart && input[at - 1] == '\n' ? 1 : 0);
    std::string expectedLine = input.substr(lineStart, lineLength).substr(0, SHORT_LINE_MAX_CHARS);
    at = at < input.size() ? pastLine(input, at) : at;

    REQUIRE(strnlen(name.data(), name.size()) < name.size());
    REQUIRE(std::string(name.data()) == expectedName.c_str());
    int expectedLength = lineLength > SHORT_LINE_MAX_CHARS ? SHORT_LINE_CAPACITY : (int)lineLength;
    REQUIRE(parametersLength == (lineStart == input.size() ? -1 : expectedLength));
    REQUIRE(std::string(parameters.data()) == expectedLine.c_str());
    REQUIRE(consumed == (off_t)at);

    // runprobe's launch: refused when the parameters do not fit.
    if (parametersLength <= SHORT_LINE_MAX_CHARS) {
        int result = startServer(name.data(), parameters.data()).launch;
        REQUIRE(result == LAUNCH_DONE || result == LAUNCH_NOT_STARTED);
        REQUIRE(launchCount() == (result == LAUNCH_DONE ? 1 : 0));
    }
    return 0;
}
