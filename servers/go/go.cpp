// SPDX-License-Identifier: MIT
// go: the gateway filter. A browser with its filter on hands it the whole
// request line as words; go starts the server that argument 1 names and
// passes every further word on to it unchanged.
//
// go checks no access key of its own: the server it starts does. It
// neither reads nor writes the reply file, so whatever that server leaves
// there reaches the browser. With no argument 1 there is no server to
// start, and go ends without a word, as the browser does for an empty line.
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

} // namespace

int main(int argc, char** argv)
{
    if (!beginProgram(argc, argv, START_STARTS_SERVERS) || argc < 2)
        return finishProgram();

    char argumentText[ARGUMENT_TEXT_CAPACITY];
    int result = LAUNCH_NOT_STARTED;
    if (composeArgumentText(argumentText, sizeof argumentText, argv + 2, argc - 2))
        result = startServer(argv[1], argumentText);
    if (result == LAUNCH_NOT_STARTED) {
        outText("go: cannot start server ");
        outShownName(argv[1]);
        outText("\n");
    }
    return finishProgram();
}
