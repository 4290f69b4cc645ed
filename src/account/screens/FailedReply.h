#pragma once

struct HttpReply;

// Tells the user why an account request failed: the no-network message when nothing came back,
// otherwise the failure with its code.
void tellFailedReply(const HttpReply &reply);
