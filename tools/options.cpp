// SPDX-License-Identifier: MIT
// The words after a command of morvalo-netsetup: its options first, each
// a word of its own ("--" ends them, so that a folder may begin with
// "-"), then the folders and names it works on.
#include "netsetup.h"

#include "text.h"

int readCreateOptions(int argc, char** argv, CreateOptions* asked)
{
    int at = 0;
    int newKeyAsked = 0;
    int keptKeyAsked = 0;
    for (; at < argc && argv[at][0] == '-'; at++) {
        if (textEqual(argv[at], "--new-key")) {
            newKeyAsked = 1;
            asked->keyMode = KEY_NEW;
        } else if (textEqual(argv[at], "--keep-key")) {
            keptKeyAsked = 1;
            asked->keyMode = KEY_KEEP;
        } else if (textEqual(argv[at], "--show-key"))
            asked->showKey = 1;
        else if (textEqual(argv[at], "--group")) {
            if (++at == argc)
                return misuseGroupMissing();
            asked->group = argv[at];
        } else if (textEqual(argv[at], "--")) {
            at++;
            break;
        } else
            return misuseUnknownOption("create", argv[at]);
    }
    // A key cannot be both replaced and kept.
    if (newKeyAsked && keptKeyAsked)
        return misuseBothKeyModes();
    if (argc - at != 2)
        return misuseCreateOperands();
    asked->net = argv[at];
    asked->work = argv[at + 1];
    if (asked->net[0] == '\0' || asked->work[0] == '\0')
        return misuseEmptyFolderName();
    return STATUS_DONE;
}

int readAddOptions(int argc, char** argv, AddOptions* asked)
{
    int at = 0;
    for (; at < argc && argv[at][0] == '-'; at++) {
        if (textEqual(argv[at], "--replace"))
            asked->replace = 1;
        else if (textEqual(argv[at], "--")) {
            at++;
            break;
        } else
            return misuseUnknownOption("add", argv[at]);
    }
    if (argc - at != 3)
        return misuseAddOperands();
    asked->net = argv[at];
    asked->name = argv[at + 1];
    asked->program = argv[at + 2];
    return STATUS_DONE;
}
