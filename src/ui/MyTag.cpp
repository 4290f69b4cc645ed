/*
 * Builds a chip's colours and child widgets once from its options, paints the pill behind them,
 * and turns mouse, timer and context-menu events into the caller's callbacks. The constructor
 * stores fill, outline and text colour, so a chip made under one theme keeps those colours until
 * it is replaced. A left press starts a gesture that the release, the hold timer and the context
 * menu finish between them through shared flags, so that one hold does not end in both a long
 * press and a tap.
 */
#include "ui/MyTag.h"

#include "core/MyColors.h"
#include "core/Markup.h"
#include "core/MyIcons.h"
#include "ui/FlowLayout.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QTimerEvent>
#include <QToolButton>

namespace {
QLabel *iconBox(const QIcon &icon, QWidget *parent, const QColor &)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(20, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(icon.pixmap(15, 15));
    return l;
}
// The outline of a chip tinted with `colour`: the colour itself where it stands out from the
// cards and pages the chip sits on (3 : 1, as the edge of a control), else the colour taken
// towards the theme's text until it does, so a white chip on a white card keeps its edge.
QColor outlineFor(const QColor &colour)
{
    // The outline has to reach 3 : 1 against all three surfaces, since the chip does not know
    // which one it sits on.
    const QColor surfaces[] = {MyColors::bg_white(), MyColors::bg_light(), MyColors::bg_gray()};
    const QColor towards = MyColors::isColorDark(MyColors::bg_white()) ? QColor(Qt::white) : QColor(Qt::black);
    const auto standsOut = [&](const QColor &c) {
        for (const QColor &s : surfaces)
            if (MyColors::contrast(c, s) < 3.0)
                return false;
        return true;
    };
    QColor c = colour.toRgb();
    // Each step blends afresh from the original colour, not from the last result, so the steps are
    // even: at step 5, k is 0.25 and a channel of 1.0 heading for black becomes 0.75. The loop
    // ends at step 20 at the latest, where k is 1 and the colour is plain white or black.
    for (int step = 1; step <= 20 && !standsOut(c); ++step) {
        const double k = step / 20.0;
        c = QColor::fromRgbF(colour.redF() + (towards.redF() - colour.redF()) * k,
                             colour.greenF() + (towards.greenF() - colour.greenF()) * k,
                             colour.blueF() + (towards.blueF() - colour.blueF()) * k);
    }
    return c;
}

} // namespace

QColor MyTag::selectionText()
{
    return MyColors::isColorDark(MyColors::bg_light()) ? QColor(0xA9, 0xBC, 0xFF) : QColor(0x24, 0x45, 0xC2);
}

// Calls `make` once per id, so a repeated id gets a chip of its own. The row is returned without a
// parent and the caller has to place it, after checking for the null that an empty list gives.
QWidget *MyTag::flowRow(const QString &objectName, const QList<qint64> &ids,
                        const std::function<MyTag *(qint64 id)> &make)
{
    if (ids.isEmpty())
        return nullptr;
    auto *row = new QWidget;
    row->setObjectName(objectName);
    row->setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(row, 3, 3);
    flow->setContentsMargins(0, 0, 0, 0);
    for (qint64 id : ids)
        flow->addWidget(make(id));
    return row;
}

