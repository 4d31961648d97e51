// SPDX-License-Identifier: MIT
// The one argument rule, splitCommandLine, on any command line.
//
// Input: one flag byte (bit 0: skip the first word; bits 1-2: a double-byte
// lead-byte test; bits 3-7: how small the word store and the word table
// are), then the command line.
#include "arguments.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

int highBytesLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

int backslashLeads(unsigned char c)
{
    return c == 0x81 || c == '\\';
}

LeadByteTest leadTests[] = {nullptr, highBytesLead, backslashLeads, nullptr};

struct Split {
    int count;
    std::vector<std::string> words;
};

Split split(const std::string& line, int skipFirst, int storeCapacity, int maxWords, LeadByteTest lead)
{
    // Exactly as large as asked, so a write past either shows at once.
    std::vector<char> store((size_t)storeCapacity);
    std::vector<char*> table((size_t)maxWords + 1, nullptr);
    int count = splitCommandLine(line.c_str(), skipFirst, store.data(), storeCapacity, table.data(),
                                 maxWords, lead);
    Split result{count, {}};
    REQUIRE(count >= -1 && count <= maxWords);
    const char* storeEnd = store.data() + storeCapacity;
    for (int i = 0; i < count; i++) {
        const char* word = table[(size_t)i];
        REQUIRE(word >= store.data() && word < storeEnd);
        size_t length = strnlen(word, (size_t)(storeEnd - word));
        REQUIRE(word + length < storeEnd); // terminated inside the store
        result.words.emplace_back(word, length);
    }
    return result;
}

size_t countOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        count++;
    return count;
}

// Writes words back as a command line that the rule must split into the
// same words: blanks and tabs go inside a quoted stretch that also takes
// in the backslashes before them (a backslash right before the opening
// quote would make it a literal one), a literal quote is written as
// backslash-quote, an empty word as an empty pair of quotes.
std::string join(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += ' ';
        if (word.empty()) {
            line += "\"\"";
            continue;
        }
        size_t i = 0;
        while (i < word.size()) {
            size_t runEnd = i;
            while (runEnd < word.size() && word[runEnd] == '\\')
                runEnd++;
            if (runEnd < word.size() && (word[runEnd] == ' ' || word[runEnd] == '\t')) {
                line += '"';
                line.append(word, i, runEnd - i);
                while (runEnd < word.size() && (word[runEnd] == ' ' || word[runEnd] == '\t'))
                    line += word[runEnd++];
                line += '"';
            } else if (runEnd < word.size() && word[runEnd] == '"') {
                line.append(word, i, runEnd - i);
                line += "\\\"";
                runEnd++;
            } else {
                line.append(word, i, runEnd - i);
                if (runEnd < word.size())
                    line += word[runEnd++];
            }
            i = runEnd;
        }
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int flags = data[0];
    // The rule reads a terminated text: it ends at the first NUL byte.
    std::string line((const char*)data + 1, size - 1);
    line = line.c_str();
    int skipFirst = flags & 1;
    LeadByteTest lead = leadTests[(flags >> 1) & 3];
    int smallStore = 1 + (flags >> 3) * 3;
    int smallTable = 1 + (flags >> 3) / 4;

    Split roomy = split(line, skipFirst, (int)line.size() + 2, (int)line.size() + 1, lead);
    // Room for every byte and a terminator per word: never too small.
    REQUIRE(roomy.count >= 0);
    size_t needed = 0;
    for (const std::string& word : roomy.words) {
        REQUIRE(word.size() <= line.size());
        needed += word.size() + 1;
    }
    REQUIRE(needed - roomy.words.size() <= line.size()); // words never exceed the input

    // A small store or table gives the same words, or -1 exactly when
    // they do not fit.
    Split tight = split(line, skipFirst, smallStore, smallTable, lead);
    bool fits = needed <= (size_t)smallStore && roomy.words.size() <= (size_t)smallTable;
    REQUIRE(tight.count == (fits ? roomy.count : -1));
    if (fits)
        REQUIRE(tight.words == roomy.words);

    if (lead == nullptr) {
        // Every quote that reaches a word was written as backslash-quote.
        size_t quotes = 0;
        for (const std::string& word : roomy.words)
            quotes += countOf(word, "\"");
        size_t escaped = countOf(line, "\\\"");
        REQUIRE(quotes <= escaped);
        if (!skipFirst)
            REQUIRE(quotes == escaped);
        // No blank or tab ever ends up in a word without a quote that held it.
        if (line.find('"') == std::string::npos)
            for (const std::string& word : roomy.words)
                REQUIRE(word.find_first_of(" \t") == std::string::npos && !word.empty());

        // Written back, the words split into themselves, with or without a
        // first word to skip.
        std::string again = join(roomy.words);
        Split resplit = split(again, 0, (int)again.size() + 2, (int)again.size() + 1, nullptr);
        REQUIRE(resplit.words == roomy.words);
        std::string named = "prog" + again;
        Split skipped = split(named, 1, (int)named.size() + 2, (int)named.size() + 1, nullptr);
        REQUIRE(skipped.words == roomy.words);
    }
    return 0;
}
