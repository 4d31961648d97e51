// SPDX-License-Identifier: MIT
// argecho: shows the arguments it was started with and, asked by "-f",
// the first four entries of its environment.
#include "console.h"
#include "netlib.h"
#include "startup.h"
#include "text.h"

int main(int argc, char** argv, char** envp)
{
    if (!beginProgram(argc, argv, START_REPORTS_SETTING | START_NEEDS_KEY))
        return finishProgram();

    int listEnvironment = 0;
    for (int i = 0; i < argc; i++) {
        if (textEqual(argv[i], "-f"))
            listEnvironment = 1;
        if (i == 1)
            continue; // the access key is never shown
        outText(argv[i]);
        outText("\n");
    }
    if (listEnvironment) {
        outText("\nparametrs:\n");
        int more = envp != nullptr;
        for (int i = 0; i < 4; i++) {
            if (more && envp[i] == nullptr)
                more = 0;
            if (more)
                outText(envp[i]);
            outText("\n");
        }
    }
    waitForEnter();
    return finishProgram();
}
