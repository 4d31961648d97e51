// SPDX-License-Identifier: MIT
#include "crowd.h"

#include "files.h"
#include "network.h"
#include "transcripts.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a crowd of browsers against an asking and a recording server and judges the outcome from
// the recorder's log. The servers and working folders must be in place before runCrowd, which
// writes each browser's input, starts them all, waits with one common deadline, and then checks
// exit status and printed text. The process numbers it collected go to tallyCrowdLog, which
// compares them with those in the log. A browser's position in the list is its number throughout,
// in the requests as well as in the log.
std::string CrowdTally::describe() const
{
    return std::to_string(asked) + " asked: " + std::to_string(lost) + " lost, " + std::to_string(crossed)
        + " crossed, " + std::to_string(duplicated) + " duplicated, " + std::to_string(strays) + " stray lines";
}

// With browsers {700, 701} and 2 requests, the log "700 0 1", "700 1 2", "701 1 2" gives 4 asked.
// The second line is crossed, as browser 1 is process 701, and the third is a duplicate of it.
// Requests 0/2 and 1/1 have no record, so 2 are lost.
CrowdTally tallyCrowdLog(const std::string& log, const std::vector<pid_t>& browsers, int requests)
{
    CrowdTally tally;
    tally.asked = (int)browsers.size() * requests;
    std::map<std::pair<int, int>, int> records;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        long process = 0;
        int browser = -1, request = 0;
        std::string rest;
        // A fourth word makes the line a stray as well. The range checks also keep the index into
        // browsers below within bounds.
        if (!(words >> process >> browser >> request) || (words >> rest) || browser < 0
            || browser >= (int)browsers.size() || request < 1 || request > requests) {
            tally.strays++;
            continue;
        }
        if (++records[{browser, request}] > 1)
            tally.duplicated++;
        if (process != (long)browsers[(size_t)browser])
            tally.crossed++;
    }
    // A crossed record still counts as a record, so the same request is not reported as lost too.
    for (int browser = 0; browser < (int)browsers.size(); browser++)
        for (int request = 1; request <= requests; request++)
            if (records.find({browser, request}) == records.end())
                tally.lost++;
    return tally;
}

std::string crowdAskerPath()
{
    return CROWD_ASKER_PATH;
}

void installCrowdServers(const std::string& netDir, const std::string& askerProgram, const std::string& logPath,
                         ShellAnswer shellAnswer)
{
    for (const char* name : {"ask", "rec"})
        if (mkdir((netDir + name).c_str(), 0755) != 0)
            throw std::runtime_error("cannot make " + netDir + name);
    // One short line in one write, appended: lines of recorders that run at
    // the same time never mix.
    writeExecutable(netDir + "rec/rec.exe", "#!/bin/sh\nprintf '%s %s %s\\n' \"$PPID\" \"$2\" \"$3\" >> '" + logPath
                                                 + "'\n");
    if (!askerProgram.empty()) {
        writeExecutable(netDir + "ask/ask.exe", readFile(askerProgram));
        return;
    }
    // Neither Key.txt nor NetworkSetting.txt needs a final newline: read then returns non-zero but
    // still fills the variable, and the script goes on regardless. A wrong key ends the script
    // with status 0 and no reply.
    writeExecutable(netDir + "ask/ask.exe", "#!/bin/sh\n"
                                            "read -r net < C:/NetworkSetting.txt\n"
                                            "read -r key < \"${net}Key.txt\"\n"
                                            "[ \"$1\" = \"$key\" ] || exit 0\n"
                                            "reply=\"rec $1 $2 $3\"\n"
                                            "printf '%s' \"$reply\" > \""
                                                + std::string(shellAnswer == ShellAnswer::idiom
                                                                  ? "${MORVALO_REPLY_FILE:-${net}Return.txt}"
                                                                  : "${net}Return.txt")
                                                + "\"\n");
}

