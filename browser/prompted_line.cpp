// SPDX-License-Identifier: MIT
// A prompted line: through the editor at a terminal, else as typed.
#include "line_editor.h"

#include "console.h"

namespace {

int editing;

} // namespace

int startLineEditor(char** argv)
{
    editing = setUpLineEditor(argv);
    return editing;
}

int readPromptedLine(const char* prompt, char* line, int capacity)
{
    if (editing)
        return editLine(prompt, line, capacity);
    outText(prompt);
    return readInputLine(line, capacity);
}
