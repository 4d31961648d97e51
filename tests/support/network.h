// SPDX-License-Identifier: MIT
// Test support: a throw-away network in a fresh temporary folder, and a
// runner that starts a real program in it and captures what it writes.
#ifndef TESTS_SUPPORT_NETWORK_H
#define TESTS_SUPPORT_NETWORK_H

#include "co_user.h"
#include "files.h"

#include <string>
#include <vector>

struct RunResult {
    std::string out;   // standard output, byte for byte
    std::string err;   // standard error (sanitizer reports land here)
    int status = -1;   // exit status when the program exited
    int signal = 0;    // the signal that ended it, if any
    bool timedOut = false;
};

struct RunOptions {
    std::string input;              // standard input
    bool inputFromFile = false;     // a regular file instead of a pipe
    std::string inputPath;          // this file as standard input instead
    bool childSignalIgnored = false; // start the program with SIGCHLD ignored
    bool customEnvironment = false; // use environment instead of ours
    std::vector<std::string> environment;
    int timeoutSeconds = 30;
    std::string workDir;            // default: the network's working folder
    const UserIds* user = nullptr;  // run as this user (the test runs as root)
};

// The deliverables, as built; with NETWORK_PROGRAM_DIR set, the ones in
// that folder (an installed bin folder).
std::string programPath(const std::string& name);
// Whether standard error holds a report of the address or undefined-
// behaviour checks (builds with sanitizer flags).
bool hasSanitizerReport(const std::string& err);

class TestNetwork {
public:
    // Lays out <tmp>/work/C:/NetworkSetting.txt naming <tmp>/net/, with
    // the key file holding key (no line break) and an empty reply file.
    explicit TestNetwork(const std::string& key = "KEY");
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    const std::string& root() const { return root_; }
    std::string workDir() const { return root_ + "/work"; }
    // The network path with its trailing slash.
    std::string netDir() const { return root_ + "/net/"; }
    std::string settingFile() const { return workDir() + "/C:/NetworkSetting.txt"; }

    // Takes the network's setting away: the setting file is left empty,
    // or removed.
    void dropSetting(bool leaveEmptyFile) const;

    // Copies a built program (by deliverable name) in as NAME/NAME.exe.
    void installServer(const std::string& serverName, const std::string& program);
    // Writes NAME/NAME.exe as an executable /bin/sh script with this body.
    void writeScriptServer(const std::string& serverName, const std::string& body);

    // Runs a program (full path) with the arguments after argument 0.
    RunResult run(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options = RunOptions()) const;
    RunResult run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input) const;

private:
    std::string root_;
};

#endif
