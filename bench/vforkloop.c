// SPDX-License-Identifier: MIT
/* The bare launch loop: vfork, execve and waitpid of one program, COUNT
   times, with the argument vector a client of the network hands a server. */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/* In a function of its own, so the child of vfork touches none of the
   loop's variables. */
static pid_t start(const char* path, char* const* argv)
{
    pid_t child = vfork();
    if (child == 0) {
        execve(path, argv, environ);
        _exit(127);
    }
    return child;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    char* childArgv[] = {"param", NULL};
    long count = atol(argv[2]);
    for (long i = 0; i < count; i++) {
        pid_t child = start(argv[1], childArgv);
        if (child < 0)
            return 1;
        int status;
        while (waitpid(child, &status, 0) < 0)
            ;
    }
    return 0;
}
