// SPDX-License-Identifier: MIT
// What a piece of client code, run inside the test program, writes.
#ifndef TESTS_SUPPORT_CAPTURE_H
#define TESTS_SUPPORT_CAPTURE_H

#include <functional>
#include <string>

struct Captured {
    std::string out; // standard output, the library's buffered output included
    std::string err; // standard error
};

// Runs clientCode with standard output and standard error caught in
// files and standard input empty, so that no server it starts can wait
// on it; then puts all three back.
Captured capture(const std::function<void()>& clientCode);

#endif
