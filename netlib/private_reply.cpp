// SPDX-License-Identifier: MIT
// Taking the reply, the private file first: what every platform shares.
#include "private_reply.h"

#include "netlib.h"

int takeOwnReply()
{
    const char* ownFile = privateReplyPath();
    // A file in the user's own folder, taken by the very rules of the
    // network's reply file.
    if (ownFile && privateReplyWaiting() && takeReplyFrom(ownFile))
        return 1;
    return takeReply();
}