MyTag::MyTag(const QString &name, const Options &options, QWidget *parent) : QWidget(parent), m_opt(options)
{
    setLayoutDirection(Qt::RightToLeft);
    // Any other type leaves here without a layout, labels or buttons, so closeButton() and
    // emojiBox() stay null.
    if (m_opt.type != 1 && m_opt.type != 2) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    // Widgets are added in reading order, and the right-to-left direction puts the first at the
    // right: check, close button, icon, name, emoji.
    auto *row = new QHBoxLayout(this);
    row->setSpacing(4);
    if (m_opt.type == 1) {
        // The fill keeps the plain blue at full strength here; paintEvent makes it translucent.
        m_fill = selectionBlue();
        m_border = outlineFor(m_fill);
        m_textColor = selectionText();
        row->setContentsMargins(8, 4, 8, 4);
        setMinimumHeight(30);
        if (m_opt.isSelected) {
            auto *check = new QLabel(this);
            check->setObjectName(QStringLiteral("check"));
            check->setFixedSize(20, 20);
            check->setAlignment(Qt::AlignCenter);
            check->setPixmap(MyIcons::icon(MyIcons::Kind::Check, m_textColor, 14).pixmap(14, 14));
            row->addWidget(check);
        }
        if (m_opt.showCloseIcon) {
            m_close = new QToolButton(this);
            m_close->setFixedSize(20, 20);
            m_close->setAutoRaise(true);
            m_close->setObjectName(QStringLiteral("closeIcon"));
            m_close->setIcon(MyIcons::icon(MyIcons::Kind::Close, m_textColor, 12));
            m_close->setIconSize(QSize(12, 12));
            m_close->setToolTip(QStringLiteral("حذف"));
            m_close->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:10px;}"));
            // The button takes its own mouse events, so closing does not also count as a tap on
            // the chip. The callback is optional, and calling an empty std::function would throw.
            connect(m_close, &QToolButton::clicked, this, [this] {
                if (m_opt.onCloseIconPressed)
                    m_opt.onCloseIconPressed();
            });
            row->addWidget(m_close);
        }
        if (!m_opt.icon.isNull())
            row->addWidget(iconBox(m_opt.icon, this, m_textColor));
    } else {
        m_border = m_opt.bg_color.value_or(MyColors::bg_gray());
        // The chip is only tinted with its colour: the text is chosen against the tint over the
        // page, so a light colour on a dark page still gets a light text.
        const QColor page = MyColors::bg_light();
        // This is the resting alpha used in paintEvent, and the two must change together or the
        // text is chosen for a tint that is not drawn. At about 0.118, a colour channel of 0 over
        // a page channel of 1.0 gives 0.882.
        const double a = 30 / 255.0;
        const QColor tint = QColor::fromRgbF(m_border.redF() * a + page.redF() * (1 - a),
                                             m_border.greenF() * a + page.greenF() * (1 - a),
                                             m_border.blueF() * a + page.blueF() * (1 - a));
        m_textColor = MyColors::isColorDark(tint) ? MyColors::text_always_white() : MyColors::text_always_black();
        // Taken before the outline is strengthened on the next line; in the other order the chip
        // would be tinted with the outline's shade instead of its own colour.
        m_fill = m_border;
        m_border = outlineFor(m_border);
        row->setContentsMargins(8, 3, 8, 3);
        setFixedHeight(24);
    }
    // An empty name adds no label, so no spacing is left for it.
    if (!name.isEmpty()) {
        QLabel *label = nullptr;
        if (Markup::haveTag(name)) {
            // A marked-up name (an amount in bold beside its currency) is shown with its
            // styles, never with its tags.
            MyText::Options o;
            o.bold = m_opt.type == 1;
            o.color = m_textColor;
            o.size = m_opt.type == 1 ? 14 : 13;
            o.height = 1.2;
            label = new MyText(name, o, this);
        } else {
            // A name from the data is shown as it is, never read as rich text.
            label = new QLabel(name, this);
            label->setTextFormat(Qt::PlainText);
            QFont f = label->font();
            f.setBold(m_opt.type == 1);
            f.setPointSize(m_opt.type == 1 ? 11 : 10);
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("color:%1;").arg(m_textColor.name()));
        }
        label->setObjectName(QStringLiteral("name"));
        row->addWidget(label);
    }
    if (m_opt.type == 1 && !m_opt.icon_as_widget.isEmpty()) {
        m_emoji = new QLabel(m_opt.icon_as_widget, this);
        m_emoji->setFixedSize(20, 20);
        m_emoji->setAlignment(Qt::AlignCenter);
        row->addWidget(m_emoji);
    }
    setCursor(Qt::PointingHandCursor);
}

QSize MyTag::sizeHint() const
{
    return isHidden() && m_opt.type != 1 && m_opt.type != 2 ? QSize(0, 0) : QWidget::sizeHint();
}

// Unlike sizeHint, this is zero for an unknown type even when something shows the widget again;
// the fixed size of zero holds as well.
QSize MyTag::minimumSizeHint() const
{
    return m_opt.type != 1 && m_opt.type != 2 ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void MyTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fillColor = m_fill;
    // The alpha goes on a copy, leaving m_fill opaque: 30 at rest, 65 while pressed.
    fillColor.setAlpha(m_pressed ? 35 + 30 : 30);
    // The half-pixel inset keeps the one-pixel outline inside the widget. A chip 24 high gets a
    // shape 23 high with a radius of 11.5, so its ends are half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_border, 1));
    p.setBrush(fillColor);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

void MyTag::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // Cleared on each press, because a long press leaves it set and the next tap would be
    // swallowed.
    m_long = false;
    // The timer runs only for type 1 with a handler; holding any other chip is still a tap on
    // release.
    if (m_opt.type == 1 && m_opt.onTagLongPressed)
        m_longTimer = startTimer(QApplication::styleHints()->mousePressAndHoldInterval());
    update();
}

void MyTag::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The pressed state and timer are reset before the callback runs, so the callback finds the
    // chip at rest.
    m_pressed = false;
    if (m_longTimer)
        killTimer(m_longTimer);
    m_longTimer = 0;
    update();
    // A release outside the chip cancels the tap, as does a long press that has already fired.
    if (!m_long && rect().contains(event->position().toPoint()) && m_opt.onTagPressed)
        m_opt.onTagPressed();
}

void MyTag::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_longTimer)
        return QWidget::timerEvent(event);
    // Qt timers repeat, so it is stopped at its first tick to give one long press per hold.
    killTimer(m_longTimer);
    m_longTimer = 0;
    // Set before the callback, so a release that arrives while the callback is running is not
    // taken for a tap. m_pressed stays set, and the chip keeps its pressed tint until that
    // release.
    m_long = true;
    if (m_opt.onTagLongPressed)
        m_opt.onTagLongPressed();
}

void MyTag::contextMenuEvent(QContextMenuEvent *event)
{
    // Without a long-press action the base class ignores the event, which lets a parent widget
    // handle it.
    if (m_opt.type != 1 || !m_opt.onTagLongPressed)
        return QWidget::contextMenuEvent(event);
    event->accept();
    // A hold still being timed is dropped, or it would fire the same action a second time.
    if (m_longTimer)
        killTimer(m_longTimer);
    m_longTimer = 0;
    // A press still held ends without a tap, as after a long press.
    m_long = m_pressed;
    m_opt.onTagLongPressed();
}
