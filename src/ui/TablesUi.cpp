#include "ui/TablesUi.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "db/Tables.h"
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
