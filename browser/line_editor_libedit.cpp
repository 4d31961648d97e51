// SPDX-License-Identifier: MIT
// The line editor at a POSIX terminal, through libedit: cursor movement,
// the session's lines on Up and Down (kept in memory only: lines carry
// access keys, and none is ever written to disk), Ctrl-R to search them,
// and Tab to complete a command or a server name.
//
// The shared-input rule holds here too. The editor reads the terminal one
// byte at a time and nothing past the Enter of the line it returns, so a
// line typed ahead stays in the terminal for the server that runs next;
// and the terminal is handed back in the browser's own mode (echo and line
// mode on) before a server can start. That mode is also put back before
// each line is read, so a server that left the terminal raw or silent does
// not leave the editor broken, and so is blocking input, which a server
// may have left non-blocking.
//
// The terminal's signals are met as a shell meets them. Ctrl-Z gives the
// terminal back in the browser's own mode and stops the browser; when the
// shell continues it (fg), the editor takes the terminal again and shows
// the prompt and the line anew. A window resized while a line is edited
// gets the line drawn again from its start at the new width. SIGTERM and
// SIGHUP give the terminal its mode back before they end the browser.
//
// What is shown is what runs: a line holds as many bytes as the browser
// keeps of it, and a character past that is refused with a bell.
//
// Every byte typed is kept, as it is through a pipe. In a multibyte locale
// (UTF-8) the bytes of a character are read as that character, and a byte
// that is part of none is kept all the same, as a character of its own
// (the editor shows its code); elsewhere, the C locale included, each byte
// is read as one character of its own.
#include "line_editor.h"

#include "browser.h"
#include "console.h"
#include "netlib.h"
#include "startup.h"
#include "stdstreams.h"
#include "terminal_signals.h"
#include "text.h"

#include <dirent.h>
#include <errno.h>
#include <histedit.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

