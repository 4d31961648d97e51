// SPDX-License-Identifier: MIT
// Taking the reply, the private file first: what every platform shares.
#include "private_reply.h"

#include "netlib.h"

int takeOwnReply()
{
    return takePrivateReply() || takeReply();
}
