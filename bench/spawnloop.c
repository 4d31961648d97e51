// SPDX-License-Identifier: MIT
/* The reference launch loop: posix_spawn and waitpid, COUNT times. */
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    char* childArgv[] = {"param", NULL};
    long count = atol(argv[2]);
    for (long i = 0; i < count; i++) {
        pid_t child;
        if (posix_spawn(&child, argv[1], NULL, NULL, childArgv, environ) != 0)
            return 1;
        int status;
        while (waitpid(child, &status, 0) < 0)
            ;
    }
    return 0;
}
