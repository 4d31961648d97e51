// SPDX-License-Identifier: MIT
#include "co_user.h"

#include <errno.h>
#include <ftw.h>
#include <grp.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Plays other users by forking a child that gives up root, and changes files' owners to match.
// runAsUser is startAsUser plus the wait for the result, while a child left running is ended
// through stopStartedUser.
const UserIds coUser = {65534, 65534, {}};
const UserIds plainOwner = {64101, 64101, {}};
const char notRootReason[] = "another user can only be played by a test that runs as root";

bool canBecomeOtherUsers()
{
    return geteuid() == 0;
}

int startAsUser(const UserIds& user, const std::function<int()>& work)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
    // The user id goes last, because without root the groups could no longer be set. The final
    // setuid(0) has to fail, which proves that root cannot be regained.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0
        || setuid(0) == 0)
        _exit(126);
    // _exit skips the exit handlers and stdio buffers copied from the parent. A result of 126
    // would read as a failed change of user.
    _exit(work() & 0xff);
}

void stopStartedUser(int child)
{
    // kill with -1 would signal every process it may, and with 0 the test's own group.
    if (child <= 0)
        return;
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

int runAsUser(const UserIds& user, const std::function<int()>& work)
{
    pid_t child = startAsUser(user, work);
    if (child < 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 126)
        return -1;
    return WEXITSTATUS(status);
}

namespace {

// The user nftw's callback gives everything it meets to.
const UserIds* newOwner = nullptr;

int giveToNewOwner(const char* path, const struct stat*, int, struct FTW*)
{
    // lchown changes a link itself, not its target; a non-zero return stops the walk.
    return lchown(path, newOwner->uid, newOwner->gid);
}

} // namespace

void handOver(const std::string& path, const UserIds& user)
{
    // nftw passes no argument through to its callback, hence the shared pointer.
    newOwner = &user;
    if (nftw(path.c_str(), giveToNewOwner, 16, FTW_PHYS) != 0)
        throw std::runtime_error("cannot hand " + path + " over");
}

void openToEveryone(const std::string& folder)
{
    if (chmod(folder.c_str(), 0755) != 0)
        throw std::runtime_error("cannot open " + folder);
}
