// SPDX-License-Identifier: MIT
// The built-in commands and the two ways releases recognise them.
#include "browser.h"

#include "console.h"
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
    outText(thisRelease.helpText);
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
    if (thisRelease.lineRules->printsClosingText) {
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

struct PlainCommand {
    const char* name;
    void (*run)();
};

struct TextCommand {
    const char* name;
    void (*run)(const char* text);
};

// In the order the current release compares them.
const PlainCommand plainCommands[] = {
    {"/getf", showFilter}, {"/fon", setFilterStatusOn}, {"/foff", setFilterStatusOff},
    {"/ver", showVersion}, {"/?", showHelp},
};

const TextCommand textCommands[] = {
    {"/setf", setFilterText}, {"/print", printWithNewLine}, {"/printf", printPlain},
};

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

int runPlainCommand(const char* word)
{
    for (const PlainCommand& command : plainCommands)
        if (textEqual(word, command.name)) {
            command.run();
            return 1;
        }
    return 0;
}

int runTextCommand(const char* word, const char* text)
{
    for (const TextCommand& command : textCommands)
        if (textEqual(word, command.name)) {
            command.run(text);
            return 1;
        }
    return 0;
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
    if (runPlainCommand(word) || runTextCommand(word, textAfterWord(wordEnd)))
        return 1;
    if (textEqual(word, "/end")) {
        endBrowser();
        return 1;
    }
    return 0;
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
    if (runTextCommand(word, textAfterWord(wordEnd)))
        return 1;
    if (textEqual(line, "/end")) {
        endBrowser();
        return 1;
    }
    return 0;
}
