// SPDX-License-Identifier: MIT
// The private reply file on Windows: "morvalo\reply-LETTERS" in the
// user's temporary folder, which is the user's own, with letters drawn
// from the system's random source. A link or anything but a folder in the
// folder's place is not used. The browser keeps the file open for its
// whole run without letting anyone delete it (Windows locks no folder),
// so a starting browser that cannot delete a file knows its browser is
// alive, and removes the files of browsers that are gone. A console's
// Ctrl-C, Ctrl-Break or closing that ends the browser removes the file
// first.
#include "private_reply.h"

#include "capacities.h"
#include "netlib.h"
#include "os.h"
#include "reply.h"
#include "startup.h"
#include "text.h"

#include <windows.h>

namespace {

const char folderName[] = "morvalo";
const char fileHead[] = "reply-";
enum { NAME_LETTERS = 12, NAME_ATTEMPTS = 8 };

char ownPath[FILE_PATH_CAPACITY];
// The file, held open for the run.
int held = -1;
// Set once the file exists; the console's handler runs on a thread of
// its own and reads it.
volatile LONG fileMade;
// Whether the file was tried for: it is tried once.
int tried;

// A live browser holds its file open, and the system refuses to delete
// it: the file of one that is gone goes.
void removeIfGone(const char* name, void* context)
{
    int head = textLength(fileHead);
    for (int i = 0; i < head; i++)
        if (name[i] != fileHead[i])
            return;
    removeNameIn(*(const FolderHandle*)context, name);
}

// Makes the file under a fresh name in folder and holds it open; 1 when
// it did (ownPath then names it).
int makeHeldFile(const char* folder)
{
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        char letters[NAME_LETTERS + 1];
        if (!drawUnguessableName(letters, NAME_LETTERS) || !textCopy(ownPath, sizeof ownPath, folder)
            || !textAppend(ownPath, sizeof ownPath, "\\") || !textAppend(ownPath, sizeof ownPath, fileHead)
            || !textAppend(ownPath, sizeof ownPath, letters))
            return 0;
        held = createFileIn(NAMES_ARE_PATHS, ownPath, 0600);
        if (held >= 0)
            return 1;
        if (fileFailure() != FAILED_NAME_TAKEN)
            return 0;
    }
    return 0;
}

// Lets go of the file and deletes it.
void removeHeldFile()
{
    closeOpened(held);
    held = -1;
    removeNameIn(NAMES_ARE_PATHS, ownPath);
}

} // namespace

int openPrivateReply()
{
    if (tried)
        return fileMade != 0;
    tried = 1;
    char folder[FILE_PATH_CAPACITY];
    FileFacts facts;
    int made = userTemporaryFolder(folder, sizeof folder) > 0 && textAppend(folder, sizeof folder, folderName);
    if (made) {
        makeFolderIn(NAMES_ARE_PATHS, folder, 0700);
        made = factsOfName(NAMES_ARE_PATHS, folder, 0, &facts) && facts.kind == KIND_FOLDER;
    }
    if (made) {
        FolderHandle place = openFolder(folder);
        if (place != FOLDER_NOT_HELD) {
            listFolder(place, removeIfGone, &place);
            closeFolder(place);
        }
        made = makeHeldFile(folder);
    }
    if (made && !setVariable(privateReplyVariable, ownPath, nullptr, 0)) {
        removeHeldFile();
        made = 0;
    }
    if (!made) {
        removeVariable(privateReplyVariable);
        return 0;
    }
    InterlockedExchange(&fileMade, 1);
    runAtEnd(removePrivateReply);
    return 1;
}

int takePrivateReply()
{
    // The user's temporary folder is the user's own: the file is taken by
    // its name, by the very rules of the network's reply file, when it
    // holds anything.
    FileFacts facts;
    return fileMade && factsOfName(NAMES_ARE_PATHS, ownPath, 0, &facts) && facts.kind == KIND_REGULAR
        && facts.size > 0 && takeReplyFrom(ownPath);
}

void removePrivateReply()
{
    if (InterlockedExchange(&fileMade, 0))
        removeHeldFile();
}