namespace {

EditLine* editor;
HistoryW* sessionLines;
struct termios browserMode;
// Whether each byte is one character (see above).
int bytesAsCharacters;
// What libedit shows as the prompt: the part of the browser's prompt after
// its last line feed (the part before it is written as plain text).
char shownPrompt[SHORT_LINE_CAPACITY];
// The bytes the line being edited may hold.
int lineByteMax;

char* promptText(EditLine*)
{
    return shownPrompt;
}

// Puts the terminal in the browser's own mode, without dropping anything
// typed ahead.
void restoreBrowserMode()
{
    tcsetattr(0, TCSADRAIN, &browserMode);
}

// The same as the browser ends by a signal: at once, as the terminal may
// be gone or its output held.
void giveTerminalBack()
{
    tcsetattr(0, TCSANOW, &browserMode);
}

// A byte that is part of no character of the locale stands in the line as
// one of these code points, which no character decodes to (unpaired
// surrogates), and is written back as that byte.
const wchar_t strayByteBase = 0xDC00;

int isStrayByte(wchar_t character)
{
    return character >= strayByteBase + 0x80 && character <= strayByteBase + 0xff;
}

// The bytes of one character of the edited line (at most MB_LEN_MAX);
// their count, 0 when it has none in this locale.
int characterBytes(char* bytes, wchar_t character)
{
    if (bytesAsCharacters || isStrayByte(character)) {
        bytes[0] = (char)(bytesAsCharacters ? character : character - strayByteBase);
        return 1;
    }
    mbstate_t state;
    memset(&state, 0, sizeof state);
    long converted = (long)wcrtomb(bytes, character, &state);
    return converted > 0 ? (int)converted : 0;
}

int lineBytes(const LineInfoW* typed)
{
    int total = 0;
    for (const wchar_t* c = typed->buffer; c < typed->lastchar; c++) {
        char bytes[MB_LEN_MAX];
        total += characterBytes(bytes, *c);
    }
    return total;
}

int roomFor(int moreBytes)
{
    return lineBytes(el_wline(editor)) + moreBytes <= lineByteMax;
}

void ringBell()
{
    outText("\a");
    outFlush();
}

// Where the editor shows things, laid out as libedit lays out the prompt
// and the line at a number of columns: each character as it shows it (a
// control character as ^X, one the locale cannot show as its code, a tab
// as blanks up to the next multiple of 8), on a new row whenever a row is
// full.
struct Layout {
    int columns;
    int row;
    int column;
};

void placeGlyph(Layout& at, int width)
{
    while (at.column + width > at.columns)
        placeGlyph(at, 1); // a wide glyph that does not fit goes to the next row
    at.column += width;
    if (at.column >= at.columns) {
        at.column = 0;
        at.row++;
    }
}

void placeCharacter(Layout& at, wchar_t character)
{
    if (character == L'\t') {
        do
            placeGlyph(at, 1);
        while (at.column % 8 != 0);
    } else if (character < 0x100 && iswcntrl((wint_t)character)) {
        placeGlyph(at, 1);
        placeGlyph(at, 1);
    } else if (iswprint((wint_t)character)) {
        int width = wcwidth(character);
        placeGlyph(at, width < 0 ? 0 : width);
    } else {
        for (int glyph = character > 0xffff ? 8 : 7; glyph > 0; glyph--)
            placeGlyph(at, 1);
    }
}

int editorColumns()
{
    int columns = 0;
    el_get(editor, EL_GETTC, "co", &columns);
    return columns > 1 ? columns : 80;
}

// The row, counted from the prompt's, on which the editor shows the
// character at upTo of the typed line, at that many columns.
int rowOf(const LineInfoW* typed, const wchar_t* upTo, int columns)
{
    Layout at = {columns, 0, 0};
    for (int i = 0; shownPrompt[i] != '\0'; i++)
        placeGlyph(at, 1);
    for (const wchar_t* c = typed->buffer; c < upTo; c++)
        placeCharacter(at, *c);
    return at.row;
}

// A string of the terminal's description (termcap name), or null.
const char* terminalString(const char* name)
{
    char* value = nullptr;
    if (el_get(editor, EL_GETTC, name, &value) != 0 || !value || !value[0])
        return nullptr;
    return value;
}

// Draws the prompt and the line again from their start, rowsUp rows above
// the cursor, where what is below is cleared first; the editor then lays
// them out at the terminal's present width. A terminal that cannot move
// up gets them on the next row instead.
void redrawFromLineStart(int rowsUp)
{
    const char* up = terminalString("up");
    const char* clear = terminalString("cd");
    outText("\r");
    if (up && clear) {
        for (int i = 0; i < rowsUp; i++)
            outText(up);
        outText(clear);
    } else {
        outText("\n");
    }
    outFlush();
    el_resize(editor);
    el_set(editor, EL_REFRESH);
}

// A line grown past its room by a key that inserts more than one
// character (a yank, a repeat count): the characters before the cursor
// that do not fit are taken out again, with a bell.
void keepLineWithinRoom()
{
    const LineInfoW* typed = el_wline(editor);
    if (lineBytes(typed) <= lineByteMax)
        return;
    int rowsUp = rowOf(typed, typed->cursor, editorColumns());
    while (lineBytes(el_wline(editor)) > lineByteMax && el_wline(editor)->cursor > el_wline(editor)->buffer)
        el_wdeletestr(editor, 1);
    redrawFromLineStart(rowsUp);
    ringBell();
}

// The editor's signals, caught while a line is edited and blocked but for
// the wait for a key, so that none comes between a look at them and the
// wait: Ctrl-Z (SIGTSTP), a continue after a stop (SIGCONT) and a resized
// window (SIGWINCH). One inherited as ignored stays ignored.
enum { EDITOR_SIGNAL_COUNT = 3 };
const int editorSignals[EDITOR_SIGNAL_COUNT] = {SIGTSTP, SIGCONT, SIGWINCH};
volatile sig_atomic_t editorSignalCaught[EDITOR_SIGNAL_COUNT];
struct sigaction signalsBeforeEditing[EDITOR_SIGNAL_COUNT];
sigset_t maskBeforeEditing;
enum { STOP_ASKED, CONTINUED, RESIZED };

void noteEditorSignal(int caught)
{
    for (int i = 0; i < EDITOR_SIGNAL_COUNT; i++)
        if (editorSignals[i] == caught)
            editorSignalCaught[i] = 1;
}

void catchEditorSignals()
{
    struct sigaction catcher;
    catcher.sa_handler = noteEditorSignal;
    catcher.sa_flags = 0;
    sigemptyset(&catcher.sa_mask);
    for (int i = 0; i < EDITOR_SIGNAL_COUNT; i++)
        sigaddset(&catcher.sa_mask, editorSignals[i]);
    // The terminal's interrupt and quit are held back too while the editor
    // works between waits: one that came then would only be noted, and the
    // next wait would not end for it. The wait for a key lets each through
    // (ppoll, with the mask from before), so it ends that wait.
    sigset_t heldBack = catcher.sa_mask;
    sigaddset(&heldBack, SIGINT);
    sigaddset(&heldBack, SIGQUIT);
    sigprocmask(SIG_BLOCK, &heldBack, &maskBeforeEditing);
    for (int i = 0; i < EDITOR_SIGNAL_COUNT; i++) {
        editorSignalCaught[i] = 0;
        sigaction(editorSignals[i], nullptr, &signalsBeforeEditing[i]);
        if (signalsBeforeEditing[i].sa_handler != SIG_IGN)
            sigaction(editorSignals[i], &catcher, nullptr);
    }
}

void releaseEditorSignals()
{
    for (int i = 0; i < EDITOR_SIGNAL_COUNT; i++)
        sigaction(editorSignals[i], &signalsBeforeEditing[i], nullptr);
    sigprocmask(SIG_SETMASK, &maskBeforeEditing, nullptr);
}

// Ctrl-Z: below the edited line, in the browser's own mode, the browser
// stops as the terminal asked; the shell writes from there. It goes on
// here once continued, or at once where nobody could continue it (a
// process group without its shell: the system refuses the stop).
void stopForShell()
{
    const LineInfoW* typed = el_wline(editor);
    int columns = editorColumns();
    int rowsBelow = rowOf(typed, typed->lastchar, columns) - rowOf(typed, typed->cursor, columns);
    el_set(editor, EL_PREP_TERM, 0);
    restoreBrowserMode();
    for (int i = 0; i < rowsBelow; i++)
        outText("\n");
    outFlush();
    struct sigaction stop;
    struct sigaction caught;
    stop.sa_handler = SIG_DFL;
    stop.sa_flags = 0;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &caught);
    sigset_t editing;
    sigprocmask(SIG_SETMASK, &maskBeforeEditing, &editing);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &editing, nullptr);
    sigaction(SIGTSTP, &caught, nullptr);
    editorSignalCaught[CONTINUED] = 1;
}

