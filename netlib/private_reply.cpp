// SPDX-License-Identifier: MIT
// The private reply file, written once over the system layer (os.h).
//
// Where it lives: the user's folder in the first place the system names
// that takes it (privateReplyPlace: "morvalo" in $XDG_RUNTIME_DIR, else
// "morvalo-UID" in $TMPDIR, else in /tmp; on Windows "morvalo" in the
// user's temporary folder), a folder of the user's own with mode 0700; in
// it a folder of this browser's own with a name drawn from the system's
// random source; in that the file "reply", mode 0600. When the user's
// folder's usual name is taken by anything else (another user may make it
// first in a shared temporary folder), a folder of an unpredictable name
// beside it serves this browser instead, and the next place is tried when
// a place cannot be used at all.
//
// What a co-user cannot do: the names a server writes through are known
// only to the user's own processes, since no other user can list the
// folders they lie in; and after its checks the browser reaches its file
// only through the handles it holds, never by its name. After each
// server one look at the name tells whether the file a server reaches by
// it is still the browser's own (an age-based cleaner, or a co-user who
// renames folders of a shared temporary folder, may have taken it away);
// when not, the browser takes what its own folder holds, lays the channel
// out afresh, and tells its later servers the new name.
//
// Whether a browser is gone: each browser holds a lock on its own folder
// for its whole run, which ends with it however it ends; where the system
// locks no folder (Windows), it holds its file open, which the system then
// refuses to remove. A starting browser removes the folders whose lock it
// can take (whose file it can remove); nothing depends on process
// numbers, which browsers in other PID namespaces share.
#include "private_reply.h"

#include "capacities.h"
#include "netlib.h"
#include "os.h"
#include "reply.h"
#include "stdstreams.h"
#include "startup.h"
#include "text.h"
#include "textfile.h"

#include <signal.h>

