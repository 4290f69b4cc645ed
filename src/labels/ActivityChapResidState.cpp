/*
 * Builds the printable receipt of a payment or a cheque, as PDF bytes or painted onto a given
 * device. getPdf() picks the record kind, checks that the record is live, reads it into label and
 * value rows, and box() stacks these with caption, signature cells and footer inside one frame.
 * The paper type then decides the page: rolls grow with the content, sheets shrink the voucher to
 * fit. Call loadFont() and readPreferences() before getPdf(), since the blocks and the page use
 * the family, paper and margin held in the state. Paper and margin choices are stored per login
 * name.
 */
#include "labels/ActivityChapResidState.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/LongAmounts.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "db/Settings.h"
#include "db/Tables.h"
#include "labels/PrintFaces.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfTable.h"
#include "person/Person.h"
#include "records/Cheque.h"
#include "records/Pay_Recive.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Pen width of the outer frame and of the table and stamp borders. ResidFrame::inset() adds it to
// the white border, so content starts 4.6 in from the outer edge.
constexpr double kResidLine = 0.6;
constexpr double kResidWhiteBorder = 4;

// The voucher's frame: a white border around a white, round-cornered box with a thin frame,
// the content inside the frame. Fixed width when given, else the width it is laid out at.
class ResidFrame : public pdf::Block
{
public:
    ResidFrame(pdf::BlockPtr child, double fixedWidth, QColor line)
        : m_child(std::move(child)), m_fixed(fixedWidth), m_line(line)
    { }
    double naturalWidth(const pdf::Context &c) const override
    {
        // Without a width of its own it takes all the width it is offered.
        Q_UNUSED(c);
        // The huge value stands for "as wide as possible". layout() never uses it and takes the
        // offered width instead.
        return m_fixed > 0 ? m_fixed : 1e9;
    }
    double layout(const pdf::Context &c, double width) override
    {
        // A fixed width still gives way to a narrower offer: 250 offered 200 becomes 200. The
        // child gets the width less both insets, so 250 leaves 240.8, and at least 1 so that a
        // very narrow page never passes zero or a negative width.
        m_width = m_fixed > 0 ? std::min(m_fixed, width) : width;
        m_height = m_child->layout(c, std::max(1.0, m_width - 2 * inset())) + 2 * inset();
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        const QRectF outer(topLeft, QSizeF(m_width, m_height));
        p.fillRect(outer, Qt::white);
        const double half = kResidLine / 2;
        // A pen is centred on its path, so the rectangle moves in by half the line. The stroke
        // then covers 4 to 4.6 from the edge, ending exactly where the child begins.
        const QRectF frame = outer.adjusted(kResidWhiteBorder + half, kResidWhiteBorder + half,
                                            -kResidWhiteBorder - half, -kResidWhiteBorder - half);
        p.save();
        p.setPen(QPen(m_line, kResidLine));
        p.setBrush(Qt::white);
        p.drawRoundedRect(frame, 2, 2);
        p.restore();
        m_child->paint(p, topLeft + QPointF(inset(), inset()));
    }

private:
    static double inset() { return kResidWhiteBorder + kResidLine; }
    pdf::BlockPtr m_child;
    double m_fixed;
    QColor m_line;
};

