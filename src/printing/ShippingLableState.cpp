/*
 * Builds shipping labels for a list of invoices and lays them out as PDF pages or paints them on a
 * printer. The stored choices of paper, orientation and margin are read first, together with the
 * font. For each id the two parties are looked up into shared fields, a label block is made from
 * them at once, and the block is put in a slot that limits its height. Both outputs build the
 * document anew, so they use the choices as they stand at that moment.
 */
#include "printing/ShippingLableState.h"

#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "db/Settings.h"
#include "pdf/PdfBarcode.h"
#include "pdf/PdfDocument.h"
#include "person/Person.h"
#include "printing/MState.h"
#include "records/Buy_Sell.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The box of one label: a rounded frame around its column, and the printing note over its
// top-left corner.
class ShippingLabelFrame : public pdf::Block
{
public:
    ShippingLabelFrame(pdf::BlockPtr column, pdf::BlockPtr note, QColor line)
        : m_column(std::move(column)), m_note(std::move(note)), m_line(line)
    { }
    double naturalWidth(const pdf::Context &c) const override { return m_column->naturalWidth(c) + 2 * kPad; }
    // Has to run before paint, which uses the width and height stored here. The note gets at most
    // a third of the width and the column gets what the padding leaves: at 403 points, up to 134.3
    // for the note and 395 for the column.
    double layout(const pdf::Context &c, double width) override
    {
        m_width = width;
        m_noteWidth = std::min(width / 3, m_note->naturalWidth(c));
        // The note's height is not added to the label's, since it lies over the column and takes
        // no room of its own.
        m_note->layout(c, m_noteWidth);
        m_height = m_column->layout(c, std::max(1.0, width - 2 * kPad)) + 2 * kPad;
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        m_column->paint(p, topLeft + QPointF(kPad, kPad));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_line, 0.5));
        p.setBrush(Qt::NoBrush);
        // The line is 0.5 wide and centred on its path, so insetting the path by 0.25 keeps the
        // whole stroke inside the label's bounds.
        p.drawRoundedRect(QRectF(topLeft, QSizeF(m_width, m_height)).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        p.restore();
        // Painted last, so the note lies on top of the column and the frame.
        m_note->paint(p, topLeft + QPointF(kPad, kPad));
    }

private:
    static constexpr double kPad = 4;
    pdf::BlockPtr m_column, m_note;
    QColor m_line;
    double m_noteWidth = 0;
};

// A label and the space after it, never taller than a page's content: a longer one is cut at
// the bottom margin of the page it goes alone on.
class ShippingLabelSlot : public pdf::Block
{
public:
    ShippingLabelSlot(pdf::BlockPtr label, double after, double maxHeight)
        : m_label(std::move(label)), m_after(after), m_max(maxHeight)
    { }
    double naturalWidth(const pdf::Context &c) const override { return m_label->naturalWidth(c); }
    double layout(const pdf::Context &c, double width) override
    {
        m_width = width;
        // With a limit of 579.28, a label 180 high takes 190 with its space after, while one 600
        // high is held to 579.28 and clipped in paint.
        m_height = std::min(m_max, m_label->layout(c, width) + m_after);
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        p.save();
        // Intersecting keeps a clip the painter already has; replacing it could let the label
        // paint outside that area.
        p.setClipRect(QRectF(topLeft, QSizeF(m_width, m_height)), Qt::IntersectClip);
        m_label->paint(p, topLeft);
        p.restore();
    }

private:
    pdf::BlockPtr m_label;
    double m_after, m_max;
};

// Removes plain spaces only; dashes and other separators stay in the number.
QString phoneWithoutSpaces(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

} // namespace

ShippingLableState::ShippingLableState(QList<qint64> ids_) : ids(std::move(ids_)) { }

