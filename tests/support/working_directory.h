// SPDX-License-Identifier: MIT
// For tests that run library code in the test program itself: the
// working directory changed for a scope, and changed back at its end.
#ifndef TESTS_SUPPORT_WORKING_DIRECTORY_H
#define TESTS_SUPPORT_WORKING_DIRECTORY_H

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

struct WorkingDirectory {
    explicit WorkingDirectory(const std::string& dir)
    {
        entered = getcwd(previous, sizeof previous) && chdir(dir.c_str()) == 0;
        if (!entered)
            ADD_FAILURE() << "cannot enter " << dir;
    }
    ~WorkingDirectory()
    {
        if (entered && chdir(previous) != 0)
            ADD_FAILURE() << "cannot return to " << previous;
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool entered;
    char previous[4096];
};

#endif
