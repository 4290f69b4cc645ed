#include "ui/MyBtn.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/MarkupPainter.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// The style sheet's padding of every MyBtn, which a wrapped caption keeps inside.
constexpr int kPadX = 16, kPadY = 6;
constexpr int kWrapFlags = Qt::AlignCenter | Qt::TextWordWrap;

// A caption in the inline markup (bold, small …) is shown styled, never with its tags.
bool myBtnMarkedUp(const QString &caption) { return caption.contains(QLatin1String("<//")); }

Markup::Style myBtnMarkupBase(const QFont &font, const QColor &color)
{
    return Markup::Style{double(QFontInfo(font).pixelSize()), font.weight(), color};
}
} // namespace

MyBtn::MyBtn(std::function<void()> action, const QString &text, const Options &options, QWidget *parent)
    : QPushButton(parent), m_action(std::move(action)), m_opt(options)
{
    setCursor(Qt::PointingHandCursor);
    QColor bg = Qt::transparent;
    QString border = QStringLiteral("none");
    int radius = 20;
    bool bold = false;
    const QColor given = options.text_color.value_or(MyColors::text_black());
    switch (options.type) {
    case 1:
        bg = MyColors::bg_gray();
        m_textColor = MyColors::text_black();
        bold = true;
        break;
    case 2:
        bg = MyColors::color_primary();
        m_textColor = MyColors::text_always_white();
        break;
    case 3:
        bg = MyColors::color_attention();
        m_textColor = MyColors::color_primary_dark();
        break;
    case 4:
        m_textColor = given;
        border = QStringLiteral("1px solid ") + given.name();
        break;
    case 5:
        bg = MyColors::bg_gray();
        m_textColor = given;
        radius = 4;
        break;
    case 6:
        m_textColor = given;
        break;
    default:
        // Unknown styles show only an empty text.
        setFlat(true);
        setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
        setEnabled(false);
        return;
    }
    if (options.type == 5 || options.type == 6)
        setLayoutDirection(Qt::RightToLeft);
    setText(text);
    if (options.icon) {
        // The glyph keeps a gap from the caption: the picture is wider than the glyph, blank on
        // the caption's side (the left of the glyph in a right-to-left button).
        constexpr int glyph = 14, gap = 6;
        const qreal ratio = qApp->devicePixelRatio();
        QPixmap pm(QSize(glyph + gap, glyph) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            const qreal x = layoutDirection() == Qt::RightToLeft ? gap : 0;
            MyIcons::paint(*options.icon, p, QRectF(x, 0, glyph, glyph), m_textColor);
        }
        setIcon(QIcon(pm));
        setIconSize(QSize(glyph + gap, glyph));
    } else {
        setIconSize(QSize(14, 14));
    }
    QFont f = font();
    f.setPointSizeF(options.text_size);
    f.setBold(bold);
    setFont(f);
    setMinimumHeight(36);
    if (options.wrap) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The keyboard's focus ring follows the button's own outline (the application style draws it).
    setProperty("focusRadius", radius);
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:%3;border-radius:%4px;padding:6px 16px;}"
                                 "QPushButton:pressed{background:%5;}")
                      .arg(bg.name(QColor::HexArgb), m_textColor.name(), border, QString::number(radius),
                           bg.alpha() ? bg.darker(115).name(QColor::HexArgb) : QStringLiteral("#22000000")));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QRect MyBtn::captionRect(const QRect &inside) const { return inside.adjusted(kPadX, kPadY, -kPadX, -kPadY); }

