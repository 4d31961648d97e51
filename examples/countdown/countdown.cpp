// SPDX-License-Identifier: MIT
// countdown: a server of one's own, written in C++.
//
// "countdown KEY N" prints N and answers "countdown KEY N-1", so the
// browser runs it again, down to 1; then it answers "hello KEY from
// countdown", which starts the C server hello (examples/hello), whose own
// answer starts clocker: one typed line, a chain of servers.
//
// Built with the flags pkg-config gives for an installed library:
//     c++ -std=c++17 -o countdown countdown.cpp $(pkg-config --cflags --libs morvalo)
#include <morvalo/morvalo.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (!morvalo_begin(&argc, &argv, MORVALO_BEGIN_NEEDS_KEY))
        return 0;
    const std::string key = argv[1];

    // Counts from 1 to 9; anything else starts at 3.
    long from = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3;
    if (from < 1 || from > 9)
        from = 3;
    std::cout << "countdown: " << from << std::endl;

    const std::string next = from > 1 ? "countdown " + key + " " + std::to_string(from - 1)
                                      : "hello " + key + " from countdown";
    int result = morvalo_write_reply_bytes(next.data(), next.size());
    if (result != MORVALO_REPLY_WRITTEN)
        std::cout << "countdown: no reply (result " << result << ")" << std::endl;
    return 0;
}