// Continued after a stop: the shell has had the terminal in its own mode,
// and the cursor on a row of its own. The editor takes the terminal again,
// at the window's size now, and shows the prompt and the line on that row.
void takeTerminalAgain()
{
    el_set(editor, EL_PREP_TERM, 0);
    el_set(editor, EL_PREP_TERM, 1);
    el_resize(editor);
    outText("\r");
    outFlush();
    el_set(editor, EL_REFRESH);
}

void redrawAtNewSize()
{
    const LineInfoW* typed = el_wline(editor);
    redrawFromLineStart(rowOf(typed, typed->cursor, editorColumns()));
}

// Acts on the editor's signals that came; 1 when there were any.
int actOnEditorSignals()
{
    int acted = 0;
    if (editorSignalCaught[STOP_ASKED]) {
        editorSignalCaught[STOP_ASKED] = 0;
        stopForShell();
        acted = 1;
    }
    if (editorSignalCaught[CONTINUED]) {
        editorSignalCaught[CONTINUED] = 0;
        editorSignalCaught[RESIZED] = 0;
        takeTerminalAgain();
        acted = 1;
    }
    if (editorSignalCaught[RESIZED]) {
        editorSignalCaught[RESIZED] = 0;
        redrawAtNewSize();
        acted = 1;
    }
    return acted;
}

