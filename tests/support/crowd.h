// SPDX-License-Identifier: MIT
// Test support: several people on one network at once. Browsers run at the
// same time, each from a working folder of its own, and each sends its
// requests "ask KEY B N" (B the browser's number, N the request's) to the
// asking server, whose reply "rec KEY B N" starts the recording server.
// The recorder notes the process that started it, which is the browser
// that took the reply: every reply must reach the browser that asked,
// once.
#ifndef TESTS_SUPPORT_CROWD_H
#define TESTS_SUPPORT_CROWD_H

#include <string>
#include <sys/types.h>
#include <vector>

// What a recorder log shows of requests 1 to requests of each browser.
struct CrowdTally {
    int asked = 0;
    int lost = 0;       // never recorded
    int crossed = 0;    // recorded in a browser other than the one that asked
    int duplicated = 0; // recorded more than once (each further record)
    int strays = 0;     // lines that name no request that was asked
    std::string describe() const;
    bool clean() const { return lost == 0 && crossed == 0 && duplicated == 0 && strays == 0; }
};

// Counts a recorder log, one line "PID B N" for each start of the
// recorder: the browser of process PID ran the reply to request N of
// browser B. browsers[B] is browser B's process.
CrowdTally tallyCrowdLog(const std::string& log, const std::vector<pid_t>& browsers, int requests);

// The asking server in the library's form (a C++ server built against
// libmorvalo), as built.
std::string crowdAskerPath();

// A shell asker's way of answering: the shell servers' idiom (the
// browser's own file, else Return.txt), or Return.txt always, as a server
// that knows nothing of a browser's own file does.
enum class ShellAnswer { idiom, sharedFile };

// Lays the two servers out in the network folder netDir (with its
// trailing "/"): rec, which adds its line to logPath, and ask: a copy of
// askerProgram, or, when that is empty, a shell script that answers as
// shellAnswer says.
void installCrowdServers(const std::string& netDir, const std::string& askerProgram,
                         const std::string& logPath, ShellAnswer shellAnswer = ShellAnswer::idiom);

// Makes the working folder path, with its C:/NetworkSetting.txt naming
// networkPath.
void makeWorkingFolder(const std::string& path, const std::string& networkPath);

struct CrowdRun {
    CrowdTally tally;
    // What went wrong besides: a browser that did not end in time, did
    // not end with status 0, or printed anything but its prompts.
    std::vector<std::string> faults;
};

// Runs the browser (3.26E, key "KEY") once in each working folder, all at
// the same time, each with requests requests, and tallies logPath. Each
// browser gets at most timeoutSeconds.
CrowdRun runCrowd(const std::vector<std::string>& workDirs, int requests, const std::string& logPath,
                  int timeoutSeconds);

#endif
