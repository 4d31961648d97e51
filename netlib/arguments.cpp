#include "arguments.h"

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
