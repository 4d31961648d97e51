// SPDX-License-Identifier: MIT
/* A server for reply chains, installed as loop/loop.exe. Started with a
   count N above 1 it answers "loop N-1", its own name and the count left;
   otherwise it leaves the reply file empty and the chain ends. A count
   above the browser's chain bound runs the chain until the bound stops it. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    char path[512];
    int fd = open("C:/NetworkSetting.txt", O_RDONLY);
    if (fd < 0)
        return 0;
    long got = read(fd, path, 400);
    close(fd);
    if (got <= 0)
        return 0;
    path[got] = '\0';
    path[strcspn(path, "\r\n")] = '\0';
    strcat(path, "Return.txt");

    long count = argc > 1 ? atol(argv[1]) : 0;
    fd = open(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return 0;
    if (count > 1) {
        char reply[32];
        int length = snprintf(reply, sizeof reply, "loop %ld\n", count - 1);
        if (write(fd, reply, (size_t)length) < 0)
            count = 0;
    }
    close(fd);
    return 0;
}