// Bytes read for a character that turned out to be none, after its first:
// they are read again.
unsigned char heldBytes[MB_LEN_MAX];
int heldCount;

void holdBytes(const unsigned char* bytes, int count)
{
    for (int i = heldCount - 1; i >= 0; i--)
        heldBytes[i + count] = heldBytes[i];
    for (int i = 0; i < count; i++)
        heldBytes[i] = bytes[i];
    heldCount += count;
}

// One byte typed: 1, 0 at the end of input, -1 when the wait was
// interrupted otherwise (Ctrl-C at the prompt: the line is dropped) or the
// terminal cannot be read.
int readTypedByte(unsigned char* byte)
{
    if (heldCount > 0) {
        *byte = heldBytes[0];
        heldCount--;
        for (int i = 0; i < heldCount; i++)
            heldBytes[i] = heldBytes[i + 1];
        return 1;
    }
    for (;;) {
        if (actOnEditorSignals())
            continue;
        struct pollfd input;
        input.fd = 0;
        input.events = POLLIN;
        input.revents = 0;
        if (ppoll(&input, 1, nullptr, &maskBeforeEditing) < 0) {
            if (errno == EINTR && actOnEditorSignals())
                continue;
            return -1;
        }
        long got = (long)read(0, byte, 1);
        if (got >= 0)
            return (int)got;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && restoreBlockingInput())
            continue;
        return -1;
    }
}

// One character typed, as readTypedByte tells.
int readTypedCharacter(wchar_t* character)
{
    unsigned char bytes[MB_LEN_MAX];
    int got = readTypedByte(&bytes[0]);
    if (got != 1)
        return got;
    if (bytesAsCharacters || bytes[0] < 0x80) {
        *character = (wchar_t)bytes[0];
        return 1;
    }
    for (int count = 1;;) {
        mbstate_t state;
        memset(&state, 0, sizeof state);
        wchar_t decoded;
        size_t used = mbrtowc(&decoded, (const char*)bytes, (size_t)count, &state);
        if (used == (size_t)-2 && count < MB_LEN_MAX) {
            got = readTypedByte(&bytes[count]);
            if (got < 0)
                return -1; // dropped with the line
            if (got == 1) {
                count++;
                continue;
            }
        } else if (used != (size_t)-1 && used != (size_t)-2) {
            *character = decoded;
            return 1;
        }
        // No character: the first byte stands for itself, the rest is
        // read again.
        holdBytes(bytes + 1, count - 1);
        *character = strayByteBase + bytes[0];
        return 1;
    }
}

// Which of the keys read are inserted as text. libedit reads through here
// the rest of a key sequence (Esc and what follows it, Ctrl-X and its next
// key), the key after Ctrl-V (inserted as it is) and the keys of an
// incremental search (Ctrl-R, which ends at a key that is no text).
enum { KEYS_PLAIN, KEYS_AFTER_ESCAPE, KEYS_IN_SEQUENCE, KEYS_LAST_OF_SEQUENCE, KEYS_QUOTED, KEYS_SEARCHING };
int keyState;

wchar_t control(char letter)
{
    return (wchar_t)(letter & 0x1f);
}

int isText(wchar_t key)
{
    return key >= 0x20 && key != 0x7f;
}