namespace {

const char fileName[] = "reply";

enum {
    // A browser's folder is named by so many random letters.
    NAME_LETTERS = 12,
    // A drawn name that is taken is passed over for another; so many taken
    // in a row mean something is wrong with the place.
    NAME_ATTEMPTS = 8,
    // How deep the removal of what a server left in a browser's folder
    // goes: the file's own name and a little below it.
    REMOVAL_DEPTH = 3,
    // Room for "morvalo-", a user number and a dash with random letters.
    USER_FOLDER_NAME_CAPACITY = 64,
};

// The channel as the browser holds it: FOLDER_NOT_HELD, and -1 for the
// file, when not held.
struct Channel {
    // The folder the user's folder lies in, held only when the user's
    // folder is one of this browser's own (its usual name was taken), so
    // that the end can remove that too.
    FolderHandle spareParent;
    // The user's folder, this browser's folder in it (locked), the file.
    FolderHandle userFolder;
    FolderHandle ownFolder;
    int file;
    unsigned long long fileDevice;
    unsigned long long fileIdentity;
    char userFolderName[USER_FOLDER_NAME_CAPACITY];
    char ownFolderName[NAME_LETTERS + 1];
};

Channel channel = {FOLDER_NOT_HELD, FOLDER_NOT_HELD, FOLDER_NOT_HELD, -1, 0, 0, {0}, {0}};

// The file's path, and the environment's entry "MORVALO_REPLY_FILE=PATH":
// putenv puts this very text into the environment, so it stays here for
// the whole run.
char ownPath[FILE_PATH_CAPACITY];
char variableEntry[32 + FILE_PATH_CAPACITY]; // room for the name and "="

// Set while the channel is laid out; a signal handler reads it. The owner
// is this process: a child that has not yet replaced itself (vfork) runs
// the same handler and must leave the files alone.
volatile sig_atomic_t channelOpen;
long owner;
// Whether the channel was tried for (it is tried once, and laid out again
// only when it is lost), and whether the user was told that none could
// be had.
int tried;
int toldNone;

void letGoOf(FolderHandle* folder)
{
    closeFolder(*folder);
    *folder = FOLDER_NOT_HELD;
}

// Whether the open folder is this user's own with nothing but the owner's
// rights; one just made is given exactly those, whatever the file mask
// took away.
int isOwnPrivateFolder(FolderHandle folder, int justMade)
{
    FileFacts facts;
    if (!factsOfFolder(folder, &facts) || facts.kind != KIND_FOLDER || facts.owner != currentUser())
        return 0;
    if (facts.mode == 0700 || facts.mode == NO_MODE)
        return 1;
    return justMade && setFolderMode(folder, 0700);
}

// The folder name in parent as a private folder of this user's, made when
// missing; FOLDER_NOT_HELD when the name holds anything else.
FolderHandle openOwnFolder(FolderHandle parent, const char* name)
{
    int made = makeFolderIn(parent, name, 0700);
    if (!made && fileFailure() != FAILED_NAME_TAKEN)
        return FOLDER_NOT_HELD;
    FolderHandle folder = openFolderIn(parent, name, 0);
    if (folder != FOLDER_NOT_HELD && !isOwnPrivateFolder(folder, made))
        letGoOf(&folder);
    return folder;
}

// Whether name is one that drawLetters could have drawn.
int isDrawnName(const char* name)
{
    int length = 0;
    for (; name[length] != '\0'; length++)
        if (!isUnguessableLetter(name[length]))
            return 0;
    return length == NAME_LETTERS;
}

// --- Removing what is left -------------------------------------------------

struct Removal {
    FolderHandle folder;
    int depth;
};

void removeFolderContents(FolderHandle folder, int depth);

// Removes one name in a folder: a file, a link, or a folder and what it
// holds, down to the depth left.
void removeEntry(const char* name, void* context)
{
    const Removal* removal = (const Removal*)context;
    if (textEqual(name, ".") || textEqual(name, ".."))
        return;
    if (removeNameIn(removal->folder, name) || removal->depth <= 0)
        return;
    FolderHandle inner = openFolderIn(removal->folder, name, 0);
    if (inner == FOLDER_NOT_HELD)
        return;
    removeFolderContents(inner, removal->depth - 1);
    closeFolder(inner);
    removeFolderIn(removal->folder, name);
}

void removeFolderContents(FolderHandle folder, int depth)
{
    Removal removal = {folder, depth};
    listFolder(folder, removeEntry, &removal);
}

// Whether the browser whose folder is held is gone: its lock can be
// taken or, where the system locks no folder but removes no file held
// open (Windows), its file, which a live browser holds open, can be
// removed (or was never made). A folder on a POSIX file system that locks
// nothing counts as a live browser's.
int browserIsGone(FolderHandle folder)
{
    int lock = lockFolder(folder);
    if (lock != LOCK_UNSUPPORTED || heldFilesCanBeRemoved)
        return lock == LOCK_TAKEN;
    FileFacts facts;
    return removeNameIn(folder, fileName) || (factsOfName(folder, fileName, 0, &facts) && facts.kind == KIND_MISSING);
}

// A gone browser's folder (one killed outright could not remove it) is
// removed; a live browser's is left. It is let go of before its name is
// removed: a system may remove no folder that is held.
void removeIfGone(const char* name, void* context)
{
    FolderHandle userFolder = *(const FolderHandle*)context;
    if (!isDrawnName(name) || textEqual(name, channel.ownFolderName))
        return;
    FolderHandle folder = openFolderIn(userFolder, name, 0);
    if (folder == FOLDER_NOT_HELD)
        return;
    int gone = browserIsGone(folder);
    if (gone)
        removeFolderContents(folder, REMOVAL_DEPTH);
    closeFolder(folder);
    if (gone)
        removeFolderIn(userFolder, name);
}

// --- Laying the channel out ------------------------------------------------

// This browser's folder in the user's folder, locked for the browser's
// run, and the reply file in it. 1 when made; channel holds them.
int makeOwnFolderAndFile(FolderHandle userFolder)
{
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        char name[NAME_LETTERS + 1];
        if (!drawUnguessableName(name, NAME_LETTERS))
            return 0;
        if (!makeFolderIn(userFolder, name, 0700)) {
            if (fileFailure() == FAILED_NAME_TAKEN)
                continue;
            return 0;
        }
        FolderHandle folder = openFolderIn(userFolder, name, 0);
        // A starting browser may have taken the lock of the folder just
        // made, before this one did, and be removing it: another name.
        FileFacts atName, held;
        if (folder == FOLDER_NOT_HELD || !isOwnPrivateFolder(folder, 1) || lockFolder(folder) == LOCK_BUSY
            || !factsOfName(userFolder, name, 0, &atName) || !factsOfFolder(folder, &held)
            || atName.kind == KIND_MISSING || atName.identity != held.identity || atName.device != held.device) {
            letGoOf(&folder);
            continue;
        }
        textCopy(channel.ownFolderName, sizeof channel.ownFolderName, name);
        channel.ownFolder = folder;
        int file = createFileIn(folder, fileName, 0600);
        FileFacts facts;
        if (file < 0 || !setFileMode(file, 0600) || !factsOfFile(file, &facts)) {
            if (file >= 0)
                closeOpened(file);
            return 0; // the caller removes what was made
        }
        channel.fileDevice = facts.device;
        channel.fileIdentity = facts.identity;
        channel.file = file;
        return 1;
    }
    return 0;
}

