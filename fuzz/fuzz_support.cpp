// SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include "arguments.h"
#include "console.h"
#include "netlib.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty until fuzzNetwork has made the temporary folder. feedStandardInput builds its file's path
// from it without checking, so fuzzNetwork has to run first.
std::string root;
// Ends in a slash, so file names are appended directly. Being non-empty also marks the network as
// laid out.
std::string netPath;
LaunchPlan currentPlan;
int launches;

void makeDir(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        require(false, "cannot make the network's folders");
}

void removeNetwork()
{
    // The error_code overload reports a failure instead of throwing, which inside an exit handler
    // would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Refusing both separators and the two dot names keeps NAME/NAME.exe one folder below the network
// path: "a/b" and ".." fail, "a.b" passes.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= SERVER_NAME_MAX && name != "." && name != ".."
        && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

} // namespace

void require(bool holds, const char* what)
{
    if (holds)
        return;
    fprintf(stderr, "property failed: %s\n", what);
    // abort skips the atexit handlers, so after a failed property the temporary folder stays on
    // disk.
    abort();
}

const std::string& fuzzNetwork()
{
    if (!netPath.empty())
        return netPath;
    const char* shm = "/dev/shm";
    struct stat info;
    const char* tmp = stat(shm, &info) == 0 && access(shm, W_OK) == 0 ? shm : "/tmp";
    std::string pattern = std::string(tmp) + "/netfuzzXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy of the pattern.
    buffer.push_back('\0');
    require(mkdtemp(buffer.data()) != nullptr, "mkdtemp");
    root = buffer.data();
    atexit(removeNetwork);
    netPath = root + "/net/";
    makeDir(root + "/work");
    makeDir(root + "/work/C:");
    makeDir(root + "/net");
    writeFile(root + "/work/C:/NetworkSetting.txt", netPath);
    writeFile(netPath + "Key.txt", "KEY");
    writeFile(netPath + "Return.txt", "");
    // From here the relative name C:/NetworkSetting.txt leads to the file just written under work.
    require(chdir((root + "/work").c_str()) == 0, "chdir to the work folder");
    int devNull = open("/dev/null", O_WRONLY);
    require(devNull >= 0 && dup2(devNull, 1) == 1, "standard output to /dev/null");
    close(devNull);
    feedStandardInput("");
    return netPath;
}

std::string fuzzNetFile(const std::string& name)
{
    return fuzzNetwork() + name;
}

void feedStandardInput(const std::string& content)
{
    // Must come before dup2: the release seeks descriptor 0 back, and afterwards that would move
    // the new file's position.
    inputRelease(); // drops whatever the console still holds of the last input
    std::string path = root + "/stdin.txt";
    writeFile(path, content);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0 && dup2(fd, 0) == 0, "standard input from a file");
    close(fd);
}

void planLaunches(const LaunchPlan& plan)
{
    currentPlan = plan;
    // The count is also the index into the plan's replies, so each plan starts at its first reply.
    launches = 0;
}

int launchCount()
{
    return launches;
}

std::vector<std::string> splitFields(const uint8_t* data, size_t size)
{
    // Starting with one field means fields[0] exists even for empty data; a trailing 0x01 adds an
    // empty last field.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0x01)
            fields.emplace_back();
        else
            fields.back().push_back((char)data[i]);
    }
    return fields;
}

// The process layer of the fuzz targets, which never run at a terminal.
int prepareToOutliveInterrupts()
{
    return 0;
}

ServerEnd startProgram(const char* path, char* commandLine, int wait)
{
    REQUIRE(wait == PROGRAM_WAITED_FOR);
    REQUIRE(strlen(path) < LAUNCH_PART_CAPACITY);
    REQUIRE(strlen(commandLine) < LAUNCH_PART_CAPACITY);
    REQUIRE(strncmp(commandLine, " param ", COMMAND_LINE_HEAD_LENGTH) == 0);

    // networkPath, then NAME/NAME.exe with a plain NAME: nothing else.
    std::string full = path;
    const std::string& net = fuzzNetwork();
    REQUIRE(full.compare(0, net.size(), net) == 0);
    std::string inside = full.substr(net.size());
    size_t slash = inside.find('/');
    REQUIRE(slash != std::string::npos);
    std::string name = inside.substr(0, slash);
    REQUIRE(isPlainName(name));
    REQUIRE(inside == name + "/" + name + ".exe");

    // The words the started program would receive must fit as well.
    char wordStore[LAUNCH_WORK_AREA];
    char* words[LAUNCH_WORDS_MAX];
    // The skipped first word is "param". A result of -1, too many words or a full store, is
    // accepted here.
    int count = splitCommandLine(commandLine, 1, wordStore, sizeof wordStore, words, LAUNCH_WORDS_MAX, nullptr);
    REQUIRE(count >= -1 && count <= LAUNCH_WORDS_MAX);

    // With replies A and B, launches 1 and 2 leave A and B; a third leaves B again if
    // repeatLastReply is set, otherwise Return.txt stays untouched, as it does with no replies.
    if (!currentPlan.replies.empty()) {
        size_t index = (size_t)launches;
        if (index < currentPlan.replies.size())
            writeFile(net + "Return.txt", currentPlan.replies[index]);
        else if (currentPlan.repeatLastReply)
            writeFile(net + "Return.txt", currentPlan.replies.back());
    }
    launches++;
    return {currentPlan.launchResult, SERVER_NOT_INTERRUPTED};
}
