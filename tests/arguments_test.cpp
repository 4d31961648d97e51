// SPDX-License-Identifier: MIT
// The one argument rule: how a command line becomes arguments 1, 2, ...
#include "arguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Splits with room to spare; -1 comes back as a single "<overflow>" word.
Words split(const std::string& commandLine, int skipFirstWord = 1, LeadByteTest isLeadByte = nullptr)
{
    char store[1024];
    char* words[64];
    int count = splitCommandLine(commandLine.c_str(), skipFirstWord, store, sizeof store, words, 64, isLeadByte);
    if (count < 0)
        return {"<overflow>"};
    return Words(words, words + count);
}

struct Case {
    const char* line;
    Words words;
};

TEST(ArgumentRule, SplitsCommandLinesIntoWords)
{
    const Case cases[] = {
        // separators and the skipped first word
        {"", {}},
        {" \t ", {}},
        {" param ", {}},
        {"param", {}},
        {"p a b", {"a", "b"}},
        {" \t p \t a   \t\t b \t", {"a", "b"}},
        {"\"my prog\" a", {"a"}},
        {"\"my prog\"a b", {"a", "b"}},
        {"\"\" a", {"a"}},
        {"\"never closed a b", {}},
        {"p\"x y\" z", {"y z"}}, // a quote inside an unquoted first word opens nothing
        {"p\na b", {"b"}},
        // quoted stretches
        {"p \"a b\" c", {"a b", "c"}},
        {"p ab\"c d\"ef", {"abc def"}},
        {"p a\"b c\"d\"e\tf\"g h", {"ab cde\tfg", "h"}},
        {"p \"\" x \"\"", {"", "x", ""}},
        {"p x \"a  b\t", {"x", "a  b\t"}},
        {"p \"", {""}},
        // backslashes
        {"p a\\\"b", {"a\"b"}},
        {"p \\\"a b\\\"", {"\"a", "b\""}},
        {"p \"a \\\" b\" c", {"a \" b", "c"}},
        {"p a\\\\\"b c\"", {"a\\\"b", "c"}},
        {"p \\a\\b\\ c\\", {"\\a\\b\\", "c\\"}},
        // nothing else is special
        {"p * ?x a*b?", {"*", "?x", "a*b?"}},
        {"p a\nb\rc d", {"a\nb\rc", "d"}},
        {"p x\n", {"x\n"}},
        {"p \n", {"\n"}},
        {"p \r\n", {"\r\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.line), c.words) << "command line: [" << c.line << "]";
}

TEST(ArgumentRule, WithoutSkippingTheFirstWordItIsAnArgumentLikeAnyOther)
{
    EXPECT_EQ(split(" \"a b\" c", 0), (Words{"a b", "c"}));
    EXPECT_EQ(split("", 0), Words{});
}

TEST(ArgumentRule, ReportsOverflowWhenStoreOrWordArrayIsTooSmall)
{
    char store[16];
    char* words[4];
    // "abc" and "de" need 3 + 1 + 2 + 1 = 7 bytes of store and 2 words.
    EXPECT_EQ(splitCommandLine("p abc de", 1, store, 7, words, 2, nullptr), 2);
    EXPECT_STREQ(words[0], "abc");
    EXPECT_STREQ(words[1], "de");
    EXPECT_EQ(splitCommandLine("p abc de", 1, store, 6, words, 2, nullptr), -1);
    EXPECT_EQ(splitCommandLine("p abc de", 1, store, 16, words, 1, nullptr), -1);
    EXPECT_EQ(splitCommandLine("p \"\"", 1, store, 0, words, 4, nullptr), -1);
    // Trailing blanks need no room.
    EXPECT_EQ(splitCommandLine("p abc   ", 1, store, 4, words, 1, nullptr), 1);
    EXPECT_EQ(splitCommandLine("p  ", 1, store, 0, words, 0, nullptr), 0);
}

int leadByte81(unsigned char c)
{
    return c == 0x81;
}

// A store one byte too small: the split fails, and not a byte is written
// past the store, whichever byte would have been the one too many.
TEST(ArgumentRule, NeverWritesPastAStoreOneByteTooSmall)
{
    struct Case {
        const char* what;
        const char* line;
        LeadByteTest isLeadByte;
    };
    const Case cases[] = {
        {"a character", "p abcd", nullptr},
        {"a terminator", "p abc", nullptr},
        {"a two-byte character", "p ab\x81x", leadByte81},
    };
    const int capacity = 3;
    for (const Case& c : cases) {
        char store[capacity + 8];
        memset(store, '#', sizeof store);
        char* words[4];
        EXPECT_EQ(splitCommandLine(c.line, 1, store, capacity, words, 4, c.isLeadByte), -1) << c.what;
        EXPECT_EQ(std::string(store + capacity, 8), std::string(8, '#')) << c.what;
    }
}

TEST(ArgumentRule, LeadByteTakesTheNextByteAsPartOfOneCharacter)
{
    const Case cases[] = {
        {"p \x81\" b", {"\x81\"", "b"}},        // not a quote
        {"p \x81 b", {"\x81 b"}},                // not a blank
        {"p \x81\\\"x y\"", {"\x81\\x y"}},      // not the backslash of backslash-quote
        {"p \"a\x81\" b\"", {"a\x81\" b"}},      // not the closing quote either
        {"p a\x81", {"a\x81"}},                  // a lead byte at the very end
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.line, 1, leadByte81), c.words) << "command line: [" << c.line << "]";
    // Without a double-byte code page the same byte is an ordinary one.
    EXPECT_EQ(split("p \x81\" b", 1, nullptr), Words{"\x81 b"});
}

} // namespace
