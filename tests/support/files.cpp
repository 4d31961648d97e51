// SPDX-License-Identifier: MIT
#include "files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// File helpers for the tests, working directly on descriptors and, where whole trees or file
// attributes are concerned, through shell commands. Paths for those commands pass through
// quotedForShell, which wraps them in single quotes and turns it's into 'it'\''s'. Failures to
// write, read or create throw, while the helpers that remove, protect or look something up report
// through their return value.
std::string quotedForShell(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

void writeFile(const std::string& path, const std::string& content)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    size_t written = 0;
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (written < content.size()) {
        ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        written += (size_t)n;
    }
    close(fd);
}

void writeExecutable(const std::string& path, const std::string& content)
{
    writeFile(path, content);
    if (chmod(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path + " executable");
}

std::string readFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + path);
    std::string content;
    char block[65536];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        // A read error ends the loop just as the end of the file does, and the caller gets what
        // was read so far.
        if (got <= 0)
            break;
        content.append(block, (size_t)got);
    }
    close(fd);
    return content;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    // stat follows links, so a link whose target is gone counts as not existing.
    return stat(path.c_str(), &info) == 0;
}

std::set<std::string> folderNames(const std::string& path)
{
    std::set<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.insert(entry->d_name);
    closedir(dir);
    return names;
}

std::string makeTemporaryFolder(const std::string& prefix)
{
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's, hence the
    // writable copy with its own terminator.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder like " + pattern);
    return name.data();
}

bool removeTree(const std::string& path)
{
    std::string quoted = quotedForShell(path);
    // The immutable flag goes first, since it would block both chmod and rm. The semicolons let
    // each step run whatever the one before returned, so the status is that of rm alone.
    std::string command = "chattr -R -i " + quoted + " 2>/dev/null; chmod -R u+rwx " + quoted
        + " 2>/dev/null; rm -rf " + quoted;
    return system(command.c_str()) == 0 && !fileExists(path);
}

bool makeFileUnwritable(const std::string& path)
{
    std::string command = "chattr +i " + quotedForShell(path) + " 2>/dev/null";
    if (system(command.c_str()) != 0)
        return false;
    // Opening the file for writing shows whether the flag really holds. Permission bits would not
    // do, as they do not stop root.
    int probe = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0)
        return true;
    close(probe);
    return false;
}

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // A path that cannot be resolved comes back unchanged.
    return realpath(path.c_str(), resolved) ? resolved : path;
}
