// SPDX-License-Identifier: MIT
#include "capture.h"

#include "console.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Catches output at descriptor level, so that it also holds what programs started by the client
// code write. capture points descriptors 0 to 2 elsewhere, runs the code, restores them, and then
// reads both files back through contentOf.
std::string contentOf(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

} // namespace

Captured capture(const std::function<void()>& clientCode)
{
    // What was written before belongs to nobody's capture.
    outFlush();
    fflush(stdout);
    fflush(stderr);
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    int saved[3];
    // The copies get numbers from 10 up and close on exec, so a started program does not inherit
    // the real streams.
    for (int fd = 0; fd < 3; fd++)
        saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(empty, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    clientCode();
    // Flushed before the descriptors are restored; otherwise buffered text would land in the real
    // output.
    outFlush();
    fflush(stdout);
    fflush(stderr);
    for (int fd = 0; fd < 3; fd++) {
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    close(empty);
    Captured result;
    result.out = contentOf(out);
    result.err = contentOf(err);
    fclose(out);
    fclose(err);
    return result;
}
