// SPDX-License-Identifier: MIT
// The asking server of the crowd tests (crowd.h), written against the
// library for server authors as any author's server is: started as
// "ask KEY B N", it answers "rec KEY B N" through the library's reply
// writer.
#include <morvalo/morvalo.h>

#include <stdio.h>

int main(int argc, char** argv)
{
    if (!morvalo_begin(&argc, &argv, MORVALO_BEGIN_NEEDS_KEY) || argc != 4)
        return 0;
    char reply[MORVALO_REPLY_MAX_CHARS + 1];
    int length = snprintf(reply, sizeof reply, "rec %s %s %s", argv[1], argv[2], argv[3]);
    if (length > 0 && length < (int)sizeof reply)
        morvalo_write_reply(reply);
    return 0;
}
