// SPDX-License-Identifier: MIT
#include "network.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a real program inside a disposable network folder and captures everything it writes. The
// TestNetwork constructor lays out the folders, the test then adds servers or drops the setting,
// and run starts a program there, while the destructor removes the tree. run prepares arguments,
// environment and descriptors before it forks; the parent then feeds input and drains both outputs
// in one poll loop, and reaps the child last. Since run ignores SIGPIPE for the whole test process
// and leaves it so, children have to set it back.
extern char** environ;

std::string programPath(const std::string& name)
{
    // Set to an installed bin folder, the tests run the installed programs.
    const char* installed = getenv("NETWORK_PROGRAM_DIR");
    // A variable that is set but empty counts as unset, so the build folder is used then.
    if (installed && *installed)
        return std::string(installed) + "/" + name;
    return std::string(NETWORK_BUILD_DIR) + "/bin/" + name;
}

bool hasSanitizerReport(const std::string& err)
{
    // The second text is needed because the undefined-behaviour checks report "file:line:column:
    // runtime error:" without naming a sanitizer on that line.
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

namespace {

void makeDir(const std::string& path)
{
    // An existing folder is fine, so a server can be written again under the same name. Just one
    // level is made, so parents have to come first.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
}

void setNonBlocking(int fd)
{
    // The current flags are read first, so that the others stay set.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

TestNetwork::TestNetwork(const std::string& key)
{
    root_ = makeTemporaryFolder("net");
    makeDir(root_ + "/work");
    makeDir(root_ + "/work/C:");
    makeDir(root_ + "/net");
    writeFile(settingFile(), netDir());
    writeFile(netDir() + "Key.txt", key);
    writeFile(netDir() + "Return.txt", "");
}

TestNetwork::~TestNetwork()
{
    // Best effort: a left-over temporary folder fails no test.
    removeTree(root_);
}

void TestNetwork::dropSetting(bool leaveEmptyFile) const
{
    // Emptying also makes the file again if it was removed before; removing it a second time
    // throws.
    if (leaveEmptyFile)
        writeFile(settingFile(), "");
    else if (remove(settingFile().c_str()) != 0)
        throw std::runtime_error("cannot remove " + settingFile());
}

void TestNetwork::installServer(const std::string& serverName, const std::string& program)
{
    makeDir(netDir() + serverName);
    writeExecutable(netDir() + serverName + "/" + serverName + ".exe", readFile(programPath(program)));
}

void TestNetwork::writeScriptServer(const std::string& serverName, const std::string& body)
{
    makeDir(netDir() + serverName);
    writeExecutable(netDir() + serverName + "/" + serverName + ".exe", "#!/bin/sh\n" + body);
}

RunResult TestNetwork::run(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input) const
{
    // The other options keep their defaults, so the input goes through a pipe.
    RunOptions options;
    options.input = input;
    return run(program, args, options);
}

RunResult TestNetwork::run(const std::string& program, const std::vector<std::string>& args,
                           const RunOptions& options) const
{
    std::vector<std::string> argStrings;
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argStrings, which must not change or grow before execve has used
    // them.
    for (std::string& arg : argStrings)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = options.environment;
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string dir = options.workDir.empty() ? workDir() : options.workDir;

    int inputFd = -1;
    int inPipe[2] = {-1, -1};
    // inputPath wins over inputFromFile, and the pipe is the last choice; with a file, both ends
    // of inPipe stay -1.
    if (!options.inputPath.empty()) {
        inputFd = open(options.inputPath.c_str(), O_RDONLY);
    } else if (options.inputFromFile) {
        std::string inputPath = root_ + "/stdin.txt";
        writeFile(inputPath, options.input);
        inputFd = open(inputPath.c_str(), O_RDONLY);
    } else {
        if (pipe(inPipe) != 0)
            throw std::runtime_error("pipe failed");
    }
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");

    pid_t child = fork();
    if (child == 0) {
        dup2(inputFd >= 0 ? inputFd : inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The copies of the pipe ends have to go: a write end of its own standard input, left
        // open, would keep the program from ever seeing end of file.
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        // Groups come first and the user last, because after setuid the process no longer has the
        // right to change its groups.
        if (options.user) {
            std::vector<gid_t> groups(options.user->groups.begin(), options.user->groups.end());
            if (setgroups(groups.size(), groups.data()) != 0 || setgid(options.user->gid) != 0
                || setuid(options.user->uid) != 0)
                _exit(126);
        }
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // An ignored signal stays ignored across execve, so both are set explicitly.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGCHLD, options.childSignalIgnored ? SIG_IGN : SIG_DFL);
        // With customEnvironment and an empty list the program starts with no variables at all.
        // Status 127 means that execve failed, 126 that the setup before it did.
        execve(argv[0], argv.data(), options.customEnvironment ? envp.data() : environ);
        _exit(127);
    }
    if (inputFd >= 0)
        close(inputFd);
    if (inPipe[0] >= 0)
        close(inPipe[0]);
    // While the parent held these write ends, its reads would never reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);

    RunResult result;
    size_t written = 0;
    int writeFd = inPipe[1];
    if (writeFd >= 0) {
        // A blocking write could stall on a full pipe while the program itself waits for its
        // output to be read. With 100000 bytes and a pipe that takes 65536, the first write is
        // short and written marks where the next one starts.
        setNonBlocking(writeFd);
        if (options.input.empty()) {
            close(writeFd);
            writeFd = -1;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    int outFd = outPipe[0], errFd = errPipe[0];
    // The loop ends when both outputs are closed, not when the child exits, so a server that still
    // holds them is waited for too.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (outFd >= 0)
            fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[count++] = {errFd, POLLIN, 0};
        if (writeFd >= 0)
            fds[count++] = {writeFd, POLLOUT, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        // What was read so far is kept; waitpid below then normally reports SIGKILL in
        // result.signal.
        if (left <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, count, (int)left) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < count; i++) {
            // A hang-up is reported here even though it was not asked for, and the read then
            // returns 0.
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == writeFd) {
                ssize_t n = write(writeFd, options.input.data() + written, options.input.size() - written);
                if (n > 0)
                    written += (size_t)n;
                // A program that stopped reading causes EPIPE here; the rest of the input is
                // dropped and its output is still collected.
                if (n < 0 && errno != EAGAIN) {
                    close(writeFd);
                    writeFd = -1;
                } else if (written == options.input.size()) {
                    close(writeFd);
                    writeFd = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == outFd ? result.out : result.err).append(buffer, (size_t)n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    if (writeFd >= 0)
        close(writeFd);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    // The programs never write to standard error; the servers a program
    // starts share it. A sanitizer report there fails the test that ran it,
    // whatever the test itself checks.
    if (hasSanitizerReport(result.err))
        ADD_FAILURE() << program << " (or a program it started) wrote a sanitizer report:\n"
                      << result.err;
    return result;
}