int keyInserts(wchar_t key)
{
    int state = keyState;
    keyState = KEYS_PLAIN;
    switch (state) {
    case KEYS_AFTER_ESCAPE: // Esc [ ... final, Esc O key, or a Meta key
        if (key == L'[')
            keyState = KEYS_IN_SEQUENCE;
        else if (key == L'O')
            keyState = KEYS_LAST_OF_SEQUENCE;
        return 0;
    case KEYS_IN_SEQUENCE:
        if (key < 0x40 || key > 0x7e)
            keyState = KEYS_IN_SEQUENCE;
        return 0;
    case KEYS_LAST_OF_SEQUENCE:
        return 0;
    case KEYS_QUOTED:
        return 1;
    case KEYS_SEARCHING:
        if (isText(key) || key == control('R') || key == control('H') || key == control('W') || key == 0x7f) {
            keyState = KEYS_SEARCHING;
            return 0;
        }
        if (key == 0x1b)
            return 0; // ends the search
        break;        // ends the search, and acts as a key of its own
    }
    if (key == 0x1b)
        keyState = KEYS_AFTER_ESCAPE;
    else if (key == control('X'))
        keyState = KEYS_LAST_OF_SEQUENCE;
    else if (key == control('V'))
        keyState = KEYS_QUOTED;
    else if (key == control('R'))
        keyState = KEYS_SEARCHING;
    else
        return isText(key);
    return 0;
}

// libedit's read of one character (see above).
int readCharacter(EditLine*, wchar_t* character)
{
    keepLineWithinRoom();
    for (;;) {
        int got = readTypedCharacter(character);
        if (got != 1)
            return got;
        char bytes[MB_LEN_MAX];
        if (!keyInserts(*character) || roomFor(characterBytes(bytes, *character)))
            return 1;
        ringBell();
    }
}

// Completion: the word before the cursor, and the names that begin with
// it, sorted, for the longest common continuation and a list.
enum { LISTED_NAMES_MAX = 128 };
struct Completion {
    char word[SERVER_NAME_CAPACITY];
    int wordLength;
    int matches; // also those beyond the list's room
    int listed;
    char names[LISTED_NAMES_MAX][SERVER_NAME_CAPACITY];
    char common[SERVER_NAME_CAPACITY]; // the longest continuation all share
};

void listInOrder(Completion& completion, const char* name)
{
    int at = completion.listed;
    while (at > 0 && strcmp(completion.names[at - 1], name) > 0)
        at--;
    if (completion.listed == LISTED_NAMES_MAX) {
        if (at == LISTED_NAMES_MAX)
            return; // after every name listed: left out
        completion.listed--; // the last listed makes room
    }
    for (int i = completion.listed; i > at; i--)
        textCopy(completion.names[i], SERVER_NAME_CAPACITY, completion.names[i - 1]);
    textCopy(completion.names[at], SERVER_NAME_CAPACITY, name);
    completion.listed++;
}

void offerName(Completion& completion, const char* name)
{
    int length = textLength(name);
    if (length < completion.wordLength || length > SERVER_NAME_MAX)
        return;
    for (int i = 0; i < completion.wordLength; i++)
        if (name[i] != completion.word[i])
            return;
    const char* rest = name + completion.wordLength;
    if (completion.matches == 0) {
        textCopy(completion.common, sizeof completion.common, rest);
    } else {
        int shared = 0;
        while (completion.common[shared] != '\0' && completion.common[shared] == rest[shared])
            shared++;
        completion.common[shared] = '\0';
    }
    completion.matches++;
    listInOrder(completion, name);
}

// The release's commands.
void offerCommands(Completion& completion)
{
    for (int i = 0; i < browserCommandCount; i++)
        if (isOwnCommand(browserCommands[i]))
            offerName(completion, browserCommands[i].name);
}

// Whether text is printable ASCII, which the editor can insert as it is.
int isPlainText(const char* text)
{
    for (int i = 0; text[i] != '\0'; i++)
        if ((unsigned char)text[i] < 0x20 || (unsigned char)text[i] >= 0x7f)
            return 0;
    return 1;
}