// The user's folder in base: its usual name, else a folder of this
// browser's own beside it. 1 when one is held; channel holds it and, for
// one of the browser's own, its parent.
int openUserFolder(const char* base, const char* usualName)
{
    FolderHandle parent = openFolder(base);
    if (parent == FOLDER_NOT_HELD)
        return 0;
    channel.userFolder = openOwnFolder(parent, usualName);
    if (channel.userFolder != FOLDER_NOT_HELD) {
        closeFolder(parent);
        return textCopy(channel.userFolderName, sizeof channel.userFolderName, usualName);
    }
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        char letters[NAME_LETTERS + 1];
        char name[USER_FOLDER_NAME_CAPACITY];
        if (!drawUnguessableName(letters, NAME_LETTERS) || !textCopy(name, sizeof name, usualName)
            || !textAppend(name, sizeof name, "-") || !textAppend(name, sizeof name, letters))
            break;
        if (!makeFolderIn(parent, name, 0700)) {
            if (fileFailure() == FAILED_NAME_TAKEN)
                continue;
            break;
        }
        channel.userFolder = openFolderIn(parent, name, 0);
        if (channel.userFolder != FOLDER_NOT_HELD && isOwnPrivateFolder(channel.userFolder, 1)) {
            channel.spareParent = parent;
            return textCopy(channel.userFolderName, sizeof channel.userFolderName, name);
        }
        letGoOf(&channel.userFolder);
        removeFolderIn(parent, name);
    }
    closeFolder(parent);
    return 0;
}

// Removes the channel's file and folders through the handles held
// (nothing by name, so nothing that took a name since is touched); safe in
// a signal handler. A system that removes nothing held open (Windows) has
// each let go of first. A folder that a server left something in stays,
// until a later browser finds its browser gone.
void removeChannelFiles()
{
    if (!heldFilesCanBeRemoved && channel.file >= 0) {
        closeOpened(channel.file);
        channel.file = -1;
    }
    if (channel.ownFolder != FOLDER_NOT_HELD)
        removeNameIn(channel.ownFolder, fileName);
    if (!heldFilesCanBeRemoved)
        letGoOf(&channel.ownFolder);
    if (channel.userFolder != FOLDER_NOT_HELD && channel.ownFolderName[0] != '\0')
        removeFolderIn(channel.userFolder, channel.ownFolderName);
    if (!heldFilesCanBeRemoved)
        letGoOf(&channel.userFolder);
    if (channel.spareParent != FOLDER_NOT_HELD)
        removeFolderIn(channel.spareParent, channel.userFolderName);
}

// Forgets the channel's handles and names.
void letGoOfChannel()
{
    if (channel.file >= 0)
        closeOpened(channel.file);
    channel.file = -1;
    letGoOf(&channel.ownFolder);
    letGoOf(&channel.userFolder);
    letGoOf(&channel.spareParent);
    channel.ownFolderName[0] = '\0';
    channel.userFolderName[0] = '\0';
}

// The file's whole path through the place's names.
int composeOwnPath(const char* base)
{
    return textCopy(ownPath, sizeof ownPath, base) && textAppend(ownPath, sizeof ownPath, pathSeparator)
        && textAppend(ownPath, sizeof ownPath, channel.userFolderName)
        && textAppend(ownPath, sizeof ownPath, pathSeparator)
        && textAppend(ownPath, sizeof ownPath, channel.ownFolderName)
        && textAppend(ownPath, sizeof ownPath, pathSeparator) && textAppend(ownPath, sizeof ownPath, fileName);
}

