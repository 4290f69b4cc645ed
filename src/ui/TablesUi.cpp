#include "ui/TablesUi.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "db/Tables.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QApplication>

#include <cmath>

namespace {

constexpr int kDisc = 24;

MyIcons::Kind placeholderFor(const QString &table)
{
    if (table == QLatin1String("product"))
        return MyIcons::Kind::Cart;
    if (table == QLatin1String("fund_acc"))
        return MyIcons::Kind::Bank;
    return MyIcons::Kind::Person;
}

QPixmap disc(const QString &table, qint64 id, qreal dpr)
{
    const QString file = id == -1 ? G::PROFILE()
                                  : (G::imgDir().isEmpty() ? QString()
                                                           : G::imgDir() + table + u'_' + QString::number(id) + QStringLiteral(".jpg"));
    const int px = int(std::ceil(kDisc * dpr));
    QPixmap out(px, px);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kDisc, kDisc));
    const QRectF iconRect(kDisc * 0.2, kDisc * 0.2, kDisc * 0.6, kDisc * 0.6);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        p.fillPath(circle, MyColors::color_attention());
        // Decoded straight at the disc's size (it covers the 50-pixel square of a list row).
        const QImage img = ImageDecode::fromFileCovering(file, ImageDecode::Source::Local, QSize(px, px));
        if (!img.isNull()) {
            const QImage scaled = img.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.setClipPath(circle);
            p.drawImage(QRectF(0, 0, kDisc, kDisc), scaled,
                        QRectF((scaled.width() - px) / 2.0, (scaled.height() - px) / 2.0, px, px));
        } else {
            MyIcons::paint(placeholderFor(table), p, iconRect, MyColors::text_always_white());
        }
    } else {
        p.fillPath(circle, MyColors::bg_white());
        MyIcons::paint(placeholderFor(table), p, iconRect, MyColors::green());
    }
    return out;
}

} // namespace

namespace TablesUi {

QWidget *getCircleImage(const QString &table, qint64 id, int padding)
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("circleImage"));
    l->setFixedSize(kDisc + 2 * padding, kDisc + 2 * padding);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(disc(table, id, qApp ? qApp->devicePixelRatio() : 1.0));
    return l;
}

QWidget *getCircleImageByName(qint64 personId)
{
    const QString name = personId == -1 ? Login::getLoginStoreName()
                                        : Tables::getStringValue(QStringLiteral("person"), QStringLiteral("name"), personId);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("circleImageByName"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto *picture = getCircleImage(QStringLiteral("person"), personId, 0);
    picture->setContentsMargins(0, 2, 0, 2);
    picture->setFixedHeight(kDisc + 4);
    h->addWidget(picture);
    MyText::Options bold;
    bold.bold = true;
    auto *text = new MyText(name, bold);
    text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    h->addWidget(text);
    row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return row;
}

} // namespace TablesUi

MyPopupDialog *TablesUi::showChangePopup(const QString &table, qint64 id)
{
    QString sentence;
    QString view;
    QString idColumn = table + QStringLiteral("_id");
    if (table == QLatin1String("store")) {
        sentence = QStringLiteral("انبار با موفقیت");
        view = QStringLiteral("ActivityViewStore");
    } else if (table == QLatin1String("in_out")) {
        if (Tables::getIntValue(table, QStringLiteral("from_store_id"), id) > 0) {
            sentence = QStringLiteral("انتقال کالا با موفقیت");
            view = QStringLiteral("ActivityViewTransfer");
        } else {
            sentence = Tables::getDoubleValue(table, QStringLiteral("input"), id) > 0 ? QStringLiteral("ورودی با موفقیت")
                                                                                      : QStringLiteral("خروجی با موفقیت");
            view = QStringLiteral("ActivityViewInOut");
        }
    }
    if (sentence.isEmpty())
        return nullptr;
    MyPopup::AlertOptions o;
    o.desc = sentence + QStringLiteral(" ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    o.yes_work = [view, idColumn, id] { ScreenHooks::open(view, {{idColumn, id}}); };
    return MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}
