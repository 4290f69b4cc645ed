/*
 * Shows the slider's pictures as rows of two links, the picture first and the page it leads to
 * second, and sends the edited rows back. The rows themselves are kept by the base page, which
 * gets them from the constructor or, after a read, through readDone(). save() takes them back from
 * rows(), has them checked and sends the checked list.
 */
#include "shop/screens/ActivityOnlineSliders.h"

#include "core/Test.h"
#include "shop/OnlineShopForms.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QPointer>

ActivityOnlineSliders::ActivityOnlineSliders(const std::optional<QList<Slider>> &shown, QWidget *parent)
    : OnlineShopRowsPage(QStringLiteral("ActivityOnlineSliders"),
                         {QStringLiteral("اسلایدر"), QStringLiteral("لینک تصویر"), QStringLiteral("لینک مقصد")}, parent)
{
    // The optional is tested, not the list: an empty list that was passed in still starts the page
    // with its rows and asks the server nothing.
    if (!shown) {
        start();
        return;
    }
    QList<Row> rows;
    for (const Slider &x : *shown)
        rows.append({x.img, x.link});
    start(rows);
}

bool ActivityOnlineSliders::sendRead()
{
    // The answer can come after the page has closed; the guard is then null and the answer is
    // dropped.
    QPointer<ActivityOnlineSliders> self(this);
    return OnlineShop::getSlider(this, [self](const OnlineShop::Result<QList<Slider>> &r) {
        if (!self)
            return;
        QList<Row> values;
        for (const Slider &s : r.value)
            values.append({s.img, s.link});
        // The kind goes along with the rows, so a failed read reaches the base page as well.
        self->readDone(r.kind, values);
    });
}

QList<QWidget *> ActivityOnlineSliders::helpViews()
{
    const QString star = Test::bold(QStringLiteral(" * "));
    const QStringList lines = {
        QStringLiteral(
            "اسلایدر در صفحه اول و بالای سایت قابل مشاهده می‌باشد."),
        QStringLiteral(
            "در این قسمت می‌توانید تصاویر مربوط به اسلایدر را اضافه کنید."),
        QStringLiteral("لینک %1 مربوط به لینک مستقیم تصویر می‌باشید.")
            .arg(Test::bold(QStringLiteral("تصویر"))),
        QStringLiteral(
            "لینک %1 مربوط به صفحه‌ای هست که می‌خواهید کاربر به آن منتقل شود. برای مثال لینک کالا یا\u00a0...")
            .arg(Test::bold(QStringLiteral("مقصد"))),
        QStringLiteral("تصاویر باید در اندازه ۴۰۰ در ۱۲۰۰ باشد."),
    };
    QList<QWidget *> out;
    MyText::Options o;
    o.align = Qt::AlignLeading | Qt::AlignVCenter;
    for (int i = 0; i < lines.size(); ++i) {
        auto *t = new MyText(star + lines[i], o);
        t->setObjectName(QStringLiteral("help%1").arg(i + 1));
        t->setContentsMargins(16, 2, 16, 2);
        out.append(t);
    }
    return out;
}

void ActivityOnlineSliders::save()
{
    // Until the read has finished, rows() does not hold the account's list, so nothing may be sent
    // from it.
    if (!loaded())
        return;
    QList<Slider> typed;
    for (const Row &r : rows())
        typed.append({r.first, r.second});
    const auto check = OnlineShopForms::sliders(typed);
    if (!check.ok()) {
        OnlineShopViews::notice(check.message);
        return;
    }
    OnlineShopViews::showSending(this);
    QPointer<ActivityOnlineSliders> self(this);
    // False means that no request went out, so the wait put up above is taken down here.
    if (!OnlineShop::updateSlider(check.list, this, [self](const OnlineShop::Result<bool> &r) {
            if (self)
                OnlineShopViews::afterListUpdate(self, r);
        }))
        Common::dismissWait();
}
