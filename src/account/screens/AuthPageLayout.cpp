/*
 * Builds a page as a fixed title row above a scroll area, fades its content in on the first show
 * and paints the backdrop by hand. The constructor makes the widgets and keeps pointers to the
 * header, the back button and the content column. showEvent() later animates that same column,
 * relying on the layout made in the constructor. Only the content is forced right to left; the
 * header and the backdrop follow the page's own direction.
 */
#include "account/screens/AuthPageLayout.h"

#include "account/screens/AuthIcon.h"
#include "core/MyColors.h"
#include "ui/MyText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The stretch of 1 gives inner the whole width until it reaches maxWidth; only then do the two
// spacers share the rest. A 900 pixel row leaves (900 - 480) / 2 = 210 on each side. The returned
// row has no parent yet, so the caller must put it in a layout or a scroll area.
QWidget *AuthPageLayout::centred(QWidget *inner)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(maxWidth);
    h->addStretch(0);
    h->addWidget(inner, 1);
    h->addStretch(0);
    return row;
}

AuthPageLayout::AuthPageLayout(const QString &title, const QString &subtitle, QWidget *child,
                               std::function<void()> onBack, bool showBack, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("authPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("authHeader"));
    auto *hrow = new QHBoxLayout(m_header);
    hrow->setContentsMargins(0, 0, 0, 0);
    if (showBack) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("authBack"));
        m_back->setIcon(
            authIcon(AuthIcon::Back, MyColors::legibleOn(MyColors::color_primary(), MyColors::bg_white()), 20));
        m_back->setFixedSize(40, 40);
        m_back->setStyleSheet(
            QStringLiteral("QToolButton{background:%1;border-radius:10px;}").arg(MyColors::css(MyColors::bg_white())));
        // The callback is copied into the connection, so it outlives this constructor call; an
        // empty one makes the button do nothing.
        connect(m_back, &QToolButton::clicked, this, [onBack] {
            if (onBack)
                onBack();
        });
        hrow->addWidget(m_back, 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    MyText::Options t;
    t.bold = true;
    t.size = 20;
    t.color = MyColors::text_black();
    t.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *titleText = new MyText(title, t);
    titleText->setObjectName(QStringLiteral("authTitle"));
    titles->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        MyText::Options s;
        s.size = 12;
        s.color = MyColors::text_gray();
        s.align = Qt::AlignLeading | Qt::AlignVCenter;
        titles->addWidget(new MyText(subtitle, s));
    }
    hrow->addLayout(titles, 1);
    col->addWidget(centred(m_header));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("authScroll"));
    // Resizing the holder with the viewport gives the side spacers and the vertical stretches room
    // to share.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;} QScrollArea>QWidget>QWidget{background:transparent;}"));
    // The page runs right to left, which puts the scroll bar on its left edge.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("authContent"));
    m_content->setLayoutDirection(Qt::RightToLeft);
    auto *cl = new QVBoxLayout(m_content);
    cl->setContentsMargins(0, 12, 0, 12);
    // In a tall window the form stands in the middle of the height rather than at the top.
    cl->addStretch(1);
    // A null child leaves an empty column.
    if (child)
        cl->addWidget(child);
    cl->addStretch(1);
    auto *holder = centred(m_content);
    holder->setLayoutDirection(Qt::RightToLeft);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
}

void AuthPageLayout::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A page can be shown many times; the flag keeps the entrance to the first.
    if (m_animated)
        return;
    m_animated = true;
    auto *fade = new QGraphicsOpacityEffect(m_content);
    fade->setOpacity(0);
    m_content->setGraphicsEffect(fade);
    // The content rises into place by lowering its top margin while it fades in.
    constexpr int rise = 24;
    auto *margins = m_content->layout();
    // Taken before the rise is added, so the end of the animation can restore the exact margins.
    const QMargins rest = margins->contentsMargins();
    margins->setContentsMargins(rest + QMargins(0, rise, 0, 0));
    auto *anim = new QVariantAnimation(m_content);
    anim->setDuration(620);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, m_content, [fade, margins, rest](const QVariant &v) {
        // The value is already eased. Halfway in time, at 310 ms, it is 1 - 0.5^3 = 0.875, so the
        // extra top margin is 24 * 0.125 = 3 pixels.
        const double t = v.toDouble();
        fade->setOpacity(t);
        margins->setContentsMargins(rest + QMargins(0, qRound(rise * (1.0 - t)), 0, 0));
    });
    // The effect goes when done, so later painting is not routed through it.
    connect(anim, &QVariantAnimation::finished, m_content, [c = m_content, margins, rest] {
        margins->setContentsMargins(rest);
        // Removing the effect deletes it, which is why this waits for the last value: the other
        // handler uses fade without a check.
        c->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void AuthPageLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, MyColors::bg_light());
    g.setColorAt(0.5, MyColors::bg_white());
    g.setColorAt(1, MyColors::bg_light());
    p.fillRect(rect(), g);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In an 800 by 1200 page big is 600, giving radii of 300 and 400 around the two corners.
    const int big = qMax(width(), height()) / 2;
    // Two faint orbs, partly outside the page: attention at the top end, primary at the bottom start.
    const QPoint endTop(rtl ? 0 : width(), 0);
    const QPoint startBottom(rtl ? width() : 0, height());
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::withAlpha(MyColors::color_attention(), 0.12));
    p.drawEllipse(endTop, big / 2, big / 2);
    p.setBrush(MyColors::withAlpha(MyColors::color_primary(), 0.10));
    p.drawEllipse(startBottom, big * 2 / 3, big * 2 / 3);
}
