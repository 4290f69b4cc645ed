/*
 * Paints a price card by hand, without child widgets. A gradient panel with a ringed icon takes
 * the right edge, and the remaining width decides how large the price can be. The price and
 * currency are then centred as one block in that remaining area. Everything is measured from the
 * current widget size at each paint, so resizing needs no stored geometry.
 */
#include "product/share/screens/PriceCard.h"

#include "product/share/screens/ShareProductPage.h"
#include "ui/AppFonts.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 120;
constexpr int kPanel = 95;
constexpr qreal kRadius = 24;
constexpr int kPriceSize = 42;

QFont priceFont(int pixelSize) { return AppFonts::pixelFont(pixelSize, QFont::Black); }

} // namespace

PriceCard::PriceCard(const QString &price, const QString &currency, MyIcons::Kind icon, QWidget *parent)
    : QWidget(parent), m_price(price), m_currency(currency), m_icon(icon)
{
    setObjectName(QStringLiteral("priceCard"));
    setFixedHeight(kHeight + ShareProductPage::kShadowSpace);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PriceCard::sizeHint() const { return {300, kHeight + ShareProductPage::kShadowSpace}; }

// Leaves 16 at either side of the text and 10 above and below. For a card 300 wide that is 300 -
// 95 - 32 = 173, ending 16 before the panel.
QRectF PriceCard::textArea() const
{
    const QRectF card = ShareProductPage::cardRect(rect());
    // The panel stands at the start side, which is the right in this right-to-left card.
    return QRectF(card.left() + 16, card.top() + 10, card.width() - kPanel - 32, card.height() - 20);
}

int PriceCard::priceSize() const
{
    const qreal room = textArea().width();
    int size = kPriceSize;
    // Steps down one pixel at a time from 42 until the price fits. The search stops at 10 even
    // when the text is still too wide, so a very long price can exceed the area.
    while (size > 10 && QFontMetricsF(priceFont(size)).horizontalAdvance(m_price) > room)
        --size;
    return size;
}

void PriceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = ShareProductPage::cardRect(rect());
    ShareProductPage::_cardDecoration(p, card, kRadius);

    // The tag panel: clipped to the card's own corners on the outside, rounded inside.
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, kRadius, kRadius);
    const QRectF panel(card.right() - kPanel, card.top(), kPanel, card.height());
    QPainterPath panelPath;
    // The shape reaches 24 past the card's right edge, which puts its right-hand rounding outside
    // the clip. Only the left corners show this rounding; the right ones come from the card path.
    panelPath.addRoundedRect(panel.adjusted(0, 0, kRadius, 0), kRadius, kRadius);
    QLinearGradient purple(panel.topLeft(), panel.bottomRight());
    purple.setColorAt(0, QColor(0xA8, 0x55, 0xF7));
    purple.setColorAt(1, QColor(0x7C, 0x3A, 0xED));
    p.save();
    p.setClipPath(cardPath);
    p.fillPath(panelPath, purple);
    // Drops the clip again so that it does not apply to the ring, icon and text.
    p.restore();

    const QPointF centre = panel.center();
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 27, 27);
    MyIcons::paint(m_icon, p, QRectF(centre.x() - 16, centre.y() - 16, 32, 32), Qt::white);

    // The two lines are placed by their ink, not by the fonts' line heights: the Persian
    // font's tall lines would otherwise push the currency far below the price.
    const QRectF text = textArea();
    const QFont big = priceFont(priceSize());
    const QFont small = AppFonts::pixelFont(20);
    const QRectF priceInk = QFontMetricsF(big).tightBoundingRect(m_price);
    const QRectF currencyInk = QFontMetricsF(small).tightBoundingRect(m_currency);
    constexpr qreal gap = 12;
    // Centres price, gap and currency together: ink heights of 30 and 15 in an area 100 high leave
    // 100 - 30 - 12 - 15 = 43, so the block starts 21.5 down.
    const qreal top = text.top() + (text.height() - priceInk.height() - gap - currencyInk.height()) / 2;
    // Subtracts the ink's left offset because drawText places the text origin, not the first
    // visible pixel.
    const auto centred = [&text](const QRectF &ink) { return text.center().x() - ink.width() / 2 - ink.left(); };
    p.setFont(big);
    p.setPen(QColor(0x1E, 0x1B, 0x4B));
    // The ink's top is relative to the baseline and normally negative, so subtracting it moves
    // from the ink's upper edge down to the baseline that drawText expects.
    p.drawText(QPointF(centred(priceInk), top - priceInk.top()), m_price);
    p.setFont(small);
    p.setPen(QColor(0x6B, 0x72, 0x80));
    p.drawText(QPointF(centred(currencyInk), top + priceInk.height() + gap - currencyInk.top()), m_currency);
}