// A table whose column widths follow their content, stretched to the width it is given.
class ResidTable : public pdf::Block
{
public:
    ResidTable(QList<QList<pdf::BlockPtr>> rows, QColor line) : m_rows(std::move(rows)), m_line(line) { }
    double naturalWidth(const pdf::Context &c) const override { return table(c)->naturalWidth(c); }
    double layout(const pdf::Context &c, double width) override
    {
        // The table is built here because its column widths need the context's text measures.
        // paint() draws this same instance, so a layout must come first; without one it draws
        // nothing.
        m_table = table(c);
        m_width = width;
        m_height = m_table->layout(c, width);
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        if (m_table)
            m_table->paint(p, topLeft);
    }

private:
    // Makes a fresh table from the rows with one width per column, the widest natural width of its
    // cells: cells of 40 and 60 give 60. naturalWidth() uses such a table once and drops it.
    std::shared_ptr<pdf::Table> table(const pdf::Context &c) const
    {
        // Rows may differ in length. The longest sets the column count, and the inner loop skips
        // rows that have no cell in a column.
        qsizetype columns = 0;
        for (const auto &row : m_rows)
            columns = std::max(columns, row.size());
        QList<pdf::Table::ColumnWidth> widths;
        for (qsizetype col = 0; col < columns; ++col) {
            // Starting at 1 keeps a column of empty cells from having no width at all.
            double natural = 1;
            for (const auto &row : m_rows)
                if (col < row.size())
                    natural = std::max(natural, row[col]->naturalWidth(c));
            widths << pdf::Table::ColumnWidth{-1, natural};
        }
        return std::make_shared<pdf::Table>(widths, m_rows, QList<QColor>{}, kResidLine, m_line, false);
    }
    QList<QList<pdf::BlockPtr>> m_rows;
    QColor m_line;
    std::shared_ptr<pdf::Table> m_table;
};

// A block drawn smaller, from its top right, when it is higher than the room it has: a voucher
// on a low sheet (a cheque on A6 landscape, a wide margin) still prints whole on one page.
class ResidFit : public pdf::Block
{
public:
    ResidFit(pdf::BlockPtr child, double room) : m_child(std::move(child)), m_room(room) { }
    double naturalWidth(const pdf::Context &c) const override { return m_child->naturalWidth(c); }
    double layout(const pdf::Context &c, double width) override
    {
        // The child is laid out at full size and only its painting is scaled. With 500 high
        // content and a room of 400 the scale is 0.8 and the reported height 400. Content that
        // fits, or a room of zero or less, keeps scale 1.
        const double h = m_child->layout(c, width);
        m_scale = h > m_room && m_room > 0 ? m_room / h : 1;
        m_width = width;
        m_height = h * m_scale;
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        p.save();
        // Moves the origin so that the right edges meet: a 250 wide child at 0.8 is 200 wide, so
        // in a width of 250 it shifts by 50. The shift must come before the scaling, or it would
        // be scaled too. An unscaled child narrower than the offered width is set to the right in
        // the same way.
        p.translate(topLeft + QPointF(m_width - m_child->width() * m_scale, 0));
        p.scale(m_scale, m_scale);
        m_child->paint(p, QPointF(0, 0));
        p.restore();
    }

private:
    pdf::BlockPtr m_child;
    double m_room;
    double m_scale = 1;
};

pdf::BlockPtr residGap(double h) { return std::make_shared<pdf::Spacer>(0, h); }

// Puts the login name in front of a preference key. It is read on each call, so the keys follow
// whoever is logged in at that moment.
QString residForUser(const char *suffix) { return Login::getLoginUserName() + QLatin1String(suffix); }

// The payment or cheque row is there and not removed.
bool residLive(const QString &table, qint64 id)
{
    // The id is tested first, so the table is not queried for an id of zero or below.
    return id > 0 && Tables::getIntValue(table, QStringLiteral("remove"), id) == 0;
}

// The # is replaced by the application's name. The trailing space parts the text from the time
// that the cheque footer appends.
QString residFooterText() { return QStringLiteral("چاپ توسط اپلیکیشن # در ").replace(u'#', S::app_name()); }

} // namespace

// The currency is fixed here for the life of the state. Paper and margin are not read from the
// preferences until readPreferences() runs.
ActivityChapResidState::ActivityChapResidState(qint64 payRecive, qint64 person, qint64 cheque)
    : payReciveId(payRecive), personId(person), chequeId(cheque), currency(G::currency())
{ }

QString ActivityChapResidState::paperSizeKey() { return residForUser("__selectedPaperSizeResid"); }
QString ActivityChapResidState::orientationKey() { return residForUser("__selectedPaperOriationResid"); }
QString ActivityChapResidState::marginKey() { return residForUser("__marginResid"); }

