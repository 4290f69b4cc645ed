#include "ui/MyGrid.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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
    const QPixmap px(QStringLiteral(":/assets/images/") + assetName + QStringLiteral(".png"));
    if (!px.isNull())
        pic->setPixmap(px.scaledToWidth(24, Qt::SmoothTransformation));
    row->addWidget(pic, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    // Sizes in pixels: the tile is laid out on a pixel grid (two of them fill 350 pixels).
    auto *t = new QLabel(title, this);
    QFont tf = t->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    t->setFont(tf);
    QPalette tp = t->palette();
    tp.setColor(QPalette::WindowText, MyColors::text_black());
    t->setPalette(tp);
    col->addWidget(t);
    m_desc = new QLabel(QString(description).replace(u'-', u'\n'), this);
    QFont df = m_desc->font();
    df.setPixelSize(11);
    m_desc->setFont(df);
    QPalette dp = m_desc->palette();
    dp.setColor(QPalette::WindowText, MyColors::text_gray());
    m_desc->setPalette(dp);
    m_desc->setWordWrap(true);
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
        auto *key = new QLabel(shortcut, m_badge); // Latin, as printed on the key
        key->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
        QFont kf = key->font();
        kf.setPixelSize(10);
        key->setFont(kf);
        key->setAlignment(Qt::AlignCenter);
        bl->addWidget(key);
        auto *kb = new QLabel(m_badge);
        kb->setObjectName(QStringLiteral("keyboardMark"));
        kb->setPixmap(MyIcons::icon(MyIcons::Kind::Keyboard, kb->palette().color(QPalette::WindowText), 12).pixmap(12, 12));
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

void MyGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_badge)
        m_badge->move(4 + 1, 4 + 1); // top-left corner of the card
}
