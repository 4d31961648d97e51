// SPDX-License-Identifier: MIT
// Shared pieces of the fuzz targets: a throw-away network on a memory
// file system, standard input fed from a file, and a process layer that
// records launches instead of making them.
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include "files.h" // writeFile, readFile: the tests' own

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lays out <tmp>/work/C:/NetworkSetting.txt naming <tmp>/net/ (with
// Key.txt "KEY" and an empty Return.txt), makes <tmp>/work the current
// folder and sends standard output to /dev/null. Once per process;
// returns the network path.
const std::string& fuzzNetwork();
std::string fuzzNetFile(const std::string& name);

// Makes standard input a regular file that holds content, read from its
// start. The console's buffered input must have been released first.
void feedStandardInput(const std::string& content);

// Stops the fuzzer with a message when a property does not hold.
void require(bool holds, const char* what);
#define REQUIRE(condition) require((condition), #condition)

// The recording process layer. Every launch it is handed must name
// NAME/NAME.exe directly inside the network directory with a plain NAME,
// and its path and command line must fit the launch's work area; it then
// leaves the next planned reply in Return.txt and returns the planned
// launch result.
struct LaunchPlan {
    std::vector<std::string> replies; // one per launch, in order
    bool repeatLastReply = false;     // keep answering with the last one
    int launchResult = 0;
};
void planLaunches(const LaunchPlan& plan);
int launchCount();

// Cuts data into fields at each byte 0x01 (the separator of the targets'
// inputs).
std::vector<std::string> splitFields(const uint8_t* data, size_t size);

#endif
