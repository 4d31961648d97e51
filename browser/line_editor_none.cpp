// SPDX-License-Identifier: MIT
// No line editor of the browser's own: on Windows the console edits lines
// and keeps their history itself, and the fuzz targets read no terminal.
#include "line_editor.h"

#include "console.h"

int setUpLineEditor(char** argv)
{
    (void)argv;
    return 0;
}

int editLine(const char* prompt, char* line, int capacity)
{
    outText(prompt);
    return readInputLine(line, capacity);
}
