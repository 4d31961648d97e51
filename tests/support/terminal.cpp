// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the terminal shows, waiting at most milliseconds for it;
// false when the program's side is gone.
bool readShown(TerminalRun& run, int milliseconds)
{
    pollfd ready = {run.terminal, POLLIN, 0};
    int got = poll(&ready, 1, milliseconds);
    if (got <= 0)
        return got == 0 || errno == EINTR;
    char buffer[4096];
    ssize_t n = read(run.terminal, buffer, sizeof buffer);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    run.screen.append(buffer, (size_t)n);
    return true;
}

} // namespace

TerminalRun startAtTerminal(const TestNetwork& net, const std::string& program,
                            const std::vector<std::string>& args, const std::string& home,
                            const std::vector<std::string>& environment)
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
    size.ws_col = 200; // wide enough that no test line wraps
    TerminalRun run;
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
        setenv("TERM", "xterm", 1);
        setenv("HOME", home.c_str(), 1);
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
            deadline = Clock::now();
        }
    }
}

void collectFor(TerminalRun& run, int milliseconds)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !readShown(run, (int)left))
            return;
    }
}

struct termios terminalMode(const TerminalRun& run)
{
    struct termios mode = {};
    tcgetattr(run.device, &mode);
    return mode;
}

void closeTerminal(TerminalRun& run)
{
    close(run.terminal);
    close(run.device);
    run.terminal = run.device = -1;
}

int waitForEnd(TerminalRun& run, int seconds)
{
    if (run.pid < 0)
        return -1;
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        // Whatever it still shows is drained, so it never blocks on a full
        // terminal.
        readShown(run, 50);
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid || (done < 0 && errno != EINTR))
            break;
        if (Clock::now() >= deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            run.pid = -1;
            return -1;
        }
    }
    run.pid = -1;
    collectFor(run, 50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