// The three keys begin with the login name, so users of one machine keep separate choices. The
// spelling is part of the stored key: changing it would make the saved choices unfindable.
QString ShippingLableState::paperSizePrefKey()
{
    return Login::getLoginUserName() + QStringLiteral("__selectedPaperSizeForShippingLable");
}
QString ShippingLableState::orientationPrefKey()
{
    return Login::getLoginUserName() + QStringLiteral("__selectedPaperOriationForShippingLable");
}
QString ShippingLableState::marginPrefKey()
{
    return Login::getLoginUserName() + QStringLiteral("__marginForLableShipping");
}

// A choice that was never stored falls back to A5, portrait and a margin of 8, the same values the
// fields start with.
void ShippingLableState::initState()
{
    PrefStore &prefs = MyPreferences::getPrefrences();
    paperSize = prefs.getString(paperSizePrefKey()).value_or(QStringLiteral("A5"));
    orientation = prefs.getInt(orientationPrefKey()).value_or(2);
    margin = prefs.getDouble(marginPrefKey()).value_or(8);
    load();
}

bool ShippingLableState::load()
{
    // On failure the family stays empty, which text() and getRow() take as the sign to use the
    // application's font.
    fontFamily = MState::_loadFontFile(MState::defaultFontAsset);
    return fontFamily.has_value();
}

// Like the other two setters, this changes the field and stores it but redraws nothing; the next
// document() picks it up.
void ShippingLableState::setPaperSize(const QString &size)
{
    paperSize = size;
    MyPreferences::getPrefrences().setString(paperSizePrefKey(), size);
}

void ShippingLableState::setOrientation(int value)
{
    orientation = value;
    MyPreferences::getPrefrences().setInt(orientationPrefKey(), value);
}

void ShippingLableState::setMargin(double value)
{
    margin = value;
    MyPreferences::getPrefrences().setDouble(marginPrefKey(), value);
}

QSizeF ShippingLableState::getPageFromat() const
{
    // Sizes are in points, 72 to the inch: A4 is 210 mm wide, and 210 / 25.4 * 72 = 595.28.
    QSizeF portrait;
    if (paperSize == QLatin1String("A4"))
        portrait = QSizeF(595.28, 841.89);
    else if (paperSize == QLatin1String("A5"))
        portrait = QSizeF(419.53, 595.28);
    else if (paperSize == QLatin1String("A6"))
        portrait = QSizeF(297.64, 419.53);
    else
        return QSizeF(841.89, 595.28);
    // Only 1 turns the page, so A5 becomes 595.28 by 419.53; any other stored value gives
    // portrait.
    return orientation == 1 ? portrait.transposed() : portrait;
}

// Overwrites the party fields on each call, so a label has to be built before the next id is
// looked up.
void ShippingLableState::getSellerBuyerInformations(qint64 id)
{
    buyerId = Buy_Sell::get_buyer_id(id);
    sellerId = Buy_Sell::get_seller_id(id);
    const QString shopName = Settings::getString(QStringLiteral("seller_name"));
    const QString shopPhone = Settings::getString(QStringLiteral("seller_phone"));
    const QString shopAddress = Settings::getString(QStringLiteral("seller_address"));
    const QString shopPost = Settings::getString(QStringLiteral("seller_postal_code"));
    // The id -1 stands for the shop. A buyer of -1 therefore means a purchase: the shop's settings
    // fill the receiver and the person on record is the sender. Otherwise the sides are swapped.
    if (buyerId == -1) {
        buyer_name = shopName;
        buyer_phone = shopPhone;
        buyer_address = shopAddress;
        buyer_code_post = shopPost;
        const Person_i s = Person::getInstance(sellerId);
        seller_name = s.name;
        seller_phone = s.phone;
        seller_address = s.address;
        seller_code_post = s.postal_code;
    } else {
        const Person_i b = Person::getInstance(buyerId);
        buyer_name = b.name;
        buyer_phone = b.phone;
        buyer_address = b.address;
        buyer_code_post = b.postal_code;
        seller_name = shopName;
        seller_phone = shopPhone;
        seller_address = shopAddress;
        seller_code_post = shopPost;
    }
    seller_phone = phoneWithoutSpaces(seller_phone);
    buyer_phone = phoneWithoutSpaces(buyer_phone);
}

