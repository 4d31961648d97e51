// SPDX-License-Identifier: MIT
// The browser: what its three releases share.
#ifndef BROWSER_BROWSER_H
#define BROWSER_BROWSER_H

#include "capacities.h"
#include "netlib.h"

// How a release that interprets lines (and the replies they set off)
// treats them.
struct LineRules {
    int asksForKey;          // key gate and start-up line
    int commandsByWord;      // command word cut at a space, else mostly whole lines
    int reportsFailedFilter; // "ERROR" on a failed filtered launch
    int printsClosingText;   // "/end" shows the closing text
};

// Each release's mark in the command table: a row carries the marks of
// the releases whose command it is.
enum { RELEASE_326 = 1, RELEASE_325 = 2, RELEASE_200 = 4, EVERY_RELEASE = 7 };

// What sets one release apart from the others: all of it, so that a
// release is changed by changing its description. Each release's program
// links exactly one definition of thisRelease.
struct BrowserRelease {
    int mark;                 // its rows of the command table
    const char* versionText;
    const char* bannerHead;   // printed before the version text
    const char* bannerTail;   // printed after it
    const char* helpHead;     // printed before the commands' help lines
    int lineMax;              // characters of a typed line, and of a line copy
    int filterOnAtStart;
    // Null for release 2.00E, whose prompt loop compares whole lines
    // itself and never takes a reply.
    const LineRules* lineRules;
    int (*run)(int argc, char** argv); // the release's entry point
};

extern const BrowserRelease thisRelease;

enum {
    FILTER_TEXT_CAPACITY = SHORT_LINE_CAPACITY,
    INPUT_LINE_CAPACITY = LINE_CAPACITY,
};

// Browser state, program-wide. endFlag: the browser ends once the line
// it is acting on is done.
extern int endFlag;
extern int filterOn;
extern char filterText[FILTER_TEXT_CAPACITY];

void resetBrowserState();
void showBanner();
// The start both prompt loops share: beginProgram with the browser's rules
// and extraRules, fresh state, the line editor, the banner. 0 when
// beginProgram said the browser ends at once.
int startBrowser(int& argc, char**& argv, int extraRules);

// The built-in commands' actions.
void showFilter();
void showVersion();
void showHelp();
void setFilterText(const char* text);
void printWithNewLine(const char* text);
void printPlain(const char* text);
void endBrowser();

// One built-in command of one or more releases. A command either runs on
// its own or takes a text: the rest of its line after the word and one
// space.
struct BrowserCommand {
    const char* name;
    void (*run)();                      // null for a command that takes a text
    void (*runWithText)(const char* text); // null for one that does not
    const char* helpLine;               // what the help says it does
    int releases;                       // the marks of the releases it belongs to
};

// Every release's commands, in the order of the help. The interpreters,
// the help and the line editor's completion all read this table, each
// only the rows of the release linked.
extern const BrowserCommand browserCommands[];
extern const int browserCommandCount;
int isOwnCommand(const BrowserCommand& command);

// The command stages, 1 when the line was taken: the current release's
// (by the first word), 3.25E's (mostly by the whole line; a line of
// spaces is taken, as nothing to do) and 2.00E's (exactly the whole line).
int runCommandByWord(const char* line);
int runCommandByLine(const char* line);
int runCommandByWholeLine(const char* line);

// Request forming. The first word of text, white space as a request sees
// it, goes to name (64 characters kept, so a longer word is refused as a
// server name); the result is the offset just after the word, or -1 when
// text holds no word (name is empty then).
int takeFirstWord(const char* text, char* name, int nameCapacity);
// The filtered request for line: the filter server's name, and in
// argumentText the rest of the filter text, one space and the whole line.
// 0 when the composition does not fit argumentText.
int composeFilteredRequest(const char* line, char* name, int nameCapacity, char* argumentText,
                           int argumentCapacity);

// Starts the server a request names, as startServer does; the first one
// started makes the browser's own reply file, so that every server is
// told its name (private_reply.h).
ServerEnd startRequestedServer(const char* serverName, const char* argumentText);

// Interprets one line: a command, or a request followed by its reply chain.
int interpretLine(char* line);
// After a server has ended with that interruption (ServerEnd): 1 when an
// interrupt or quit from the terminal came while it ran, which ends what the line set off, as it ends a
// shell's command list. When it ended the server, the terminal has shown
// ^C on the line; the line is ended, so that the prompt starts one of
// its own. Never at a pipe, where the signals end the browser itself.
int serverWasInterrupted(int interruption);

// Entry points.
int runPromptLoop(int argc, char** argv);
int runPromptLoop200(int argc, char** argv);

#endif