// Takes the current user's choices, with A4, orientation 1 and margin 0 where nothing is stored. A
// stored NaN or infinity also becomes 0, while a negative margin stays as it is here and is raised
// to 0 in page().
void ActivityChapResidState::readPreferences()
{
    PrefStore &prefs = MyPreferences::getPrefrences();
    paper.paperType = prefs.getString(paperSizeKey()).value_or(QStringLiteral("A4"));
    paper.paperOriation = prefs.getInt(orientationKey()).value_or(1);
    margin = prefs.getDouble(marginKey()).value_or(0);
    if (!std::isfinite(margin))
        margin = 0;
}

// Like the two setters below, changes the state and the stored preference together, so the next
// document and the next readPreferences() agree.
void ActivityChapResidState::setPaperType(const QString &type)
{
    paper.paperType = type;
    MyPreferences::getPrefrences().setString(paperSizeKey(), type);
}

void ActivityChapResidState::setOrientation(int orientation)
{
    paper.paperOriation = orientation;
    MyPreferences::getPrefrences().setInt(orientationKey(), orientation);
}

void ActivityChapResidState::setMargin(double value)
{
    margin = value;
    MyPreferences::getPrefrences().setDouble(marginKey(), value);
}

// Keeps the family name for text(). On failure the family is left empty and text() asks for the
// face by its usual name instead; the error is written only then.
bool ActivityChapResidState::loadFont(QString *error)
{
    fontFamily = PrintFaces::family(QStringLiteral("assets/fonts/NotoSansArabic-Regular.ttf"));
    if (!fontFamily && error)
        *error = QStringLiteral("قلم رسید بارگذاری نشد.");
    return fontFamily.has_value();
}

// The payment id is tested first, so it wins if both ids are positive. With neither the title is
// empty.
QString ActivityChapResidState::title() const
{
    if (payReciveId > 0)
        return QStringLiteral("چاپ رسید پرداخت");
    if (chequeId > 0)
        return QStringLiteral("چاپ رسید چک");
    return {};
}

// The id tested is the one inside the record that was read, not the one asked for, so a read that
// yields no positive id counts as not found.
bool ActivityChapResidState::recordFound() const
{
    return printsPayment() ? residLive(Pay_Recive::TABLE, Pay_Recive::getInstance(payReciveId).pay_recive_id)
                           : residLive(Cheque::TABLE, Cheque::getInstance(chequeId).cheque_id);
}

// The balance row belongs to one person, so a payment between two persons needs a choice first.
// Payer 5 and receiver 9 with personId 0 give true; payer -1 and receiver 9 give false.
bool ActivityChapResidState::choosingPerson() const
{
    if (!printsPayment() || personId != 0)
        return false;
    const Pay_Recive_i p = Pay_Recive::getInstance(payReciveId);
    return p.payer_id > 0 && p.receiver_id > 0;
}

// The id -1 stands for the shop and gets the shop's name. Payer -1 with receiver 7 gives the shop
// and person 7; payer 7 with receiver -1 gives the reverse. If both are -1, only the payer is
// given the shop's name.
QPair<ActivityChapResidState::Party, ActivityChapResidState::Party> ActivityChapResidState::payParties() const
{
    const Pay_Recive_i p = Pay_Recive::getInstance(payReciveId);
    const QString shop = Settings::getString(QStringLiteral("seller_name"), Login::getLoginStoreName());
    Party payer{p.payer_id, p.payer_id == -1 ? shop : Person::getName(p.payer_id)};
    Party receiver{p.receiver_id, Person::getName(p.receiver_id)};
    if (p.payer_id != -1 && p.receiver_id == -1)
        receiver.name = shop;
    return {payer, receiver};
}

// Formats with the user's current style but with Latin digits, then converts the whole text. The
// receipt thus has Persian digits whatever the style says, and the change is made on a local copy
// of the style.
QString ActivityChapResidState::money(double value, const QString &longText)
{
    Formater::Style style = Formater::currentStyle();
    style.persianDigits = false;
    return Common::enToFa(Formater::format(value, longText, style));
}

