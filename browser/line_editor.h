// SPDX-License-Identifier: MIT
// How the browser reads a prompted line: at a terminal through a line
// editor (editing, history of the session in memory, completion), and
// everywhere else exactly as the console rules say.
#ifndef BROWSER_LINE_EDITOR_H
#define BROWSER_LINE_EDITOR_H

// Sets the editor up when standard input and output are both terminals
// and the platform has one; 1 when it did. Through a pipe or from a file
// it costs nothing more than the look at the two streams.
// argv is the program's argument list, for a platform that hands the
// editing over to another program.
int startLineEditor(char** argv);

// Shows prompt and reads one line into line as readInputLine does: at
// most capacity - 1 characters kept, the rest of the line thrown away.
// Returns -1 when input has ended; otherwise the number of characters
// kept, or, for a line that was longer, a number of at least capacity
// (the editor tells the whole line's length in bytes).
int readPromptedLine(const char* prompt, char* line, int capacity);

// The editor's own part, one per program (line_editor_libedit.cpp in the
// editing twin of a POSIX browser, line_editor_handoff.cpp in the browser
// that hands over to it, line_editor_none.cpp where the console edits
// lines itself): its set-up
// (1 when it edits lines), and its side of readPromptedLine, called only
// once the set-up said 1. Ctrl-D on an empty line ends input after a line
// feed.
int setUpLineEditor(char** argv);
int editLine(const char* prompt, char* line, int capacity);

#endif
