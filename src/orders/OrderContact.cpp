/*
 * Turns a buyer's number into call and text addresses and passes an address to one replaceable
 * launcher function.
 */
#include "orders/OrderContact.h"

#include "shop/SendTextComposer.h"

#include <QUrl>

namespace OrderContact {

namespace {

Launcher &launcher()
{
    // A single launcher shared by launch() and setLauncher(), created on first use. It starts
    // empty, and launch() does nothing until one is set.
    static Launcher l;
    return l;
}

} // namespace

QString telAddress(const QString &mobile)
{
    const QString number = SendTextComposer::smsPhone(mobile);
    return number.isEmpty() ? QString() : QStringLiteral("tel://") + number;
}

QString smsAddress(const QString &mobile)
{
    const QString number = SendTextComposer::smsPhone(mobile);
    if (number.isEmpty())
        return {};
    return QStringLiteral("sms:") + number + QStringLiteral("&body=")
           + QString::fromLatin1(QUrl::toPercentEncoding(QString()));
}

void launch(const QString &address)
{
    if (address.isEmpty() || !launcher())
        return;
    launcher()(address);
}

void setLauncher(Launcher l) { launcher() = std::move(l); }

} // namespace OrderContact