int MyBtn::heightForWidth(int width) const
{
    if (!m_opt.wrap)
        return QPushButton::heightForWidth(width);
    // A layout asks for the height at each width it tries, several times a pass: the caption's
    // height is kept for the last few widths while the caption and its font stay the same.
    const QString caption = text();
    const QFont captionFont = font();
    if (caption != m_hfwText || captionFont != m_hfwFont) {
        m_hfwText = caption;
        m_hfwFont = captionFont;
        m_hfwHeights.fill({-1, 0});
    }
    int textHeight = -1;
    for (const auto &[w, h] : m_hfwHeights)
        if (w == width)
            textHeight = h;
    if (textHeight < 0) {
        textHeight = fontMetrics().boundingRect(captionRect(QRect(0, 0, width, 10000)), kWrapFlags, caption).height();
        m_hfwHeights[m_hfwNext] = {width, textHeight};
        m_hfwNext = (m_hfwNext + 1) % int(m_hfwHeights.size());
    }
    return std::max(minimumHeight(), textHeight + 2 * kPadY + 4);
}

QSize MyBtn::sizeHint() const
{
    if (!m_opt.wrap && myBtnMarkedUp(text())) {
        // The caption as shown, without its tags.
        const int w = MarkupPainter::lineWidth(text(), font(), myBtnMarkupBase(font(), m_textColor))
                      + iconSize().width() + 2 * kPadX + 2;
        return {w, std::max(minimumHeight(), QPushButton::sizeHint().height())};
    }
    if (!m_opt.wrap)
        return QPushButton::sizeHint();
    // As wide as the caption on one line; a narrower layout wraps it (heightForWidth).
    const int w = fontMetrics().horizontalAdvance(text()) + 2 * kPadX + 2;
    return {w, heightForWidth(w)};
}

QSize MyBtn::minimumSizeHint() const
{
    if (!m_opt.wrap)
        return QPushButton::minimumSizeHint();
    return {2 * kPadX + fontMetrics().averageCharWidth() * 8, minimumHeight()};
}

void MyBtn::paintEvent(QPaintEvent *event)
{
    const bool marked = myBtnMarkedUp(text());
    if (!m_opt.wrap && icon().isNull() && !marked) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame and background as the style sheet draws them, then the caption in them.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    if (!m_opt.wrap)
        opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);
    p.setPen(m_textColor);
    p.setFont(font());
    if (m_opt.wrap) {
        p.drawText(captionRect(rect()), kWrapFlags, text());
        return;
    }
    // The icon before the caption, side by side in the middle of the button however wide it
    // is: on the right of the caption in a right-to-left button. (The style would centre the
    // icon alone and push a right-to-left caption to the far left of a wide button.)
    const QRect inside = captionRect(rect());
    const QSize glyph = iconSize();
    const QFontMetrics fm(font());
    const int room = std::max(0, inside.width() - glyph.width());
    const QString caption = marked ? text() : fm.elidedText(text(), Qt::ElideRight, room, Qt::TextShowMnemonic);
    const int captionWidth =
        std::min(room, marked ? MarkupPainter::lineWidth(caption, font(), myBtnMarkupBase(font(), m_textColor))
                              : fm.horizontalAdvance(caption));
    const int start = inside.left() + std::max(0, (inside.width() - glyph.width() - captionWidth) / 2);
    const bool rtl = isRightToLeft();
    const QPoint glyphAt(rtl ? start + captionWidth : start, rect().top() + (height() - glyph.height()) / 2);
    const QRect captionAt(rtl ? start : start + glyph.width(), inside.top(), captionWidth, inside.height());
    if (!icon().isNull())
        p.drawPixmap(glyphAt, icon().pixmap(glyph, devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
    if (marked)
        MarkupPainter::paintLine(&p, captionAt, caption, font(), myBtnMarkupBase(font(), m_textColor), Qt::AlignCenter);
    else
        p.drawText(captionAt, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
}

MyIconButtonSmall::MyIconButtonSmall(std::function<void()> action, const QIcon &icon, QWidget *parent)
    : QToolButton(parent)
{
    setIcon(icon.isNull() ? MyIcons::icon(MyIcons::Kind::More, MyColors::text_black(), 20) : icon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [a = std::move(action)] {
        if (a)
            a();
    });
}
