// SPDX-License-Identifier: MIT
// The built-in commands, their one table, and the three ways releases
// recognise them.
#include "browser.h"

#include "console.h"
#include "line_editor.h"
#include "text.h"

void showFilter()
{
    outText("\nFilter: ");
    outText(filterText);
    outText("\nStatus: ");
    outNumber(filterOn);
    outText("\n");
}

void showVersion()
{
    outText("\tMorvalo v");
    outText(thisRelease.versionText);
    outText("\n");
}

void showHelp()
{
    outText(thisRelease.helpHead);
    for (int i = 0; i < browserCommandCount; i++) {
        const BrowserCommand& command = browserCommands[i];
        if (!isOwnCommand(command))
            continue;
        outText("\t");
        outText(command.name);
        outText("\t");
        outText(command.helpLine);
        outText("\n");
    }
    outText("\n");
}

void setFilterText(const char* text)
{
    textCopy(filterText, sizeof filterText, text); // a longer text is cut
}

void printWithNewLine(const char* text)
{
    outText("\n");
    outText(text);
    outText("\n");
}

void printPlain(const char* text)
{
    outText(text);
    outText("\n");
}

void endBrowser()
{
    endFlag = 1;
    if (thisRelease.lineRules && thisRelease.lineRules->printsClosingText) {
        outText("\n[END: Morvalo v");
        outText(thisRelease.versionText);
        outText("]\n");
    }
}

namespace {

void setFilterStatusOn()
{
    filterOn = 1;
}

void setFilterStatusOff()
{
    filterOn = 0;
}

// 2.00E asks for the filter text on a line of its own; when input has
// ended instead, so does the browser.
void askFilterText()
{
    char text[INPUT_LINE_CAPACITY];
    if (readPromptedLine("\nInput filter: ", text, thisRelease.lineMax + 1) < 0) {
        endFlag = 1;
        return;
    }
    setFilterText(text);
}

// A release's command of name, or null.
const BrowserCommand* findCommand(const char* name)
{
    for (int i = 0; i < browserCommandCount; i++)
        if (isOwnCommand(browserCommands[i]) && textEqual(name, browserCommands[i].name))
            return &browserCommands[i];
    return nullptr;
}

int onlySpaces(const char* line)
{
    while (*line == ' ')
        line++;
    return *line == '\0';
}

// A command's text: everything after the command word and the one space
// that follows it; empty when the word ends the line.
const char* textAfterWord(const char* wordEnd)
{
    return *wordEnd == ' ' ? wordEnd + 1 : wordEnd;
}

// Runs the release's command of name that runs on its own; 0 when there
// is none.
int runPlainCommand(const char* name)
{
    const BrowserCommand* command = findCommand(name);
    if (!command || !command->run)
        return 0;
    command->run();
    return 1;
}

// Runs the release's command of name that takes a text; 0 when there is
// none.
int runTextCommand(const char* name, const char* text)
{
    const BrowserCommand* command = findCommand(name);
    if (!command || !command->runWithText)
        return 0;
    command->runWithText(text);
    return 1;
}

// Copies the first space-separated word starting at line into word
// (which has room for a whole line) and returns where it ends in line.
const char* cutWord(const char* line, char* word, int capacity)
{
    int length = 0;
    while (line[length] != '\0' && line[length] != ' ')
        length++;
    word[0] = '\0';
    textAppendBytes(word, capacity, line, length);
    return line + length;
}

} // namespace

// In the order of the help. A command that differs between releases has a
// row for each way it works.
const BrowserCommand browserCommands[] = {
    {"/end", endBrowser, nullptr, "exit", EVERY_RELEASE},
    {"/?", showHelp, nullptr, "help", EVERY_RELEASE},
    {"/ver", showVersion, nullptr, "version", EVERY_RELEASE},
    {"/setf", nullptr, setFilterText, "set filter", RELEASE_326 | RELEASE_325},
    {"/setf", askFilterText, nullptr, "set filter", RELEASE_200},
    {"/getf", showFilter, nullptr, "get filter", EVERY_RELEASE},
    {"/fon", setFilterStatusOn, nullptr, "on filter", EVERY_RELEASE},
    {"/foff", setFilterStatusOff, nullptr, "off filter", EVERY_RELEASE},
    {"/print", nullptr, printWithNewLine, "print text with new line", RELEASE_326 | RELEASE_325},
    {"/printf", nullptr, printPlain, "print text", RELEASE_326 | RELEASE_325},
};
const int browserCommandCount = (int)(sizeof browserCommands / sizeof browserCommands[0]);

int isOwnCommand(const BrowserCommand& command)
{
    return (command.releases & thisRelease.mark) != 0;
}

int runCommandByWord(const char* line)
{
    if (onlySpaces(line))
        return 1;
    // A line that begins with a space has a command word that begins with
    // one, and that is never a command.
    if (line[0] == ' ')
        return 0;
    char word[INPUT_LINE_CAPACITY];
    const char* wordEnd = cutWord(line, word, sizeof word);
    return runPlainCommand(word) || runTextCommand(word, textAfterWord(wordEnd));
}

int runCommandByLine(const char* line)
{
    if (onlySpaces(line))
        return 1;
    if (runPlainCommand(line))
        return 1;
    const char* wordStart = line;
    while (*wordStart == ' ')
        wordStart++;
    char word[INPUT_LINE_CAPACITY];
    const char* wordEnd = cutWord(wordStart, word, sizeof word);
    return runTextCommand(word, textAfterWord(wordEnd));
}

int runCommandByWholeLine(const char* line)
{
    return runPlainCommand(line) || runTextCommand(line, "");
}
