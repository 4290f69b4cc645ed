#pragma once

#include "core/ApiResponse.h"
#include "core/HttpExchange.h"
#include "core/RequestParams.h"

#include <QObject>
#include <QString>

#include <functional>

// The multipart request routine: one text part per field, 15 seconds for each of connecting,
// sending and receiving, and no more than the three together; a reply body beyond
// `maxReplyBytes` is aborted and answers serverError without a status code.
class MyPost
{
public:
    using Callback = std::function<void(const ApiResponse &)>;

    // `url` is host and path without a scheme ("https://" is put in front) or an https URL;
    // any other scheme is refused as a serverError without a request. `done` runs once,
    // asynchronously, unless `context` is destroyed first.
    static void post(const QString &url, const RequestFields &fields, QObject *context, Callback done,
                     qint64 maxReplyBytes = ReplySize::answer);

    static int phaseLimitMs() { return 15000; }
};