void makeWorkingFolder(const std::string& path, const std::string& networkPath)
{
    // "C:" is an ordinary folder here, so the relative path C:/NetworkSetting.txt is found from
    // the working folder. The parent of path must exist and path itself must not.
    if (mkdir(path.c_str(), 0755) != 0 || mkdir((path + "/C:").c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path);
    writeFile(path + "/C:/NetworkSetting.txt", networkPath);
}

namespace {

// A browser of the crowd: its input and output are files beside its
// working folder.
struct CrowdBrowser {
    pid_t pid = -1;
    std::string outPath;
    bool ended = false;
    int status = 0;
};

CrowdBrowser startCrowdBrowser(const std::string& workDir, int number, int requests)
{
    CrowdBrowser browser;
    // The input has requests + 2 lines, counting /foff and /end; runCrowd expects the same number
    // of prompts, 102 for 100 requests.
    std::string input = "/foff\n";
    for (int request = 1; request <= requests; request++)
        input += "ask KEY " + std::to_string(number) + " " + std::to_string(request) + "\n";
    input += "/end\n";
    std::string inPath = workDir + ".in";
    browser.outPath = workDir + ".out";
    writeFile(inPath, input);
    std::string program = programPath("morvalo");
    browser.pid = fork();
    if (browser.pid < 0)
        throw std::runtime_error("fork failed");
    if (browser.pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(browser.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // From here to execl the child leaves only through _exit, so that it never runs on as a
        // second copy of the test. The codes 125 to 127 tell which step failed.
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(125);
        // Drops the spare in and out along with descriptors inherited from the test, such as pipes
        // that would otherwise be held open.
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        // An ignored SIGCHLD would survive exec, and the browser could then not wait for its
        // servers.
        signal(SIGCHLD, SIG_DFL);
        execl(program.c_str(), program.c_str(), "KEY", (char*)nullptr);
        _exit(127);
    }
    return browser;
}

} // namespace

CrowdRun runCrowd(const std::vector<std::string>& workDirs, int requests, const std::string& logPath,
                  int timeoutSeconds)
{
    std::vector<CrowdBrowser> browsers;
    for (size_t number = 0; number < workDirs.size(); number++)
        browsers.push_back(startCrowdBrowser(workDirs[number], (int)number, requests));
    // One deadline for the whole crowd, counted from when the last browser was started.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    CrowdRun run;
    for (size_t left = browsers.size(); left > 0;) {
        for (CrowdBrowser& browser : browsers) {
            if (!browser.ended && waitpid(browser.pid, &browser.status, WNOHANG) == browser.pid) {
                browser.ended = true;
                left--;
            }
        }
        // The test for left keeps a crowd whose last browser has just ended from being treated as
        // late.
        if (left > 0 && std::chrono::steady_clock::now() > deadline) {
            for (CrowdBrowser& browser : browsers) {
                if (browser.ended)
                    continue;
                kill(browser.pid, SIGKILL);
                // Reaps the killed browser and fills in its status, normally 9 for SIGKILL, so the
                // check below adds a second fault for it.
                waitpid(browser.pid, &browser.status, 0);
                browser.ended = true;
                run.faults.push_back("browser " + std::to_string(browser.pid) + " did not end in time");
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each browser prints its prompts and nothing else: the servers of the
    // crowd are silent.
    const std::string transcript = banner326 + std::string((size_t)requests + 2, '>') + closing326;
    std::vector<pid_t> processes;
    for (const CrowdBrowser& browser : browsers) {
        processes.push_back(browser.pid);
        // The fault shows the raw wait status: an exit code of 127 appears as 32512, which is 127
        // * 256.
        if (!WIFEXITED(browser.status) || WEXITSTATUS(browser.status) != 0)
            run.faults.push_back("browser " + std::to_string(browser.pid) + " ended with status "
                                 + std::to_string(browser.status));
        std::string out = readFile(browser.outPath);
        if (out != transcript)
            run.faults.push_back("browser " + std::to_string(browser.pid) + " printed: " + out.substr(0, 400));
    }
    // readFile throws on a missing file. If no recorder ever ran, the empty text makes every
    // request count as lost.
    run.tally = tallyCrowdLog(fileExists(logPath) ? readFile(logPath) : "", processes, requests);
    return run;
}
