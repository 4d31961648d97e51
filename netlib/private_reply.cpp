// SPDX-License-Identifier: MIT
// Taking the reply, the private file first: what every platform shares.
#include "private_reply.h"

#include "netlib.h"
#include "os.h"
#include "reply.h"

int takeOwnReply()
{
    return takePrivateReply() || takeReply();
}

void removeReplyVariable()
{
    removeVariable(privateReplyVariable);
}
