/*
 * Builds a right-to-left product card as a column of child widgets and paints the soft background
 * behind them. The constructor does all the assembly once from its stored model, leaving out the
 * price and the free texts the model does not have. The white boxes are CardBox widgets, which
 * paint themselves through the page's static _cardDecoration and cardRect, so the shadow's room is
 * reckoned in one place for painting and for margins. Loading the picture also settles what
 * showsPicture answers.
 */
#include "product/share/screens/ShareProductPage.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "product/share/screens/PriceCard.h"
#include "product/share/screens/ShareGlyphs.h"
#include "ui/Boxes.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

const QColor kDeepPurple(0x67, 0x3A, 0xB7);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kNavy(0x0F, 0x1B, 0x4C);
const QColor kGrey(0x6B, 0x72, 0x80);
constexpr int kPicture = 220;
constexpr int kPad = 14;
// The card is only ever captured, at twice its size.
constexpr qreal kCardRatio = 2;

// The colour is taken by value, so the shared constants above keep their full opacity.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// A white card around a layout of its own; its margins leave the shadow's room.
class CardBox : public QWidget
{
public:
    explicit CardBox(qreal radius, QWidget *parent = nullptr) : QWidget(parent), m_radius(radius) { }

    void setInner(QLayout *layout)
    {
        // These margins follow cardRect's insets plus the padding: 20 at each side, 16 above and
        // 22 below. If one changes without the other, the content no longer sits evenly inside the
        // painted white.
        layout->setContentsMargins(ShareProductPage::kShadowSide + kPad, 2 + kPad, ShareProductPage::kShadowSide + kPad,
                                   ShareProductPage::kShadowSpace - 2 + kPad);
        setLayout(layout);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ShareProductPage::_cardDecoration(p, ShareProductPage::cardRect(rect()), m_radius);
    }

private:
    qreal m_radius;
};

// The product's picture, scaled to fit with rounded corners, or the outlined placeholder.
class PictureBox : public QWidget
{
public:
    PictureBox(QImage picture, QWidget *parent = nullptr) : QWidget(parent), m_picture(std::move(picture))
    {
        setFixedHeight(kPicture);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The same null test sets m_showsPicture in _imageCard, so the flag and what is painted
        // here agree.
        if (m_picture.isNull()) {
            const QRectF icon(width() / 2.0 - 50, height() / 2.0 - 50, 100, 100);
            ShareGlyphs::picture(p, icon, kGrey);
            return;
        }
        // Fits the whole picture without cropping and centres it. A 400 by 300 picture in a 300 by
        // 220 box becomes about 293.3 by 220, leaving some 3.3 free at each side. The rounded clip
        // follows this fitted area, not the widget, so the picture's own corners are the ones cut.
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, 18, 18);
        p.setClipPath(clip);
        p.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

class GradientBar : public QWidget
{
public:
    explicit GradientBar(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(120, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painter coordinates are not mirrored by the layout direction, so position 0 is the left
        // end here too.
        QLinearGradient g(0, 0, width(), 0);
        // Purple at the start side, which is the right.
        g.setColorAt(0, kOrange);
        g.setColorAt(1, kDeepPurple);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(rect()), 2, 2);
        p.fillPath(bar, g);
    }
};

// Makes a label with no parent; the layout it is added to hands it to a widget. A maxLines of 0
// leaves the overflow option at its default, and only a positive limit turns on the ellipsis.
MyText *text(const QString &value, double size, const QColor &color, bool bold, Qt::Alignment align = Qt::AlignCenter,
             int maxLines = 0)
{
    MyText::Options o;
    o.size = size;
    o.color = color;
    o.bold = bold;
    o.align = align;
    o.maxLines = maxLines;
    if (maxLines > 0)
        o.overflow = Qt::ElideRight;
    return new MyText(value, o);
}

} // namespace

ShareProductPage::ShareProductPage(const ProductModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("shareProductPage"));
    // Child widgets inherit this direction unless they set their own, so horizontal rows such as
    // the one in _codeCard run from the right.
    setLayoutDirection(Qt::RightToLeft);
    auto *column = Boxes::column(this, {20, 24, 20, 20}, 12);
    column->addWidget(_imageCard());
    column->addWidget(_title());
    column->addSpacing(10);
    if (m_model.shownPrice()) {
        auto *card = new PriceCard(m_model.shownPriceText(), G::currency(), MyIcons::Kind::Tag);
        column->addWidget(card);
    }
    column->addWidget(_codeCard());
    if (m_model.information)
        column->addWidget(_featureGrid(*m_model.information, QStringLiteral("shareInformation")));
    if (m_model.description)
        column->addWidget(_featureGrid(*m_model.description, QStringLiteral("shareDescription")));
}

QRectF ShareProductPage::cardRect(const QRect &r)
{
    // A 300 by 200 widget gives a card at (6, 2) measuring 288 by 190: the room is mostly below,
    // where the shadow falls.
    return QRectF(r).adjusted(kShadowSide, 2, -kShadowSide, -(kShadowSpace - 2));
}

void ShareProductPage::_cardDecoration(QPainter &p, const QRectF &card, qreal radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The shadow: a few widening, fading layers a little below the card.
    for (int i = 6; i >= 1; --i) {
        // The widest layer comes first and is the faintest, with alpha rising from 5 to 15 as i
        // falls from 6 to 1. The translucent layers overlap, so the shadow is darkest beside the
        // card and thins outwards. The white card has to come last to cover their middles.
        p.setBrush(QColor(30, 27, 75, 5 + (6 - i) * 2));
        const QRectF layer = card.translated(0, 3).adjusted(-i * 0.8, -i * 0.4, i * 0.8, i * 1.0);
        p.drawRoundedRect(layer, radius + i * 0.8, radius + i * 0.8);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, radius, radius);
    p.restore();
}

void ShareProductPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _background(p);
}

void ShareProductPage::_background(QPainter &p) const
{
    const qreal w = width(), h = height();
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, QColor(0xFF, 0xF6, 0xEF));
    base.setColorAt(1, QColor(0xF7, 0xF7, 0xFF));
    p.fillRect(rect(), base);

    // The pen stays off for the discs and the glows below, since glow sets only the brush. Several
    // of the shapes run past the page's edges on purpose of their coordinates, and the widget
    // clips them.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(kDeepPurple, 0.05));
    p.drawEllipse(QPointF(w - 70, 50), 160, 160);
    p.setBrush(alpha(kOrange, 0.04));
    p.drawEllipse(QPointF(50, h - 60), 180, 180);

    const auto glow = [&p](const QPointF &centre, const QColor &colour) {
        QRadialGradient g(centre, 90);
        g.setColorAt(0, alpha(colour, 0.10));
        // The outer stop keeps the hue and drops only the opacity, so the glow has faded out fully
        // where its circle ends.
        g.setColorAt(1, alpha(colour, 0.0));
        p.setBrush(g);
        p.drawEllipse(centre, 90, 90);
    };
    glow(QPointF(70, 110), kDeepPurple);
    glow(QPointF(w - 70, h - 140), kOrange);

    // A pattern takes 26 by 26 with its room, so the offset of 44 leaves 18 to the right edge
    // here, and 18 to the bottom edge in the next call.
    _dotPattern(p, QPointF(w - 44, 14));
    _dotPattern(p, QPointF(18, h - 44));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(Qt::white, 0.5), 2));
    // The centre lies left of the page, so only the part of the ring reaching to x = 100 shows.
    p.drawEllipse(QPointF(-30, 40), 130, 130);
}

void ShareProductPage::_dotPattern(QPainter &p, const QPointF &topLeft) const
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(kDeepPurple, 0.18));
    // Two rows of two dots, each 5 wide with 4 of room around it.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawEllipse(QRectF(topLeft.x() + 4 + col * 13, topLeft.y() + 4 + row * 13, 5, 5));
    p.restore();
}

QWidget *ShareProductPage::_imageCard()
{
    auto *card = new CardBox(25);
    card->setObjectName(QStringLiteral("shareImageCard"));
    const QImage picture = ImageDecode::fromFile(m_model.picturePath, ImageDecode::Source::Local);
    m_showsPicture = !picture.isNull();
    auto *l = new QVBoxLayout;
    l->addWidget(new PictureBox(picture));
    // The picture box was added to a layout that had no widget yet; installing the layout here
    // makes the card its parent and owner. The other cards are filled in the same order.
    card->setInner(l);
    return card;
}

QWidget *ShareProductPage::_title()
{
    auto *box = new QWidget;
    auto *l = Boxes::column(box, {0, 6, 0, 0}, 8);
    MyText *name = text(m_model.name, 28, kNavy, true);
    name->setObjectName(QStringLiteral("shareName"));
    l->addWidget(name);
    l->addWidget(new GradientBar, 0, Qt::AlignHCenter);
    return box;
}

QWidget *ShareProductPage::_codeCard()
{
    auto *card = new CardBox(20);
    card->setObjectName(QStringLiteral("shareCodeCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Each code present gets a stretch of 1, so two codes share the width equally and a single one
    // takes it all. The icons are rendered at the capture ratio, 80 pixels for a logical 40, to
    // stay sharp when the card is captured.
    if (m_model.barcode)
        row->addWidget(_codeItem(ShareGlyphs::pixmap(ShareGlyphs::Kind::Barcode, 40, kOrange, kCardRatio),
                                 QStringLiteral("بارکد"), *m_model.barcode),
                       1);
    // The line separates two items, so it is added only when both codes exist.
    if (m_model.barcode && m_model.productCode)
        row->addWidget(_divider(), 0, Qt::AlignVCenter);
    if (m_model.productCode)
        row->addWidget(_codeItem(ShareGlyphs::pixmap(MyIcons::Kind::Box, 40, kOrange, kCardRatio),
                                 QStringLiteral("کد کالا"), *m_model.productCode),
                       1);
    card->setInner(row);
    return card;
}

QWidget *ShareProductPage::_codeItem(const QPixmap &icon, const QString &label, const QString &value)
{
    auto [item, l] = Boxes::namedColumn(QStringLiteral("shareCodeItem"), {0, 0, 0, 0}, 2);
    auto *glyph = new QLabel;
    glyph->setPixmap(icon);
    glyph->setAlignment(Qt::AlignCenter);
    l->addWidget(glyph);
    l->addWidget(text(label, 14, kGrey, false));
    MyText *v = text(value, 18, kNavy, true);
    v->setObjectName(QStringLiteral("shareCodeValue"));
    l->addWidget(v);
    return item;
}

QWidget *ShareProductPage::_divider()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("shareDivider"));
    line->setFixedSize(1, 60);
    // A plain child widget paints no background of its own by default; without this the palette
    // colour set below would not appear.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    line->setPalette(pal);
    return line;
}

QWidget *ShareProductPage::_featureGrid(const QString &value, const QString &name)
{
    auto *card = new CardBox(20);
    card->setObjectName(name);
    auto *l = new QVBoxLayout;
    // The limit of 5 lines also makes text() switch on the ellipsis for a longer value.
    l->addWidget(text(value, 16, kNavy, true, Qt::AlignLeading | Qt::AlignVCenter, 5));
    card->setInner(l);
    return card;
}
