// SPDX-License-Identifier: MIT
// Forming a server request: the server's name and its argument text.
#include "browser.h"

#include "netlib.h"
#include "private_reply.h"
#include "text.h"

int takeFirstWord(const char* text, char* name, int nameCapacity)
{
    int start = 0;
    while (text[start] != '\0' && isWhiteSpace((unsigned char)text[start]))
        start++;
    int end = start;
    while (text[end] != '\0' && !isWhiteSpace((unsigned char)text[end]))
        end++;
    name[0] = '\0';
    textAppendBytes(name, nameCapacity, text + start, end - start);
    return end > start ? end : -1;
}

// A browser that starts no server needs no reply file: the file is made
// only when the first server is about to start, and a browser that only
// shows its banner and ends costs what it always did.
ServerEnd startRequestedServer(const char* serverName, const char* argumentText)
{
    openPrivateReply();
    return startServer(serverName, argumentText);
}

int composeFilteredRequest(const char* line, char* name, int nameCapacity, char* argumentText,
                           int argumentCapacity)
{
    int wordEnd = takeFirstWord(filterText, name, nameCapacity);
    const char* filterArguments = filterText + (wordEnd < 0 ? textLength(filterText) : wordEnd);
    return textCopy(argumentText, argumentCapacity, filterArguments)
        && textAppend(argumentText, argumentCapacity, " ")
        && textAppend(argumentText, argumentCapacity, line);
}
