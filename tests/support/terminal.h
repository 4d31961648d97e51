// SPDX-License-Identifier: MIT
// Test support: a program at a real pseudo-terminal, driven as a person at
// the keyboard would drive it. What it shows is kept as the terminal
// shows it (line feeds as CR LF), together with its editor's redrawing.
#ifndef TESTS_SUPPORT_TERMINAL_H
#define TESTS_SUPPORT_TERMINAL_H

#include "network.h"

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct TerminalRun {
    pid_t pid = -1;
    int terminal = -1;   // the terminal's controlling side
    int device = -1;     // the program's side, kept open here so that its
                         // settings can be read after the program ended
    std::string screen;  // everything shown so far
    size_t seen = 0;     // how much of screen an expectation has used up
};

// Starts program (full path) with args in the network's working folder, on
// a fresh pseudo-terminal of its own (24 rows of columns characters), with
// TERM=xterm, HOME=home and the settings NAME=value of environment besides.
TerminalRun startAtTerminal(const TestNetwork& net, const std::string& program,
                            const std::vector<std::string>& args, const std::string& home,
                            const std::vector<std::string>& environment = {}, int columns = 200);
// Types keys (bytes as a keyboard sends them: Enter is "\r").
void typeKeys(TerminalRun& run, const std::string& keys);
// Waits (at most seconds) until text shows after what earlier expectations
// used up; true when it did, and then it is used up.
bool expectShown(TerminalRun& run, const std::string& text, int seconds = 10);
// Collects what shows in the next milliseconds.
void collectFor(TerminalRun& run, int milliseconds);
// The terminal's settings as they are now (also after the program ended).
struct termios terminalMode(const TerminalRun& run);
// Waits (at most seconds) for the program to end; its exit status, or -1
// when it did not end in time (it is killed then) or ended by a signal.
// The terminal stays open until closeTerminal.
int waitForEnd(TerminalRun& run, int seconds = 10);
void closeTerminal(TerminalRun& run);
// Gives the terminal a new size, as a person resizing the window does: the
// program in its foreground is told by SIGWINCH.
void resizeTerminal(TerminalRun& run, int rows, int columns);

// What a terminal of that many columns shows for the bytes written to it:
// enough of an xterm to read what a line editor draws (printing with
// wrapping at the right margin, carriage return, line feed, backspace,
// cursor movement, erasing, inserting and deleting characters). Colours
// and modes are passed over; rows below the first are never scrolled away.
struct Screen {
    explicit Screen(int width) : columns(width) {}
    int columns;
    std::vector<std::vector<std::string>> cells; // a cell holds one character's bytes
    int row = 0;
    int column = 0;
    bool wrapPending = false; // a character printed in the last column
    int bells = 0;
    std::string escape;       // an escape sequence not finished yet
};
void feedScreen(Screen& screen, const std::string& bytes);
// The window made narrower or wider: rows keep what fits, as xterm does.
void resizeScreen(Screen& screen, int columns);
// The row's text without the blanks at its end.
std::string screenRow(const Screen& screen, int row);

#endif
