// SPDX-License-Identifier: MIT
// Taking the reply, the private file first: what every platform shares.
#include "private_reply.h"

#include "capacities.h"
#include "netlib.h"
#include "textfile.h"

int takeOwnReply()
{
    const char* ownFile = privateReplyPath();
    // A file of the user's own folder: still never read or emptied through
    // a link.
    if (ownFile && privateReplyWaiting() && readFirstLine(ownFile, replyText, LINE_MAX_CHARS, LINKS_REFUSED) > 0)
        return emptyTextFile(ownFile);
    return takeReply();
}
