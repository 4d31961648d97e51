// SPDX-License-Identifier: MIT
// Quoting an argument: the inverse of the argument rule. Every list of
// words, written with appendQuotedArgument, must split back into exactly
// the same words.
#include "arguments.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Joins the words as a launch's argument text: each after one blank.
std::string quoteAll(const Words& words, LeadByteTest isLeadByte = nullptr)
{
    std::string text;
    for (const std::string& word : words) {
        char quoted[256] = "";
        EXPECT_EQ(appendQuotedArgument(quoted, sizeof quoted, word.c_str(), isLeadByte), 1) << word;
        text += std::string(" ") + quoted;
    }
    return text;
}

Words split(const std::string& argumentText, LeadByteTest isLeadByte = nullptr)
{
    char store[4096];
    char* words[256];
    int count = splitCommandLine(argumentText.c_str(), 0, store, sizeof store, words, 256, isLeadByte);
    EXPECT_GE(count, 0);
    return count < 0 ? Words{} : Words(words, words + count);
}

std::string quoteOne(const std::string& word)
{
    char text[256] = "";
    EXPECT_EQ(appendQuotedArgument(text, sizeof text, word.c_str(), nullptr), 1);
    return text;
}

TEST(QuoteArgument, WritesOnlyWhatTheRuleNeeds)
{
    const struct {
        const char* word;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\tb", "\"a\tb\""},
        {"line\n", "line\n"},               // a line feed splits nothing
        {"say\"hi\"", "say\\\"hi\\\""},      // a quote alone needs no stretch
        {"back\\slash", "back\\slash"},
        {"end\\", "end\\"},
        {"a b\\", "\"a b\"\\"},              // closes before the last backslash
        {"a b\\\\", "\"a b\"\\\\"},
        {"\\\"", "\\\\\""},                  // backslash, then escaped quote
        {"a \"b\" c", "\"a \\\"b\\\" c\""},
        {"*?", "*?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteOne(c.word), c.written) << "word: " << c.word;
}

TEST(QuoteArgument, SplitsBackIntoTheSameWords)
{
    const Words lists[] = {
        {},
        {""},
        {"", "", ""},
        {" ", "\t", "  \t "},
        {"\\", "\\\\", "\\\\\\"},
        {" \\", "\\ ", "a b\\", "\\\\ a"},
        {"\"", "\"\"", "\\\"", "\\\\\"", "\" \"", "\\\" \\\""},
        {"x\\\"y z", "a\\b c\\\\d", "\"quoted\" and \\\"not\\\""},
        {"\n", "two\nlines", "trailing\n", " \n"},
        {"KEY", "clocker", "-f", "a=b", "%PATH%", "$HOME", "'single'"},
        {"\r\n", "\x01\x7f", "\xc3\xa9t\xc3\xa9"},
    };
    for (const Words& words : lists) {
        std::string text = quoteAll(words);
        EXPECT_EQ(split(text), words) << "argument text: " << text;
    }
}

TEST(QuoteArgument, RandomWordsOfTheTrickyCharactersSplitBackUnchanged)
{
    const char alphabet[] = {'a', ' ', '\t', '"', '\\', '\n'};
    std::mt19937 random(8);
    for (int round = 0; round < 2000; round++) {
        Words words(random() % 5);
        for (std::string& word : words) {
            int length = (int)(random() % 7);
            for (int i = 0; i < length; i++)
                word += alphabet[random() % sizeof alphabet];
        }
        std::string text = quoteAll(words);
        ASSERT_EQ(split(text), words) << "argument text: " << text;
    }
}

int leadAbove0x80(unsigned char c)
{
    return c >= 0x81 && c <= 0xfe;
}

TEST(QuoteArgument, LeadByteKeepsItsFollowingByteOutOfTheRule)
{
    // "\x81\"" and "\x81 " are whole characters: no escape, no stretch.
    EXPECT_EQ(split(quoteAll({"a\x81\"", "\x81 b", "\x81\\", "c d\x81\\"}, leadAbove0x80), leadAbove0x80),
              (Words{"a\x81\"", "\x81 b", "\x81\\", "c d\x81\\"}));
    char text[16] = "";
    EXPECT_EQ(appendQuotedArgument(text, sizeof text, "ab\x81", leadAbove0x80), 0);
    EXPECT_STREQ(text, "");
}

TEST(QuoteArgument, AWordThatDoesNotFitLeavesTheTextAsItWas)
{
    char text[16] = "head";
    text[12] = '#'; // past the room the calls are given
    EXPECT_EQ(appendQuotedArgument(text, 12, "a \"b\" c", nullptr), 0);
    EXPECT_STREQ(text, "head");
    EXPECT_EQ(appendQuotedArgument(text, 12, "a b c", nullptr), 1); // 11 characters: just fits
    EXPECT_STREQ(text, "head\"a b c\"");
    EXPECT_EQ(appendQuotedArgument(text, 12, "x", nullptr), 0);
    EXPECT_STREQ(text, "head\"a b c\"");
    EXPECT_EQ(text[12], '#');
}

} // namespace
