// SPDX-License-Identifier: MIT
// go: the gateway filter. A browser with its filter on hands it the whole
// request line as words; go starts the server that argument 1 names and
// passes every further word on to it unchanged.
//
// Given no key, go checks none: the server it starts does. In either way
// go neither reads nor writes the reply file, so whatever that server leaves
// there reaches the browser. With no argument 1 there is no server to
// start, and go ends without a word, as the browser does for an empty line.
//
// Keyed: given "--key KEY" first (the filter text "go --key KEY"), go
// checks KEY against the key file itself and ends silently on a wrong one,
// as every server does; then it starts the server the line names with KEY
// as its argument 1 and the line's further words after it, so a line need
// not carry the key. A line that carries it anyway, as its first word
// after the server name, gets it once. go never inserts a key it was not
// given.
//
// At a terminal go waits for its server as the browser does: an interrupt
// or quit typed meanwhile stops the server, not go, so the browser's
// prompt comes back only when the server has ended. A server ended by one
// ends go by an interrupt in turn, so the browser knows it was interrupted.
#include "arguments.h"
#include "console.h"
#include "netlib.h"
#include "startup.h"
#include "text.h"

namespace {

// Room for the longest argument text a launch can carry; a longer one is
// refused by startServer rather than cut.
enum { ARGUMENT_TEXT_CAPACITY = ARGUMENT_TEXT_MAX + 1, SHOWN_NAME_MAX = SERVER_NAME_MAX + 1 };

// Writes the words again so that the argument rule splits them into the
// very same words: each after one blank, quoted where it must be.
int composeArgumentText(char* text, int capacity, char* const* words, int count)
{
    text[0] = '\0';
    for (int i = 0; i < count; i++) {
        if (!textAppend(text, capacity, " ") || !appendQuotedArgument(text, capacity, words[i], platformLeadByte))
            return 0;
    }
    return 1;
}

// The name as it can be shown on one line: control characters become
// "?", and a name too long to be a server's is cut.
void outShownName(const char* name)
{
    char shown[SHOWN_NAME_MAX + 1];
    int length = 0;
    for (; name[length] != '\0' && length < SHOWN_NAME_MAX; length++) {
        unsigned char c = (unsigned char)name[length];
        shown[length] = c < 0x20 || c == 0x7f ? '?' : (char)c;
    }
    shown[length] = '\0';
    outText(shown);
    if (name[length] != '\0')
        outText("...");
}

const char keyOption[] = "--key";

// Starts the server words[0] with the words after it; with a key, the key
// comes first unless those words begin with it already.
ServerEnd startNamedServer(const char* key, char* const* words, int count)
{
    char argumentText[ARGUMENT_TEXT_CAPACITY];
    const ServerEnd notStarted = {LAUNCH_NOT_STARTED, SERVER_NOT_INTERRUPTED};
    char* const* further = words + 1;
    int furtherCount = count - 1;
    argumentText[0] = '\0';
    if (key) {
        if (!textAppend(argumentText, sizeof argumentText, " ")
            || !appendQuotedArgument(argumentText, sizeof argumentText, key, platformLeadByte))
            return notStarted;
        if (furtherCount > 0 && textEqual(further[0], key)) {
            further++;
            furtherCount--;
        }
    }
    int used = textLength(argumentText);
    if (!composeArgumentText(argumentText + used, (int)sizeof argumentText - used, further, furtherCount))
        return notStarted;
    return startServer(words[0], argumentText);
}

} // namespace

int main(int argc, char** argv)
{
    if (!beginProgram(argc, argv, START_STARTS_SERVERS | START_TERMINAL_CLIENT | START_LEAVES_ARGUMENT_ZERO))
        return finishProgram();
    const char* key = nullptr;
    char* const* words = argv + 1;
    int count = argc - 1;
    if (count > 0 && textEqual(words[0], keyOption)) {
        if (count < 2 || !checkAccessKey(words[1]))
            return finishProgram();
        key = words[1];
        words += 2;
        count -= 2;
    }
    if (count < 1)
        return finishProgram();

    ServerEnd end = startNamedServer(key, words, count);
    if (end.launch == LAUNCH_NOT_STARTED) {
        outText("go: cannot start server ");
        outShownName(words[0]);
        outText("\n");
    }
    if (end.interruption == SERVER_ENDED_BY_INTERRUPT)
        endAsInterrupted();
    return finishProgram();
}