// An exact match on the type name. A match leads to rollDocument(), everything else to
// sheetDocument().
bool ActivityChapResidState::isRoll(const QString &type)
{
    return type == QLatin1String("8cm") || type == QLatin1String("5cm") || type == QLatin1String("4cm");
}

// Zero means no fixed width: ResidFrame then fills the width it is offered, as on rolls and on A6.
double ActivityChapResidState::boxWidth() const
{
    return paper.paperType == QLatin1String("A4") || paper.paperType == QLatin1String("A5") ? 250 : 0;
}

pdf::BlockPtr ActivityChapResidState::text(const QString &t, Qt::Alignment textAlign, double fontSize) const
{
    QFont font(fontFamily.value_or(QStringLiteral("Noto Sans Arabic")));
    font.setWeight(QFont::Normal);
    // Arabic letters join, and extra spacing would tear them apart, so it is pinned to zero.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    auto block = std::make_shared<pdf::Text>(t, font, fontSize, textColor, textAlign);
    // The raw pointer is needed to set the padding; the returned BlockPtr then owns the box. The
    // padding adds 4 to the text's width and height.
    auto *room = new pdf::Box(block);
    room->padding(QMarginsF(2, 2, 2, 2));
    return pdf::BlockPtr(room);
}

QList<QPair<QString, QString>> ActivityChapResidState::payReciveRows() const
{
    const Pay_Recive_i p = Pay_Recive::getInstance(payReciveId);
    const auto [payer, receiver] = payParties();
    // The balance is that of personId, the side the receipt is for, not of both parties. Its sign
    // picks the last row's label and is then dropped from the number: -500 prints 500 under the
    // credit label, while zero counts as debt.
    const PersonBalance::Amount balance = Person::getDebit(personId);
    const auto space = [](const QString &s) { return QLatin1Char(' ') + s; };
    return {
        {QStringLiteral(" پرداخت کننده:"), space(payer.name)},
        {QStringLiteral(" دریافت کننده:"), space(receiver.name)},
        {QStringLiteral(" مبلغ:"),
         space(money(p.amount, p.LONG_AMOUNTS.textOf(Pay_Recive::AMOUNT, p.amount))) + QLatin1Char(' ') + currency},
        {QStringLiteral(" تاریخ پرداخت:"), space(Common::enToFa(p.date_time)) + QLatin1Char(' ')},
        {balance.value >= 0 ? QStringLiteral(" بدهی کلی:") : QStringLiteral(" طلب کلی:"),
         space(money(std::fabs(balance.value), LongAmounts::unsignedText(balance.longText))) + QLatin1Char(' ')
             + currency},
    };
}

QList<QPair<QString, QString>> ActivityChapResidState::chequeRows() const
{
    const Cheque_i c = Cheque::getInstance(chequeId);
    // The larger id wins, so with -1 on one side and 12 on the other the balance is that of person
    // 12.
    const PersonBalance::Amount balance = Person::getDebit(std::max(c.payer_id, c.RECEIVER_ID));
    const auto space = [](const QString &s) { return QLatin1Char(' ') + s; };
    QList<QPair<QString, QString>> rows{
        {QStringLiteral(" پرداخت کننده:"), space(Person::getName(c.payer_id))},
        {QStringLiteral(" دریافت کننده:"), space(Person::getName(c.RECEIVER_ID))},
        {QStringLiteral(" مبلغ:"),
         space(money(c.AMOUNT, c.LONG_AMOUNTS.textOf(Cheque::AMOUNT, c.AMOUNT))) + QLatin1Char(' ') + currency},
        {QStringLiteral(" تاریخ پرداخت:"), space(Common::enToFa(c.DATE_TIME)) + QLatin1Char(' ')},
        {QStringLiteral(" شماره چک:"), space(Common::enToFa(c.cheque_number)) + QLatin1Char(' ')},
        {QStringLiteral(" سررسید چک:"), space(Common::enToFa(c.due_date)) + QLatin1Char(' ')},
    };
    // Added only for a cheque passed on to someone. It goes in before the balance, which therefore
    // stays the last row: seven rows without a transfer, eight with one.
    if (c.TRANSFER_TO_ID > 0)
        rows << QPair<QString, QString>{QStringLiteral(" واگذار به:"),
                                        space(Common::enToFa(Person::getName(c.TRANSFER_TO_ID))) + QLatin1Char(' ')};
    rows << QPair<QString, QString>{balance.value >= 0 ? QStringLiteral(" بدهی کلی:") : QStringLiteral(" طلب کلی:"),
                                    space(money(std::fabs(balance.value), LongAmounts::unsignedText(balance.longText)))
                                        + QLatin1Char(' ') + currency};
    return rows;
}