std::shared_ptr<pdf::Block> ShippingLableState::text(const QString &value, double points)
{
    const QFont font = fontFamily ? QFont(*fontFamily) : QGuiApplication::font();
    return std::make_shared<pdf::Text>(value, font, points, Qt::black, Qt::AlignRight);
}

std::shared_ptr<pdf::Block> ShippingLableState::getRow(qint64 id)
{
    getSellerBuyerInformations(id);
    using pdf::BlockPtr;
    // Makes the five lines of one party, title first. An empty field still prints its caption, so
    // both parties have the same lines.
    const auto party = [this](const QString &title, const QString &name, const QString &address, const QString &post,
                              const QString &phone) {
        return std::make_shared<pdf::Column>(QList<BlockPtr>{
            text(title, 13), text(QStringLiteral("نام: ") + name, 10), text(QStringLiteral("آدرس: ") + address, 10),
            text(QStringLiteral("کد پستی: ") + post, 10), text(QStringLiteral("شماره تماس: ") + phone, 10)});
    };
    const QFont font = fontFamily ? QFont(*fontFamily) : QGuiApplication::font();
    // The bars carry the id as decimal digits, and the width of 100 matches the barcode's cell in
    // the row below.
    auto barcode = std::make_shared<pdf::Code128>(QString::number(id), 100, 50, font, 8);
    // The first five cells repeat the width of the block inside them, 12 + 100 + 12 + 0.5 + 6 =
    // 130.5 points in total; a change to a block's width has to be made in its cell too.
    auto top = std::make_shared<pdf::Row>(QList<pdf::Row::Cell>{
        {std::make_shared<pdf::Spacer>(12, 0), 12},
        {barcode, 100},
        {std::make_shared<pdf::Spacer>(12, 0), 12},
        {std::make_shared<pdf::Spacer>(0.5, 80, lineColor), 0.5},
        {std::make_shared<pdf::Spacer>(6, 0), 6},
        {party(QStringLiteral("فرستنده:"), seller_name, seller_address, seller_code_post, seller_phone), 0, 1},
    });
    auto column = std::make_shared<pdf::Column>(
        QList<BlockPtr>{std::make_shared<pdf::Spacer>(0, 6), top, std::make_shared<pdf::Spacer>(0, 4),
                        std::make_shared<pdf::Spacer>(0, 0.5, lineColor), std::make_shared<pdf::Spacer>(0, 4),
                        party(QStringLiteral("گیرنده:"), buyer_name, buyer_address, buyer_code_post, buyer_phone),
                        std::make_shared<pdf::Spacer>(0, 10)});
    auto note =
        std::make_shared<pdf::Text>(QStringLiteral("چاپ توسط اپلیکیشن # در ").replace(QLatin1Char('#'), S::app_name())
                                        + QLatin1Char('\n') + MyDate::currentDateTime(),
                                    font, 6, Qt::black, Qt::AlignHCenter);
    return std::make_shared<ShippingLabelFrame>(column, note, lineColor);
}

std::unique_ptr<pdf::Document> ShippingLableState::document()
{
    auto doc = std::make_unique<pdf::Document>();
    doc->pageSize = getPageFromat();
    doc->margin = margin;
    // A5 portrait with a margin of 8 leaves 595.28 - 16 = 579.28. Margins that use up the page
    // give zero or less, which the slot's limit raises to 1.
    const double room = doc->pageSize.height() - 2 * margin;
    // An id that is listed twice gets two labels.
    for (qint64 id : std::as_const(ids))
        doc->blocks << std::make_shared<ShippingLabelSlot>(getRow(id), 10, std::max(1.0, room));
    return doc;
}

std::optional<QByteArray> ShippingLableState::getLargeInvoice(QString *error)
{
    return document()->toPdf(QStringLiteral("Lable"), error);
}

bool ShippingLableState::paintLargeInvoice(QPagedPaintDevice &device, QString *error)
{
    return document()->write(device, error);
}