// The servers of the network: each folder NAME that holds NAME/NAME.exe.
void offerServers(Completion& completion)
{
    DIR* folder = opendir(networkPath);
    if (!folder)
        return;
    while (struct dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        char path[FILE_PATH_CAPACITY];
        struct stat info;
        // Hidden folders are no servers, and the editor inserts only
        // printable ASCII as it is.
        if (name[0] == '.' || !isPlainText(name)
            || judgeServerName(name, SERVER_NAME_AS_LAUNCHED) != SERVER_NAME_FITS)
            continue;
        if (composeServerPath(path, sizeof path, networkPath, name) && stat(path, &info) == 0
            && S_ISREG(info.st_mode))
            offerName(completion, name);
    }
    closedir(folder);
}

void showList(const Completion& completion)
{
    outText("\n");
    for (int i = 0; i < completion.listed; i++) {
        outText(completion.names[i]);
        outText("  ");
    }
    if (completion.matches > completion.listed)
        outText("...");
    outText("\n");
    outFlush();
}

// Inserts text at the cursor when the line has room for it.
unsigned char insertIfRoom(EditLine* line, const char* text)
{
    if (!roomFor(textLength(text)))
        return CC_ERROR;
    el_insertstr(line, text);
    return CC_REFRESH;
}

// Whether the release still takes the command name when a space follows
// it: one that takes a text does, and a release that reads its commands
// by their word takes any so; in the others a command that runs on its
// own must be the whole line.
int spaceFollowsCommand(const char* name)
{
    if (thisRelease.lineRules && thisRelease.lineRules->commandsByWord)
        return 1;
    for (int i = 0; i < browserCommandCount; i++)
        if (isOwnCommand(browserCommands[i]) && textEqual(browserCommands[i].name, name))
            return browserCommands[i].runWithText != nullptr;
    return 0;
}

// Tab: completes the word before the cursor. At the start of a line that
// is a command or a server name (on an empty line, any of them), anywhere
// after it a server name. One match is completed with a space after it,
// where the release takes the command so; several are completed as far as
// they agree, and listed, sorted, when they agree no further.
unsigned char complete(EditLine* line, int)
{
    const LineInfoW* typed = el_wline(line);
    const wchar_t* start = typed->cursor;
    while (start > typed->buffer && !(start[-1] < 128 && isWhiteSpace((int)start[-1])))
        start--;
    int atLineStart = 1;
    for (const wchar_t* before = typed->buffer; before < start; before++)
        if (!(*before < 128 && isWhiteSpace((int)*before)))
            atLineStart = 0;

    // Commands and server names are plain ASCII: a word with anything
    // else in it completes to nothing.
    Completion completion;
    completion.wordLength = (int)(typed->cursor - start);
    if (completion.wordLength > SERVER_NAME_MAX)
        return CC_ERROR;
    for (int i = 0; i < completion.wordLength; i++) {
        if (start[i] <= 0 || start[i] >= 128)
            return CC_ERROR;
        completion.word[i] = (char)start[i];
    }
    completion.word[completion.wordLength] = '\0';
    completion.matches = 0;
    completion.listed = 0;
    completion.common[0] = '\0';
    if (atLineStart)
        offerCommands(completion);
    offerServers(completion);

    if (completion.matches == 0)
        return CC_ERROR;
    if (completion.matches == 1) {
        if (completion.names[0][0] != '/' || spaceFollowsCommand(completion.names[0]))
            textAppend(completion.common, sizeof completion.common, " ");
        return insertIfRoom(line, completion.common);
    }
    if (completion.common[0] != '\0')
        return insertIfRoom(line, completion.common);
    showList(completion);
    return CC_REDISPLAY;
}

// Copies the line libedit returned as the bytes typed, without its line
// feed, cut as a typed line is; the length of the whole line in bytes.
int takeEditedLine(const wchar_t* typed, char* line, int capacity)
{
    int length = 0;
    for (int i = 0; typed[i] != L'\0' && typed[i] != L'\n'; i++) {
        char bytes[MB_LEN_MAX];
        int count = characterBytes(bytes, typed[i]);
        for (int j = 0; j < count; j++, length++)
            if (length < capacity - 1)
                line[length] = bytes[j];
    }
    if (capacity > 0)
        line[length < capacity - 1 ? length : capacity - 1] = '\0';
    return length;
}

