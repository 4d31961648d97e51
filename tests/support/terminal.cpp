// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the terminal shows, waiting at most milliseconds for it;
// false when the program's side is gone.
bool readShown(TerminalRun& run, int milliseconds)
{
    // A time-out and an interrupted call both give true, as neither shows that the other side is
    // gone. Callers must not pass a negative time, which would make poll wait without end.
    pollfd ready = {run.terminal, POLLIN, 0};
    int got = poll(&ready, 1, milliseconds);
    if (got <= 0)
        return got == 0 || errno == EINTR;
    char buffer[4096];
    ssize_t n = read(run.terminal, buffer, sizeof buffer);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    // The text only grows, so the offset in run.seen stays valid.
    run.screen.append(buffer, (size_t)n);
    return true;
}

} // namespace

TerminalRun startAtTerminal(const TestNetwork& net, const std::string& program,
                            const std::vector<std::string>& args, const std::string& home,
                            const std::vector<std::string>& environment, int columns)
{
    std::vector<std::string> settings = environment;
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    std::string dir = net.workDir();

    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = (unsigned short)columns; // 200: wide enough that no test line wraps
    TerminalRun run;
    // The size is set before the program starts, so it finds the right width at its first look.
    if (openpty(&run.terminal, &run.device, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    run.pid = fork();
    if (run.pid < 0)
        throw std::runtime_error("fork failed");
    if (run.pid == 0) {
        close(run.terminal);
        // A session of its own, with this terminal as its controlling one.
        if (login_tty(run.device) != 0)
            _exit(125);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // These two come before the caller's settings, so environment can replace TERM or HOME.
        setenv("TERM", "xterm", 1);
        setenv("HOME", home.c_str(), 1);
        // putenv keeps the pointer instead of copying, so settings has to live until execv; that
        // is why the const list was copied.
        for (std::string& setting : settings)
            putenv(&setting[0]);
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return run;
}

void typeKeys(TerminalRun& run, const std::string& keys)
{
    size_t written = 0;
    // One write may take only part of the keys, so the loop goes on from what was accepted.
    while (written < keys.size()) {
        ssize_t n = write(run.terminal, keys.data() + written, keys.size() - written);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error("cannot type at the terminal");
        if (n > 0)
            written += (size_t)n;
    }
}

bool expectShown(TerminalRun& run, const std::string& text, int seconds)
{
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The search comes before the clock, so text already collected is found even when no time
        // is left. With "a> b> " on the screen, the first "> " is found at 1 and sets seen to 3;
        // the next is found at 4 and sets it to 6.
        size_t at = run.screen.find(text, run.seen);
        if (at != std::string::npos) {
            run.seen = at + text.size();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        if (!readShown(run, (int)left)) {
            // The program's side is gone: what it showed is all there is.
            if (run.screen.find(text, run.seen) == std::string::npos)
                return false;
            // The text is there, so the next pass finds it and returns before it looks at the
            // deadline.
            deadline = Clock::now();
        }
    }
}

void collectFor(TerminalRun& run, int milliseconds)
{
    // The deadline is fixed once, so output that keeps coming cannot stretch the wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !readShown(run, (int)left))
            return;
    }
}

struct termios terminalMode(const TerminalRun& run)
{
    // This asks the program's side, so it has to be called before closeTerminal.
    struct termios mode = {};
    tcgetattr(run.device, &mode);
    return mode;
}

void closeTerminal(TerminalRun& run)
{
    close(run.terminal);
    close(run.device);
    // With -1, a later call fails instead of reaching some other file that was given the same
    // number.
    run.terminal = run.device = -1;
}

int waitForEnd(TerminalRun& run, int seconds)
{
    // A run already waited for has pid -1, and kill with -1 would signal every process the test
    // may signal.
    if (run.pid < 0)
        return -1;
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        // Whatever it still shows is drained, so it never blocks on a full
        // terminal.
        readShown(run, 50);
        // WNOHANG returns 0 while the program still runs, so the loop alternates between draining
        // for up to 50 ms and asking again.
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid || (done < 0 && errno != EINTR))
            break;
        if (Clock::now() >= deadline) {
            kill(run.pid, SIGKILL);
            // The killed program is still waited for, so that no zombie is left.
            waitpid(run.pid, &status, 0);
            run.pid = -1;
            return -1;
        }
    }
    run.pid = -1;
    // Output written just before the end may not have been read yet.
    collectFor(run, 50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void resizeTerminal(TerminalRun& run, int rows, int columns)
{
    // This changes the pseudo-terminal alone; a Screen that follows it needs resizeScreen as well.
    struct winsize size = {};
    size.ws_row = (unsigned short)rows;
    size.ws_col = (unsigned short)columns;
    if (ioctl(run.terminal, TIOCSWINSZ, &size) != 0)
        throw std::runtime_error("cannot resize the terminal");
}

namespace {

std::string& cellAt(Screen& screen, int row, int column)
{
    // Rows and cells are made when first touched, so a missing cell stands for a blank. On an
    // empty screen, row 2 and column 3 give three rows, the last with four blanks. Neither index
    // may be negative, and the reference holds only until the row or the list of rows grows.
    if ((int)screen.cells.size() <= row)
        screen.cells.resize((size_t)row + 1);
    std::vector<std::string>& cells = screen.cells[(size_t)row];
    if ((int)cells.size() <= column)
        cells.resize((size_t)column + 1, " ");
    return cells[(size_t)column];
}

void printCharacter(Screen& screen, const std::string& character)
{
    // The wrap waits for the next character. With 80 columns, the 80th character leaves the cursor
    // in column 79 with wrapPending set; the 81st goes to column 0 of the next row. A carriage
    // return in between cancels the wrap, so a full row causes no extra line.
    if (screen.wrapPending) {
        screen.row++;
        screen.column = 0;
        screen.wrapPending = false;
    }
    cellAt(screen, screen.row, screen.column) = character;
    if (screen.column == screen.columns - 1)
        screen.wrapPending = true;
    else
        screen.column++;
}

// Cells from column on, in the cursor's row: cleared, deleted (the rest
// moves left) or opened (the rest moves right, and what passes the margin
// is gone).
void clearRowFrom(Screen& screen, int row, int column)
{
    // Cutting the row is enough, since missing cells read as blanks.
    if (row < (int)screen.cells.size() && column < (int)screen.cells[(size_t)row].size())
        screen.cells[(size_t)row].resize((size_t)column);
}

void deleteCharacters(Screen& screen, int count)
{
    if (screen.row >= (int)screen.cells.size())
        return;
    std::vector<std::string>& cells = screen.cells[(size_t)screen.row];
    // The end is capped at the row's length. Deleting 2 at column 2 of "abcdef" leaves "abef".
    if (screen.column < (int)cells.size())
        cells.erase(cells.begin() + screen.column, cells.begin() + std::min((int)cells.size(), screen.column + count));
}

void insertBlanks(Screen& screen, int count)
{
    // This makes the row reach the cursor, without which the insert position could lie past its
    // end. With 6 columns, opening 2 at column 2 of "abcdef" gives "ab  cdef", cut to "ab  cd".
    cellAt(screen, screen.row, screen.column);
    std::vector<std::string>& cells = screen.cells[(size_t)screen.row];
    cells.insert(cells.begin() + screen.column, (size_t)count, " ");
    if ((int)cells.size() > screen.columns)
        cells.resize((size_t)screen.columns);
}

// A finished control sequence: ESC [, its numbers, and the final byte.
void applyControlSequence(Screen& screen, const std::string& sequence)
{
    char final = sequence.back();
    // The list starts with one 0, so numbers[0] exists even for a sequence without numbers. The
    // loop skips ESC and [ in front and the final byte behind; "12;5" becomes 12 and 5.
    std::vector<int> numbers = {0};
    for (size_t i = 2; i + 1 < sequence.size(); i++) {
        char c = sequence[i];
        if (c >= '0' && c <= '9')
            numbers.back() = numbers.back() * 10 + (c - '0');
        else if (c == ';')
            numbers.push_back(0);
    }
    if (sequence.size() > 2 && sequence[2] == '?')
        return; // a private mode
    // A missing or zero count means one step. Erasing a row looks at numbers[0] itself, because 0
    // has its own meaning there.
    int count = std::max(1, numbers[0]);
    switch (final) {
    case 'A': screen.row = std::max(0, screen.row - count); break;
    // There is no lower limit, as rows are added when something is printed in them.
    case 'B': screen.row += count; break;
    case 'C': screen.column = std::min(screen.columns - 1, screen.column + count); break;
    case 'D': screen.column = std::max(0, screen.column - count); break;
    // Columns count from 1 in the sequence and from 0 here, so 5 gives column 4.
    case 'G': screen.column = std::min(screen.columns - 1, count - 1); break;
    case 'K': // 0: from the cursor on, 1: up to it, 2: the whole row
        if (numbers[0] != 1)
            clearRowFrom(screen, screen.row, numbers[0] == 0 ? screen.column : 0);
        else
            for (int c = 0; c <= screen.column; c++)
                cellAt(screen, screen.row, c) = " ";
        break;
    case 'J':
        clearRowFrom(screen, screen.row, screen.column);
        // The rows below are dropped; cellAt makes them again when they are needed.
        if ((int)screen.cells.size() > screen.row + 1)
            screen.cells.resize((size_t)screen.row + 1);
        break;
    case 'P': deleteCharacters(screen, count); break;
    case '@': insertBlanks(screen, count); break;
    case 'X':
        for (int c = screen.column; c < screen.column + count && c < screen.columns; c++)
            cellAt(screen, screen.row, c) = " ";
        break;
    default:
        // Returning here keeps wrapPending, so a colour change after the last column does not
        // cancel the wrap.
        return; // colours and the like: nothing moves
    }
    screen.wrapPending = false;
}

// Whether the escape sequence so far is complete.
bool escapeFinished(const std::string& escape)
{
    if (escape.size() < 2)
        return false;
    // The [ itself lies in the range of final bytes, so a third byte is required before the last
    // one is tested.
    if (escape[1] == '[')
        return escape.size() > 2 && escape.back() >= 0x40 && escape.back() <= 0x7e;
    // These two take one more byte, which names a character set.
    if (escape[1] == '(' || escape[1] == ')')
        return escape.size() == 3;
    return true;
}

} // namespace

void feedScreen(Screen& screen, const std::string& bytes)
{
    for (char c : bytes) {
        unsigned char byte = (unsigned char)c;
        // The unfinished sequence is kept in the screen, so it may be split between two calls.
        if (!screen.escape.empty()) {
            screen.escape += c;
            if (escapeFinished(screen.escape)) {
                if (screen.escape[1] == '[')
                    applyControlSequence(screen, screen.escape);
                screen.escape.clear();
            }
            continue;
        }
        switch (byte) {
        case 0x1b: screen.escape = c; break;
        case '\r': screen.column = 0; screen.wrapPending = false; break;
        case '\n': screen.row++; screen.wrapPending = false; break;
        case '\b':
            screen.column = std::max(0, screen.column - 1);
            screen.wrapPending = false;
            break;
        case '\a': screen.bells++; break;
        // Stops are 8 columns apart: from column 10 the cursor goes to 16, from 16 to 24, but
        // never past the last column.
        case '\t': screen.column = std::min(screen.columns - 1, (screen.column / 8 + 1) * 8); break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                break;
            // The bytes after the first of a UTF-8 character join its cell.
            if (byte >= 0x80 && byte < 0xc0 && (screen.column > 0 || screen.wrapPending)) {
                // With a wrap pending the cursor still stands on the last character, otherwise one
                // to its right. The bytes C3 A9 at column 0 thus share cell 0 and leave the cursor
                // at 1.
                int last = screen.wrapPending ? screen.column : screen.column - 1;
                cellAt(screen, screen.row, last) += c;
                break;
            }
            printCharacter(screen, std::string(1, c));
        }
    }
}

void resizeScreen(Screen& screen, int columns)
{
    screen.columns = columns;
    // What is cut here is lost; widening later does not bring it back.
    for (std::vector<std::string>& cells : screen.cells)
        if ((int)cells.size() > columns)
            cells.resize((size_t)columns);
    // Going from 80 to 40 columns moves a cursor at 60 to 39, the new last column.
    screen.column = std::min(screen.column, columns - 1);
    screen.wrapPending = false;
}

std::string screenRow(const Screen& screen, int row)
{
    std::string text;
    // A row never drawn, or a negative one, gives an empty text.
    if (row >= 0 && row < (int)screen.cells.size())
        for (const std::string& cell : screen.cells[(size_t)row])
            text += cell;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
