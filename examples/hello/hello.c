/* SPDX-License-Identifier: MIT */
/*
 * hello: a server of one's own, written in C.
 *
 * It works only when its argument 1 is the access key, greets whoever its
 * further arguments name on the console it shares with the browser, and
 * leaves the request "clocker KEY" as its reply: the browser runs that
 * next, so the time follows.
 *
 * Build it against an installed library with CMake (see CMakeLists.txt
 * beside it), and add it to a network as the server hello:
 *     morvalo-netsetup add NETWORK hello build/hello
 */
#include <morvalo/morvalo.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    /* Arguments by the network's rule, the setting, and the key gate: a
     * server that is not given the key ends without a word. */
    if (!morvalo_begin(&argc, &argv, MORVALO_BEGIN_NEEDS_KEY))
        return 0;

    printf("Hello");
    for (int i = 2; i < argc; i++)
        printf("%s %s", i == 2 ? "," : "", argv[i]);
    printf("! The time, from clocker:\n");

    char reply[MORVALO_REPLY_MAX_CHARS + 1];
    int length = snprintf(reply, sizeof reply, "clocker %s", argv[1]);
    int result = length >= 0 && (size_t)length < sizeof reply ? morvalo_write_reply(reply)
                                                               : MORVALO_REPLY_TOO_LONG;
    if (result != MORVALO_REPLY_WRITTEN)
        printf("hello: no reply (result %d)\n", result);
    return 0;
}
