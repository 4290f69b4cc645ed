/*
 * Composes an alert popup for one link: qrBox paints the code into a picture widget, show() fills
 * MyPopup::AlertOptions with that widget, the button texts and their handlers, and
 * MyPopup::dialogAlert makes the dialog that is returned. The handlers run on a click, so each
 * holds its own copy of the link.
 */
#include "ui/LinkDialog.h"

#include "core/QrImage.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/ShareSheet.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace LinkDialog {

QWidget *qrBox(const QString &link, const QImage &code)
{
    QImage square(120, 120, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter p(&square);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 120, 120), 10, 10);
        p.fillPath(path, Qt::white);
        if (!code.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(8, 8, 104, 104), code);
        } else if (const QImage qr = QrImage::make(link, 104); !qr.isNull()) {
            // Scaling without smoothing keeps the edges of the code's squares hard. A result 104
            // px wide is drawn at (120 - 104) / 2 = 8, the same margin a given code has; when no
            // code could be made, the square stays plain white.
            const QImage fit = qr.scaled(104, 104, Qt::KeepAspectRatio, Qt::FastTransformation);
            p.drawImage((120 - fit.width()) / 2, (120 - fit.height()) / 2, fit);
        }
    }
    // Created without a parent, so whoever receives the widget has to take it over.
    auto *holder = new QWidget;
    auto *col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 8);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("linkQr"));
    label->setFixedSize(120, 120);
    label->setPixmap(QPixmap::fromImage(square));
    col->addWidget(label, 0, Qt::AlignHCenter);
    return holder;
}

MyPopupDialog *show(const QString &title, const QString &link, bool openable, bool viewButtonAlways, MyIcons::Kind icon)
{
    return show(title, link, openable, viewButtonAlways, icon, Options{});
}

MyPopupDialog *show(const QString &title, const QString &link, bool openable, bool viewButtonAlways, MyIcons::Kind icon,
                    const Options &options)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("لینک : \n") + link;
    o.extraWidget = qrBox(link, options.code);
    const auto copy = [link] { Common::copyToClipboard(link); };
    // Copying is the second button beside the view button, and takes the first place when there is
    // none.
    if (openable || viewButtonAlways) {
        o.yes = QStringLiteral("مشاهده");
        o.yes_work = [link, openable] {
            if (openable)
                Common::openUrl(link.trimmed());
        };
        o.no = options.copyText;
        o.no_work = copy;
    } else {
        o.yes = options.copyText;
        o.yes_work = copy;
    }
    auto *share = new MyBtn([link] { ShareSheet::shareText(Common::hostWindow(), link, link); },
                            QStringLiteral("اشتراک‌گذاری"), {.icon = MyIcons::Kind::Share, .type = 2});
    share->setObjectName(QStringLiteral("shareLink"));
    o.extraBtns = share;
    o.title_icon = icon;
    return MyPopup::dialogAlert(title, o);
}

} // namespace LinkDialog
