// SPDX-License-Identifier: MIT
// The one entry point of every browser release: the release linked in
// decides how it runs.
#include "browser.h"

int main(int argc, char** argv)
{
    return thisRelease.run(argc, argv);
}
