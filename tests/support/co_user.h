// SPDX-License-Identifier: MIT
// Other users of one machine, for the tests of a network shared with them:
// code and programs run as an unprivileged user, never as root, so that
// the system's rights apply as they would to a real second user. The
// numbers need no entry in the user database.
#ifndef TESTS_SUPPORT_CO_USER_H
#define TESTS_SUPPORT_CO_USER_H

#include <functional>
#include <string>
#include <vector>

struct UserIds {
    unsigned uid;
    unsigned gid;
    std::vector<unsigned> groups; // supplementary groups
};

// Another local user who can write where the network lets them: the one
// who plants links, races and files of their own.
extern const UserIds coUser;
// A network's owner who is not root, where root's rights would hide what a
// plain user meets.
extern const UserIds plainOwner;

// Whether this process may become another user (it runs as root); a test
// that needs to skips with this reason otherwise.
bool canBecomeOtherUsers();
extern const char notRootReason[];

// Runs work in a child process that has become user (its groups, then
// its group, then its user id, for good); the child's exit status is
// work's result. -1 when the child could not become user or ended by a
// signal.
int runAsUser(const UserIds& user, const std::function<int()>& work);

// The same, left running beside the test: the child's process number, or
// -1. stopStartedUser ends that child (and only it) and waits for it.
int startAsUser(const UserIds& user, const std::function<int()>& work);
void stopStartedUser(int child);

// Gives path and everything below it to user (owner and group).
void handOver(const std::string& path, const UserIds& user);
// Lets every user into the folder and read it (a temporary folder is its
// owner's only).
void openToEveryone(const std::string& folder);

#endif