// Stacks the parts from top to bottom in the order of the column's list. The caller supplies the
// footer, because payments and cheques lay it out differently.
pdf::BlockPtr ActivityChapResidState::box(const QString &caption, const QList<QPair<QString, QString>> &rows,
                                          pdf::BlockPtr footer) const
{
    // Cells from the right: the label, then its value to its left.
    QList<QList<pdf::BlockPtr>> data;
    for (const auto &[label, value] : rows)
        data << QList<pdf::BlockPtr>{text(label), text(value)};
    // A table of its own, so its two columns follow the signature captions and not the widths of
    // the labels and values above.
    auto signatures = std::make_shared<ResidTable>(
        QList<QList<pdf::BlockPtr>>{{text(QStringLiteral("مهر و امضای دریافت کننده"), Qt::AlignHCenter, 8),
                                     text(QStringLiteral("مهر و امضای پرداخت کننده"), Qt::AlignHCenter, 8)}},
        textColor);
    // The room for stamps and signatures: one cell under both, framed on its three open sides.
    auto *stampRoom = new pdf::Box(residGap(70));
    // The side given zero lies against the signature table, whose own border already draws that
    // line.
    stampRoom->border(kResidLine, 0, kResidLine, kResidLine, textColor);
    auto column = std::make_shared<pdf::Column>(QList<pdf::BlockPtr>{
        residGap(6),
        text(caption, Qt::AlignHCenter, 13),
        std::make_shared<ResidTable>(data, textColor),
        signatures,
        pdf::BlockPtr(stampRoom),
        residGap(2),
        std::move(footer),
        residGap(2),
    });
    return std::make_shared<ResidFrame>(column, boxWidth(), textColor);
}

// Stands in for the voucher while choosingPerson() is true, so a page can still be made before the
// choice.
pdf::BlockPtr ActivityChapResidState::placeholder() const { return text(QStringLiteral("...")); }

// Shared start of both page kinds. The size comes from the paper as chosen now, and a negative
// margin counts as none.
pdf::Document ActivityChapResidState::page() const
{
    const MyPaper::PageFormat f = paper.getPageFromat();
    pdf::Document doc;
    doc.pageSize = QSizeF(f.width, f.height);
    doc.margin = std::max(0.0, margin);
    return doc;
}

// Without a device the result holds the PDF bytes. With one, the output goes to the device and
// success is an empty array, so callers must test whether there is a value, not whether the bytes
// are empty.
std::optional<QByteArray> ActivityChapResidState::finish(pdf::Document &doc, QString *error, QPagedPaintDevice *device)
{
    if (!device)
        return doc.toPdf(QStringLiteral("Receipt"), error);
    if (!doc.write(*device, error))
        return std::nullopt;
    return QByteArray();
}

std::optional<QByteArray> ActivityChapResidState::rollDocument(const pdf::BlockPtr &item, QString *error,
                                                               QPagedPaintDevice *device) const
{
    pdf::Document doc = page();
    doc.pageSize.setHeight(0); // one page as long as its content
    // The gap is part of the content, so it lengthens the page and leaves blank paper below the
    // voucher.
    doc.blocks << std::make_shared<pdf::Column>(QList<pdf::BlockPtr>{item, residGap(20)});
    return finish(doc, error, device);
}

