#include "ui/MyGrid.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AssetPicture.h"
#include "ui/MyText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

MyGrid::MyGrid(const QString &title, const QString &description, const QString &assetName, const QString &shortcut,
               const QColor &color, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_color(color), m_onTap(std::move(onTap))
{
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    // 4 of margin, 6 of inner space and the 3-pixel stripe on the right.
    row->setContentsMargins(10, 10, 10 + 3 + 4, 10);
    row->setSpacing(4);
    auto *pic = new QLabel(this);
    pic->setFixedWidth(24);
    pic->setPixmap(AssetPicture::toWidth(QStringLiteral("assets/images/") + assetName + QStringLiteral(".png"), 24));
    row->addWidget(pic, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    // Sizes in pixels: the tile is laid out on a pixel grid (two of them fill 350 pixels).
    // Texts go through MyText so that they follow the font-size step and the digit choice.
    MyText::Options to;
    to.size = 16;
    to.bold = true;
    to.align = Qt::AlignLeading;
    col->addWidget(new MyText(title, to, this));
    MyText::Options dopt;
    dopt.size = 11;
    dopt.color = MyColors::text_gray();
    dopt.align = Qt::AlignLeading;
    m_desc = new MyText(QString(description).replace(u'-', u'\n'), dopt, this);
    col->addWidget(m_desc);
    row->addLayout(col, 1);
    if (!shortcut.isEmpty()) {
        m_badge = new QWidget(this);
        m_badge->setObjectName(QStringLiteral("shortcutBadge"));
        QColor g = MyColors::bg_gray();
        g.setAlphaF(0.3);
        m_badge->setStyleSheet(QStringLiteral("#shortcutBadge{background:%1;border:1px solid %1;border-radius:5px;}")
                                   .arg(g.name(QColor::HexArgb)));
        auto *bl = new QVBoxLayout(m_badge);
        bl->setContentsMargins(4, 2, 4, 2);
        bl->setSpacing(0);
        MyText::Options ko;
        ko.size = 10;
        ko.showOnlyEng = true; // as printed on the key
        ko.align = Qt::AlignCenter;
        auto *key = new MyText(shortcut, ko, m_badge);
        bl->addWidget(key);
        auto *kb = new QLabel(m_badge);
        kb->setObjectName(QStringLiteral("keyboardMark"));
        kb->setPixmap(
            MyIcons::icon(MyIcons::Kind::Keyboard, kb->palette().color(QPalette::WindowText), 12).pixmap(12, 12));
        kb->setAlignment(Qt::AlignCenter);
        kb->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
        bl->addWidget(kb);
        m_badge->adjustSize();
    }
}

void MyGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(card, 5, 5);
    p.fillPath(path, MyColors::bg_white());
    p.setClipPath(path);
    p.fillRect(QRectF(card.right() - 6 - 3, card.top() + 6, 3, card.height() - 12), m_color);
}

void MyGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void MyGrid::setFloorHeight(int height)
{
    m_floor = height;
    fitHeight();
}

void MyGrid::fitHeight()
{
    // The grid that holds the tiles sizes its rows from their hints, worked out at another
    // width than the tile gets: the tile asks for what its texts take at its own width.
    const int needed = std::max(m_floor, layout()->totalHeightForWidth(width()));
    if (needed != minimumHeight())
        setMinimumHeight(needed);
}

void MyGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_badge)
        m_badge->move(4 + 1, 4 + 1); // top-left corner of the card
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}
