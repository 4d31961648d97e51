// SPDX-License-Identifier: MIT
// The words after a command of morvalo-netsetup, as Unix tools take them:
// options, each a word of its own, anywhere before "--", which ends them;
// every other word is a folder, a name or a program, in its order. A name
// that begins with "-" is therefore taken only after "--".
#include "netsetup.h"

#include "text.h"

namespace {

const char groupOption[] = "--group";
const char groupOptionJoined[] = "--group=";

// Whether word is the option --group with its value joined to it.
int isJoinedGroup(const char* word)
{
    for (int i = 0; groupOptionJoined[i] != '\0'; i++)
        if (word[i] != groupOptionJoined[i])
            return 0;
    return 1;
}

// Takes the option at argv[*at] (moving *at past a value it takes); a
// status, or HELP_SHOWN.
int takeOption(const Command& command, int argc, char** argv, int* at, CommandLine* asked)
{
    const char* option = argv[*at];
    int takesKey = (command.options & TAKES_KEY_OPTIONS) != 0;
    int takesGroup = (command.options & TAKES_GROUP) != 0;
    if (textEqual(option, "--help") || textEqual(option, "-h")) {
        showUsage();
        return HELP_SHOWN;
    }
    if (takesKey && (textEqual(option, "--new-key") || textEqual(option, "--keep-key"))) {
        KeyMode mode = textEqual(option, "--new-key") ? KEY_NEW : KEY_KEEP;
        // A key cannot be both replaced and kept.
        if (asked->keyMode != KEY_REFUSE && asked->keyMode != mode)
            return misuseBothKeyModes();
        asked->keyMode = mode;
    } else if (takesKey && textEqual(option, "--show-key"))
        asked->showKey = 1;
    else if (takesGroup && textEqual(option, groupOption)) {
        if (++*at == argc)
            return misuseGroupMissing();
        asked->group = argv[*at];
    } else if (takesGroup && isJoinedGroup(option))
        asked->group = option + textLength(groupOptionJoined);
    else if (takesGroup && textEqual(option, "--no-group"))
        asked->noGroup = 1;
    else if ((command.options & TAKES_REPLACE) && textEqual(option, "--replace"))
        asked->replace = 1;
    else
        return misuseUnknownOption(command.name, option);
    return STATUS_DONE;
}

} // namespace

int readCommandLine(const Command& command, int argc, char** argv, CommandLine* asked)
{
    asked->command = command.name;
    int optionsEnded = 0;
    int extra = 0;
    for (int at = 0; at < argc; at++) {
        const char* word = argv[at];
        if (!optionsEnded && textEqual(word, "--")) {
            optionsEnded = 1;
            continue;
        }
        // "-" alone names a file, as it does for other tools.
        if (!optionsEnded && word[0] == '-' && word[1] != '\0') {
            int status = takeOption(command, argc, argv, &at, asked);
            if (status != STATUS_DONE)
                return status;
            continue;
        }
        if (asked->operandCount < OPERANDS_MAX)
            asked->operands[asked->operandCount++] = word;
        else
            extra++;
    }
    if (asked->group && asked->noGroup)
        return misuseGroupAndNoGroup();
    if (extra > 0 || asked->operandCount != command.operandCount)
        return misuseOperands(command.name, command.operandNames);
    return STATUS_DONE;
}