std::optional<QByteArray> ActivityChapResidState::sheetDocument(const pdf::BlockPtr &item, QString *error,
                                                                QPagedPaintDevice *device) const
{
    pdf::Document doc = page();
    // The box and the gap under it on the first page.
    const QMarginsF m = doc.pageMargins();
    // The height left for the voucher after the margins, the 30 gap and a 0.1 allowance for
    // rounding, so that the gap does not spill onto a second page. A height of 595 with margins of
    // 20 leaves 524.9; a voucher 600 high is then drawn at about 0.87. If the gap below changes,
    // the 30 here must change with it.
    const double room = doc.pageSize.height() - m.top() - m.bottom() - 30 - 0.1;
    doc.blocks << std::make_shared<pdf::Wrap>(QList<pdf::BlockPtr>{std::make_shared<ResidFit>(item, room)}, 0, 0)
               << residGap(30);
    return finish(doc, error, device);
}

std::optional<QByteArray> ActivityChapResidState::getPdf(QString *error, QPagedPaintDevice *device) const
{
    return printsPayment() ? getPayReciveReceipt(error, device) : getChequeReceipt(error, device);
}

std::optional<QByteArray> ActivityChapResidState::getPayReciveReceipt(QString *error, QPagedPaintDevice *device) const
{
    // Checked before anything is built, so a removed record gives no value and the reason, never a
    // voucher.
    if (!recordFound()) {
        if (error)
            *error = QString::fromUtf8(missingText);
        return std::nullopt;
    }
    const auto getItem = [this]() -> pdf::BlockPtr {
        if (choosingPerson())
            return placeholder();
        const QString now = Common::enToFa(MyDate::currentDateTime());
        // Application text and time are separate blocks, so they can be placed apart or wrapped on
        // a narrow roll.
        auto footer = std::make_shared<pdf::Wrap>(
            QList<pdf::BlockPtr>{text(residFooterText(), Qt::AlignHCenter, 6), text(now, Qt::AlignHCenter, 6)}, 0, 0,
            true);
        return box(QStringLiteral("رسید پرداخت"), payReciveRows(), footer);
    };
    const auto getSmallPage = [this, error, device](const pdf::BlockPtr &item) {
        return rollDocument(item, error, device);
    };
    const pdf::BlockPtr item = getItem();
    return isRoll(paper.paperType) ? getSmallPage(item) : sheetDocument(item, error, device);
}

std::optional<QByteArray> ActivityChapResidState::getChequeReceipt(QString *error, QPagedPaintDevice *device) const
{
    // The same check as for payments. There is no person to choose here, since chequeRows()
    // derives the balance's person from the cheque itself.
    if (!recordFound()) {
        if (error)
            *error = QString::fromUtf8(missingText);
        return std::nullopt;
    }
    const auto getItem = [this]() -> pdf::BlockPtr {
        const QString now = MyDate::currentDateTime();
        // Turns the order around for the footer: "1403/01/05 - 10:20" has its cut at 10, the time
        // starts at 13, and the result is "10:20 - 1403/01/05". Without the separator the whole
        // text is kept as the date and the time is empty.
        const qsizetype cut = now.indexOf(QStringLiteral(" - "));
        const QString date = cut < 0 ? now : now.left(cut);
        const QString time = cut < 0 ? QString() : now.mid(cut + 3);
        // Digits are converted only in the time and date, so an application name containing digits
        // prints unchanged.
        const QString footer = residFooterText() + Common::enToFa(time + QStringLiteral(" - ") + date);
        return box(QStringLiteral("رسید چک"), chequeRows(), text(footer, Qt::AlignHCenter, 6));
    };
    const auto getSmallPage = [this, error, device](const pdf::BlockPtr &item) {
        return rollDocument(item, error, device);
    };
    const pdf::BlockPtr item = getItem();
    return isRoll(paper.paperType) ? getSmallPage(item) : sheetDocument(item, error, device);
}
