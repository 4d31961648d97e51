// SPDX-License-Identifier: MIT
// The line editor at a POSIX terminal, through libedit: cursor movement,
// the session's lines on Up and Down (kept in memory only: lines carry
// access keys, and none is ever written to disk), Ctrl-R to search them,
// and Tab to complete a command or a server name.
//
// The shared-input rule holds here too. libedit reads the terminal one
// byte at a time and nothing past the Enter of the line it returns, so a
// line typed ahead stays in the terminal for the server that runs next;
// and the terminal is handed back in the browser's own mode (echo and line
// mode on) before a server can start. That mode is also put back before
// each line is read, so a server that left the terminal raw or silent does
// not leave the editor broken.
//
// Every byte typed is kept, as it is through a pipe. In a multibyte locale
// (UTF-8) libedit reads characters as the locale says; elsewhere, the C
// locale included, each byte is read as one character of its own, so none
// is lost to a character set the locale does not have.
#include "line_editor.h"

#include "browser.h"
#include "console.h"
#include "netlib.h"
#include "process_posix.h"
#include "stdstreams.h"
#include "text.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <histedit.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

namespace {

EditLine* editor;
HistoryW* sessionLines;
struct termios browserMode;
// Whether each byte is one character (see above).
int bytesAsCharacters;
// What libedit shows as the prompt: the part of the browser's prompt after
// its last line feed (the part before it is written as plain text).
char shownPrompt[SHORT_LINE_CAPACITY];

char* promptText(EditLine*)
{
    return shownPrompt;
}

// libedit's read of one character where each byte is one: a byte at a
// time, and an interrupted read ends the line being edited.
int readOneByte(EditLine*, wchar_t* character)
{
    unsigned char byte;
    long got = (long)read(0, &byte, 1);
    if (got == 1) {
        *character = (wchar_t)byte;
        return 1;
    }
    return got == 0 ? 0 : -1;
}

// The bytes of one character of the edited line (at most MB_LEN_MAX);
// their count, 0 when it has none in this locale.
int characterBytes(char* bytes, wchar_t character)
{
    if (bytesAsCharacters) {
        bytes[0] = (char)character;
        return 1;
    }
    mbstate_t state = {};
    long converted = (long)wcrtomb(bytes, character, &state);
    return converted > 0 ? (int)converted : 0;
}

// Puts the terminal in the browser's own mode, without dropping anything
// typed ahead.
void restoreBrowserMode()
{
    tcsetattr(0, TCSADRAIN, &browserMode);
}

// Completion candidates: the word before the cursor, and the names that
// begin with it, gathered for the longest common continuation and a list.
struct Completion {
    char word[SERVER_NAME_CAPACITY];
    int wordLength;
    int matches;
    char common[SERVER_NAME_CAPACITY]; // the longest continuation all share
    char listing[2048];                // the matches, for display
};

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
    textAppend(completion.listing, sizeof completion.listing, name);
    textAppend(completion.listing, sizeof completion.listing, "  ");
}

// The release's commands, as its help text lists them: each on a line of
// its own as a tab, the name, a tab and what it does.
void offerCommands(Completion& completion)
{
    const char* help = thisRelease.helpText;
    for (int i = 0; help[i] != '\0'; i++) {
        if (help[i] != '\n' || help[i + 1] != '\t')
            continue;
        char name[SERVER_NAME_CAPACITY];
        int length = 0;
        for (int j = i + 2; help[j] != '\0' && help[j] != '\t' && length < SERVER_NAME_MAX; j++)
            name[length++] = help[j];
        name[length] = '\0';
        offerName(completion, name);
    }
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
        char relative[2 * SERVER_NAME_CAPACITY + 8];
        char path[FILE_PATH_CAPACITY];
        struct stat info;
        if (name[0] == '.' || textLength(name) > SERVER_NAME_MAX || !isPlainText(name))
            continue;
        if (textCopy(relative, sizeof relative, name) && textAppend(relative, sizeof relative, "/")
            && textAppend(relative, sizeof relative, name) && textAppend(relative, sizeof relative, ".exe")
            && networkFilePath(relative, path, sizeof path) && stat(path, &info) == 0
            && S_ISREG(info.st_mode))
            offerName(completion, name);
    }
    closedir(folder);
}

// Tab: completes the word before the cursor. At the start of a line that
// is a command (a word beginning with "/") or a server name, anywhere
// after it a server name. One match is completed, a server name with a
// space after it (a command of the older releases must be the whole line,
// so none follows a command); several are completed as far as they agree,
// and listed when they agree no further.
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
    completion.common[0] = '\0';
    completion.listing[0] = '\0';
    int isCommand = atLineStart && completion.word[0] == '/';
    if (isCommand)
        offerCommands(completion);
    else
        offerServers(completion);

    if (completion.matches == 0)
        return CC_ERROR;
    if (completion.matches == 1) {
        if (!isCommand)
            textAppend(completion.common, sizeof completion.common, " ");
        el_insertstr(line, completion.common);
        return CC_REFRESH;
    }
    if (completion.common[0] != '\0') {
        el_insertstr(line, completion.common);
        return CC_REFRESH;
    }
    outText("\n");
    outText(completion.listing);
    outText("\n");
    outFlush();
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
    if (bytesAsCharacters)
        el_wset(editor, EL_GETCFN, readOneByte);
    insertEveryHighCharacter();
    el_set(editor, EL_ADDFN, "morvalo-complete", "complete a command or a server name", complete);
    el_set(editor, EL_BIND, "^I", "morvalo-complete", nullptr);
    el_set(editor, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    // For the whole run: at the prompt an interrupt or quit drops the
    // typed line (the read it interrupts ends); while a server runs it
    // stops the server alone.
    catchTerminalSignals(nullptr);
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

    for (;;) {
        restoreBrowserMode();
        int count = 0;
        errno = 0;
        const wchar_t* typed = el_wgets(editor, &count);
        restoreBrowserMode();
        if (!typed && count < 0 && errno == EINTR) {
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
