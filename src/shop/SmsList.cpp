/*
 * Turns the panel's sent messages into the list's rows, and its kind and delivery codes into what
 * a screen can show, without keeping state.
 */
#include "shop/SmsList.h"

namespace SmsList {

Row rowOf(const SmsPanelRequests::SentMessage &m)
{
    Row r;
    r.messageId = m.messageId;
    r.mobile = m.mobile;
    r.personId = m.personId;
    // The panel counts seconds, the row milliseconds: 1700000000 becomes 1700000000000.
    r.sendTime = m.sendDateTime * 1000;
    r.kind = m.draftKey;
    r.deliveryState = m.deliveryState;
    return r;
}

QString kindName(const QString &draftKey)
{
    if (draftKey == QLatin1String("debt"))
        return QStringLiteral("مانده حساب");
    if (draftKey == QLatin1String("recive"))
        return QStringLiteral("دریافت");
    if (draftKey == QLatin1String("sell"))
        return QStringLiteral("فروش");
    return {};
}

State stateOf(int deliveryState)
{
    if (deliveryState == 1)
        return State::Delivered;
    if (deliveryState == 7)
        return State::Failed;
    return State::Pending;
}

} // namespace SmsList
