/*
 * Converts between discount code records and the two-text rows that the base page edits. Reading
 * turns each record into a row and hands the rows to readDone; saving takes the rows back, checks
 * them and sends the checked list. Both replies go through a guarded pointer, because the page may
 * be closed while a request is running.
 */
#include "shop/screens/ActivityOnlineOffCodes.h"

#include "shop/OnlineShopForms.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QPointer>

ActivityOnlineOffCodes::ActivityOnlineOffCodes(const std::optional<QList<OffCode>> &shown, QWidget *parent)
    : OnlineShopRowsPage(QStringLiteral("ActivityOnlineOffCodes"),
                         {QStringLiteral("لیست کد تخفیف"), QStringLiteral("کد تخفیف"), QStringLiteral("درصد تخفیف")},
                         parent)
{
    if (!shown) {
        start();
        return;
    }
    QList<Row> rows;
    for (const OffCode &x : *shown)
        rows.append({x.code, x.percent});
    start(rows);
}

bool ActivityOnlineOffCodes::sendRead()
{
    QPointer<ActivityOnlineOffCodes> self(this);
    return OnlineShop::getOffCode(this, [self](const OnlineShop::Result<QList<OffCode>> &r) {
        if (!self)
            return;
        QList<Row> values;
        for (const OffCode &c : r.value)
            values.append({c.code, c.percent});
        // The kind goes along with the rows, so a failed read is reported to the base page by the
        // same call.
        self->readDone(r.kind, values);
    });
}

QList<QWidget *> ActivityOnlineOffCodes::helpViews()
{
    MyText::Options o;
    o.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *t =
        new MyText(QStringLiteral("در این قسمت می‌توانید کد تخفیف ایجاد کنید."), o);
    t->setObjectName(QStringLiteral("help1"));
    t->setContentsMargins(16, 2, 16, 2);
    return {t};
}

void ActivityOnlineOffCodes::save()
{
    // Until the list has been read, the rows do not stand for the server's codes and must not be
    // sent as such.
    if (!loaded())
        return;
    QList<OffCode> typed;
    for (const Row &r : rows())
        typed.append({r.first, r.second});
    const auto check = OnlineShopForms::offCodes(typed);
    if (!check.ok()) {
        Common::showSnackBar(check.message, MyIcons::Kind::Warning);
        return;
    }
    // The wait is up before the request. If updateOffCode returns false it is taken down here;
    // otherwise afterListUpdate handles the reply.
    OnlineShopViews::showSending(this);
    QPointer<ActivityOnlineOffCodes> self(this);
    if (!OnlineShop::updateOffCode(check.list, this, [self](const OnlineShop::Result<bool> &r) {
            if (self)
                OnlineShopViews::afterListUpdate(self, r);
        }))
        Common::dismissWait();
}
