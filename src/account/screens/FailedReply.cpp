/*
 * Picks the user's message for a failed request by whether any reply came back.
 */
#include "account/screens/FailedReply.h"

#include "core/ConnectionErrors.h"
#include "core/CustomHttpClient.h"
#include "ui/MyPopup.h"

void tellFailedReply(const HttpReply &reply)
{
    if (reply.failedWithoutReply())
        MyPopup::noIntenet();
    else
        Common::handel_connection_error(reply);
}
