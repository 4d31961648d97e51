// SPDX-License-Identifier: MIT
// The network library's file readers on any file content: readFirstLine,
// loadNetworkSetting, checkAccessKey, takeReply and networkFilePath.
//
// Input: one flag byte (which reader), then fields cut at byte 0x01: the
// file's content and a second text (the candidate key, or the network
// path to compose names from).
#include "fuzz_support.h"
#include "netlib.h"
#include "textfile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The reading rule of the network's files, written out plainly: carriage
// returns dropped, the first Ctrl-Z ends the data, the line ends after its
// line feed, and at most maxChars characters are kept.
std::string firstLine(const std::string& content, size_t maxChars)
{
    std::string line;
    for (char c : content) {
        if (line.size() == maxChars || c == '\x1a')
            break;
        if (c == '\r')
            continue;
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

void checkReadFirstLine(const std::string& content, int maxChars)
{
    std::string path = fuzzNetFile("plain.txt");
    writeFile(path, content);
    // Exactly maxChars + 1 bytes, so a write past the line shows at once.
    std::vector<char> line((size_t)maxChars + 1, 'x');
    int stored = readFirstLine(path.c_str(), line.data(), maxChars, LINKS_FOLLOWED);
    std::string expected = firstLine(content, (size_t)maxChars);
    REQUIRE(stored == (int)expected.size());
    REQUIRE(line[(size_t)stored] == '\0');
    REQUIRE(std::string(line.data(), (size_t)stored) == expected);
}

void checkSetting(const std::string& content)
{
    writeFile("C:/NetworkSetting.txt", content);
    std::string expected = firstLine(content, NETWORK_TEXT_MAX);
    int loaded = loadNetworkSetting();
    REQUIRE(loaded == (expected.empty() ? 0 : 1));
    REQUIRE(std::string(networkPath, strnlen(networkPath, sizeof networkPath)) == expected.c_str());
    writeFile("C:/NetworkSetting.txt", fuzzNetwork());
    REQUIRE(loadNetworkSetting() == 1);
}

void checkKey(const std::string& content, const std::string& candidate)
{
    writeFile(fuzzNetFile("Key.txt"), content);
    std::string key = firstLine(content, NETWORK_TEXT_MAX);
    bool usable = !key.empty() && key.find('\0') == std::string::npos;
    REQUIRE(checkAccessKey(candidate.c_str()) == (usable && candidate.c_str() == key ? 1 : 0));
    REQUIRE(checkAccessKey(key.c_str()) == (usable ? 1 : 0));
}

void checkReply(const std::string& content)
{
    std::string path = fuzzNetFile("Return.txt");
    writeFile(path, content);
    std::string expected = firstLine(content, LINE_MAX_CHARS);
    int taken = takeReply();
    REQUIRE(taken == (expected.empty() ? 0 : 1));
    REQUIRE(std::string(replyText, strnlen(replyText, sizeof replyText)) == expected.c_str());
    REQUIRE(readFile(path) == (expected.empty() ? content : std::string()));
}

// Names composed from any network path either fit whole or are refused
// with an empty file path; a refused key or reply name reads nothing.
void checkComposedNames(const std::string& path)
{
    std::string kept = firstLine(path, NETWORK_TEXT_MAX).c_str();
    memset(networkPath, 0, sizeof networkPath);
    memcpy(networkPath, kept.data(), kept.size());
    for (const char* name : {"Key.txt", "Return.txt", ""}) {
        char filePath[FILE_PATH_CAPACITY];
        int composed = networkFilePath(name, filePath, sizeof filePath);
        bool fits = kept.size() + strlen(name) <= FILE_PATH_CAPACITY - 1;
        REQUIRE(composed == (fits ? 1 : 0));
        REQUIRE(std::string(filePath) == (fits ? kept + name : std::string()));
    }
    if (kept.size() + strlen("Return.txt") > FILE_PATH_CAPACITY - 1) {
        REQUIRE(takeReply() == 0);
        REQUIRE(replyText[0] == '\0');
        REQUIRE(checkAccessKey("KEY") == 0);
    }
    memset(networkPath, 0, sizeof networkPath);
    memcpy(networkPath, fuzzNetwork().data(), fuzzNetwork().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzNetwork();
    static bool loaded = loadNetworkSetting() == 1;
    REQUIRE(loaded);
    std::vector<std::string> fields = splitFields(data + 1, size - 1);
    const std::string& content = fields[0];
    std::string second = fields.size() > 1 ? fields[1] : std::string();
    switch (data[0] % 5) {
    case 0:
        checkReadFirstLine(content, 1 + (int)(data[0] / 5) % 40);
        checkReadFirstLine(content, NETWORK_TEXT_MAX);
        break;
    case 1:
        checkSetting(content);
        break;
    case 2:
        checkKey(content, second);
        break;
    case 3:
        checkReply(content);
        break;
    default:
        checkComposedNames(content);
        break;
    }
    return 0;
}
