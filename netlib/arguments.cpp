// SPDX-License-Identifier: MIT
#include "arguments.h"

#include "text.h"

namespace {

int isBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* at)
{
    while (isBlank(*at))
        at++;
    return at;
}

const char* skipProgramName(const char* at)
{
    if (*at == '"') {
        at++;
        while (*at != '\0' && *at != '"')
            at++;
        return *at == '"' ? at + 1 : at;
    }
    while (*at != '\0' && !isBlank(*at))
        at++;
    return at;
}

} // namespace

int splitCommandLine(const char* commandLine, int skipFirstWord, char* store, int storeCapacity,
                     char** words, int maxWords, LeadByteTest isLeadByte)
{
    const char* at = skipBlanks(commandLine);
    if (skipFirstWord)
        at = skipProgramName(at);
    int count = 0;
    int used = 0;
    for (;;) {
        at = skipBlanks(at);
        if (*at == '\0')
            return count;
        if (count == maxWords)
            return -1;
        words[count++] = store + used;
        int quoted = 0;
        while (*at != '\0' && (quoted || !isBlank(*at))) {
            int take = 1;
            char c = *at;
            if (c == '\\' && at[1] == '"') {
                c = '"';
                at++;
            } else if (c == '"') {
                quoted = !quoted;
                take = 0;
            } else if (isLeadByte && isLeadByte((unsigned char)c) && at[1] != '\0') {
                if (used + 1 >= storeCapacity)
                    return -1;
                store[used++] = c;
                at++;
                c = *at;
            }
            at++;
            if (take) {
                if (used >= storeCapacity)
                    return -1;
                store[used++] = c;
            }
        }
        if (used >= storeCapacity)
            return -1;
        store[used++] = '\0';
    }
}

namespace {

// Bytes of the character at `at`: a lead byte takes the byte after it.
int characterLength(const char* at, LeadByteTest isLeadByte)
{
    return isLeadByte && isLeadByte((unsigned char)*at) && at[1] != '\0' ? 2 : 1;
}

int isLoneLeadByte(const char* at, LeadByteTest isLeadByte)
{
    return isLeadByte && isLeadByte((unsigned char)*at) && at[1] == '\0';
}

// Appends word[from, to) with every double quote written as backslash-
// quote. A backslash is left as it is: before an escaped quote it is
// followed by another backslash, so it never combines with that quote.
int appendEscaped(char* dest, int capacity, const char* word, int from, int to, LeadByteTest isLeadByte)
{
    int fits = 1;
    for (int i = from; i < to && fits;) {
        int length = characterLength(word + i, isLeadByte);
        if (length == 1 && word[i] == '"')
            fits = textAppend(dest, capacity, "\\\"");
        else
            fits = textAppendBytes(dest, capacity, word + i, length);
        i += length;
    }
    return fits;
}

} // namespace

int appendQuotedArgument(char* dest, int capacity, const char* word, LeadByteTest isLeadByte)
{
    // Only blanks and tabs split a word, and only an empty word vanishes;
    // other words need no quoted stretch at all.
    int needsQuotes = word[0] == '\0';
    // The stretch must close before a closing run of backslashes, or the
    // last backslash and the closing quote would read as a literal quote.
    int plainEnd = 0;
    int length = 0;
    while (word[length] != '\0') {
        if (isLoneLeadByte(word + length, isLeadByte))
            return 0;
        int size = characterLength(word + length, isLeadByte);
        if (size == 1 && isBlank(word[length]))
            needsQuotes = 1;
        length += size;
        if (size == 2 || word[length - 1] != '\\')
            plainEnd = length;
    }

    int before = textLength(dest);
    int fits;
    if (needsQuotes) {
        fits = textAppend(dest, capacity, "\"")
            && appendEscaped(dest, capacity, word, 0, plainEnd, isLeadByte)
            && textAppend(dest, capacity, "\"")
            && textAppendBytes(dest, capacity, word + plainEnd, length - plainEnd);
    } else {
        fits = appendEscaped(dest, capacity, word, 0, length, isLeadByte);
    }
    if (!fits)
        dest[before] = '\0';
    return fits;
}