// Lays the channel out in the first place that takes it. 1 when it did.
int layOutChannel()
{
    for (int which = 0;; which++) {
        char base[FILE_PATH_CAPACITY];
        char usualName[USER_FOLDER_NAME_CAPACITY];
        int place = privateReplyPlace(which, base, sizeof base, usualName, sizeof usualName);
        if (place == PLACES_ENDED)
            break;
        if (place != PLACE_NAMED || !openUserFolder(base, usualName))
            continue;
        FolderHandle userFolder = channel.userFolder;
        listFolder(userFolder, removeIfGone, &userFolder);
        if (makeOwnFolderAndFile(userFolder) && composeOwnPath(base))
            return 1;
        removeChannelFiles();
        letGoOfChannel();
    }
    return 0;
}

// Names the file to the servers to come: every entry of the variable goes
// first (one inherited from another browser names that browser's file,
// and a second entry would survive a replacement of the first).
int nameChannel(int laidOut)
{
    removeVariable(privateReplyVariable);
    return laidOut && setVariable(privateReplyVariable, ownPath, variableEntry, sizeof variableEntry);
}

// Lays the channel out and names it; where no place takes it, a person at
// a terminal is told once that replies come through Return.txt alone.
int openChannel()
{
    if (nameChannel(layOutChannel())) {
        channelOpen = 1;
        return 1;
    }
    removeChannelFiles();
    letGoOfChannel();
    if (!toldNone && standardStreamsAreTerminal()) {
        static const char head[] = "morvalo: no private reply file can be made (";
        static const char tail[] = "): replies come through the network's Return.txt alone\n";
        writeAllBytes(2, head, sizeof head - 1);
        writeAllBytes(2, privateReplyPlacesTold, textLength(privateReplyPlacesTold));
        writeAllBytes(2, tail, sizeof tail - 1);
    }
    toldNone = 1;
    return 0;
}

// Takes the first line of the open reply file, from its start, and
// empties it.
int takeHeldLine(int file)
{
    if (!rewindFile(file))
        return 0;
    int taken = readFirstLineOf(file, replyText, LINE_MAX_CHARS) > 0 && emptyFile(file);
    if (!taken)
        replyText[0] = '\0';
    return taken;
}

// The name no longer reaches the browser's own file: what its own folder
// holds under the file's name is this user's own (nobody else can write
// there) and is taken when it is a regular file; then the channel is laid
// out afresh.
int takeAndRenew()
{
    replyText[0] = '\0';
    int taken = 0;
    int file = openNameIn(channel.ownFolder, fileName, FILE_READ_WRITE);
    if (file >= 0) {
        taken = isSoleRegularFile(file) && takeHeldLine(file);
        closeOpened(file);
    }
    channelOpen = 0;
    removeFolderContents(channel.ownFolder, REMOVAL_DEPTH);
    removeChannelFiles();
    letGoOfChannel();
    openChannel();
    return taken;
}

} // namespace

int openPrivateReply()
{
    if (tried)
        return channelOpen;
    tried = 1;
    owner = currentProcess();
    runAtEnd(removePrivateReply);
    return openChannel();
}

int takePrivateReply()
{
    if (!channelOpen)
        return 0;
    FileFacts atName;
    if (factsOfName(NAMES_ARE_PATHS, ownPath, 0, &atName) && atName.kind == KIND_REGULAR && atName.links == 1
        && atName.identity == channel.fileIdentity && atName.device == channel.fileDevice) {
        replyText[0] = '\0';
        return atName.size > 0 && takeHeldLine(channel.file);
    }
    return takeAndRenew();
}

void removePrivateReply()
{
    // Whatever of the channel is held goes, also while it is being laid
    // out: an ending signal may come at any point of that. Removed before
    // it is marked so: a signal that comes in between removes it once
    // more, which does no harm.
    if (currentProcess() != owner)
        return;
    removeChannelFiles();
    channelOpen = 0;
}

int takeOwnReply()
{
    return takePrivateReply() || takeReply();
}

void removeReplyVariable()
{
    removeVariable(privateReplyVariable);
}