// libedit's emacs keys read the characters 128 to 255 as Meta and a
// key (0xe2, "\xe2" as typed in Latin-1 or U+00E2 in UTF-8, would move
// back a word): here each is text, inserted as typed. Meta keys still
// work as Esc and the key.
void insertEveryHighCharacter()
{
    for (int c = 128; c < 256; c++) {
        const wchar_t key[] = {(wchar_t)c, L'\0'};
        el_wset(editor, EL_BIND, key, L"ed-insert", nullptr);
    }
}

} // namespace

int setUpLineEditor(char** argv)
{
    (void)argv; // the editor is here
    if (!standardStreamsAreTerminal() || tcgetattr(0, &browserMode) != 0)
        return 0;
    // Only the character type follows the locale, and only here.
    setlocale(LC_CTYPE, "");
    bytesAsCharacters = MB_CUR_MAX == 1 || !setlocale(LC_CTYPE, nullptr)
                        || textEqual(setlocale(LC_CTYPE, nullptr), "C")
                        || textEqual(setlocale(LC_CTYPE, nullptr), "POSIX");
    editor = el_init("morvalo", stdin, stdout, stderr);
    sessionLines = history_winit();
    if (!editor || !sessionLines)
        return 0;
    HistEventW event;
    history_w(sessionLines, &event, H_SETSIZE, 1000);
    history_w(sessionLines, &event, H_SETUNIQUE, 1);
    el_set(editor, EL_EDITOR, "emacs");
    el_wset(editor, EL_HIST, history_w, sessionLines);
    el_set(editor, EL_PROMPT, promptText);
    el_wset(editor, EL_GETCFN, readCharacter);
    insertEveryHighCharacter();
    el_set(editor, EL_ADDFN, "morvalo-complete", "complete a command or a server name", complete);
    el_set(editor, EL_BIND, "^I", "morvalo-complete", nullptr);
    el_set(editor, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    // For the whole run: at the prompt an interrupt or quit drops the
    // typed line (the read it interrupts ends); while a server runs it
    // stops the server alone.
    catchTerminalSignals(nullptr);
    runAtEnd(giveTerminalBack);
    return 1;
}

int editLine(const char* prompt, char* line, int capacity)
{
    // Text up to the prompt's last line feed is plain output; the editor
    // shows the rest and redraws it with the line.
    int lastLineFeed = -1;
    for (int i = 0; prompt[i] != '\0'; i++)
        if (prompt[i] == '\n')
            lastLineFeed = i;
    outBytes(prompt, lastLineFeed + 1);
    outFlush();
    textCopy(shownPrompt, sizeof shownPrompt, prompt + lastLineFeed + 1);
    lineByteMax = capacity - 1;
    restoreBlockingInput();

    for (;;) {
        restoreBrowserMode();
        catchEditorSignals();
        el_resize(editor); // the window may have changed while a server ran
        heldCount = 0;
        keyState = KEYS_PLAIN;
        int count = 0;
        errno = 0;
        const wchar_t* typed = el_wgets(editor, &count);
        int readError = errno;
        restoreBrowserMode();
        releaseEditorSignals();
        if (!typed && count < 0 && readError == EINTR) {
            // Ctrl-C (or Ctrl-\) at the prompt: the line is dropped and a
            // fresh prompt shown on the next line.
            outText("\n");
            outFlush();
            continue;
        }
        if (!typed || count <= 0) {
            outText("\n"); // Ctrl-D: the shell's prompt starts a line of its own
            if (capacity > 0)
                line[0] = '\0';
            return -1;
        }
        int length = takeEditedLine(typed, line, capacity);
        if (typed[0] != L'\0' && typed[0] != L'\n') {
            HistEventW event;
            history_w(sessionLines, &event, H_ENTER, typed);
        }
        return length;
    }
}
