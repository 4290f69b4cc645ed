#pragma once

#include "shop/SmsPanelRequests.h"

#include <QString>

// What the text-message list keeps of a sent message: the text itself is not kept, the
// delivery check fetches it.
namespace SmsList {

struct Row
{
    qint64 messageId = 0;
    QString mobile;
    qint64 personId = 0;
    qint64 sendTime = 0; // milliseconds since the epoch
    QString kind; // "draft_key" as it came
    int deliveryState = 0; // 1 delivered, 7 failed, else pending
};

Row rowOf(const SmsPanelRequests::SentMessage &m);

// "مانده حساب", "دریافت", "فروش"; nothing for any other kind.
QString kindName(const QString &draftKey);

enum class State { Delivered, Failed, Pending };
State stateOf(int deliveryState);

} // namespace SmsList
