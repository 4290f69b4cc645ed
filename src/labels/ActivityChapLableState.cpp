/*
 * Turns label keys and a paper profile into PDF bytes. A key becomes a _LabelValues record read
 * from a product or an SKU, the record becomes a block through fixedLabel() or, if the profile has
 * a layout of its own, _buildCustomLabel(), and the blocks go into a pdf::Document. getPdf() sets
 * labels in rows on a sheet or roll, while getThermalPdf() gives one label a page. The profile
 * measures in millimetres and the blocks in points, so the profile's lengths pass through pt().
 * loadFonts() belongs before either, as it puts the font files in place of the constructor's plain
 * family name.
 */
#include "labels/ActivityChapLableState.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "labels/PrintFaces.h"
#include "pdf/PdfBarcode.h"
#include "pdf/PdfDocument.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using pdf::BlockPtr;

namespace {

// An inch has 72 points and 25.4 mm, so one millimetre is about 2.835 points and a 40 mm label
// about 113.4.
constexpr double kPointsPerMm = 72.0 / 25.4;
double pt(double mm) { return mm * kPointsPerMm; }

// A label's frame: an outline of its own width, with rounded corners and a white face when
// asked; it takes the size it is given.
class LabelOutline : public pdf::Block
{
public:
    LabelOutline(double width, double height, double line, double radius, bool filled)
        : m_w(width), m_h(height), m_line(line), m_radius(radius), m_filled(filled)
    { }
    double naturalWidth(const pdf::Context &) const override { return m_w; }
    // The offered width is ignored: the outline reports the size it was built with, which is the
    // frame it has to match.
    double layout(const pdf::Context &, double) override
    {
        m_width = m_w;
        m_height = m_h;
        return m_h;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        // The line lies inside the frame, as a box's border does.
        const QRectF r = QRectF(topLeft, QSizeF(m_w, m_h)).adjusted(m_line / 2, m_line / 2, -m_line / 2, -m_line / 2);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, m_line));
        p.setBrush(m_filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        if (m_radius > 0)
            p.drawRoundedRect(r, m_radius, m_radius);
        else
            p.drawRect(r);
        p.restore();
    }

private:
    double m_w, m_h, m_line, m_radius;
    bool m_filled;
};

// A line across the column it stands in that takes no height of its own.
class LabelRule : public pdf::Block
{
public:
    explicit LabelRule(double thickness) : m_thickness(thickness) { }
    // A width larger than a label's column; layout() then takes whatever width it is offered.
    double naturalWidth(const pdf::Context &) const override { return 1e6; }
    double layout(const pdf::Context &, double width) override
    {
        m_width = width;
        m_height = 0;
        return 0;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        // Centred on its position because it has no height: a thickness of 0.6 covers 0.3 above
        // and 0.3 below the point where the next line starts.
        p.fillRect(QRectF(topLeft.x(), topLeft.y() - m_thickness / 2, m_width, m_thickness), Qt::black);
    }

private:
    double m_thickness;
};

std::shared_ptr<pdf::Spacer> gapOf(double h) { return std::make_shared<pdf::Spacer>(0, h); }

// A flexible line of the fixed layout. Its equal share of a small frame (a QR code on a 40 mm
// label leaves a few points each) can be lower than its glyphs: rather than drop the title, the
// name or the price, the text is drawn smaller, as large as the share allows, down to a third
// of its size; below that only what fits is drawn.
class LabelFitText : public pdf::Block
{
public:
    LabelFitText(std::shared_ptr<pdf::Text> text, bool tight) : m_text(std::move(text)), m_tight(tight) { }
    double naturalWidth(const pdf::Context &c) const override { return m_text->naturalWidth(c); }
    double layout(const pdf::Context &c, double width) override
    {
        // Resets the scale of an earlier layout, so paint() works with the result of the latest
        // call; layoutToHeight() relies on this as well.
        m_scale = 1;
        m_text->setTight(m_tight);
        m_width = width;
        m_height = m_text->layout(c, width);
        return m_height;
    }
    double layoutToHeight(const pdf::Context &c, double width, double height) override
    {
        const double full = layout(c, width);
        if (full <= height + 0.01)
            return full;
        // Squeezed, the line's spacing goes first, then the glyphs shrink; smaller, the text
        // also wraps less, as its width grows.
        m_text->setTight(true);
        double scale = 1;
        for (int i = 0; i < 4; ++i) {
            const double h = m_text->layout(c, width / scale);
            scale = std::min(1.0, std::max(0.0, height) / std::max(0.01, h));
            if (scale < kMinScale)
                break;
        }
        if (scale < kMinScale) {
            m_text->setTight(m_tight);
            m_height = m_text->layoutToHeight(c, width, height);
            return m_height;
        }
        // Laid out once more at the final scale, because paint() uses the layout the text had
        // last. The minimum keeps the reported height within the share.
        m_scale = scale;
        m_height = std::min(height, m_text->layout(c, width / scale) * scale);
        return m_height;
    }
    void paint(QPainter &p, const QPointF &topLeft) const override
    {
        if (m_scale >= 1) {
            m_text->paint(p, topLeft);
            return;
        }
        p.save();
        // Moved first and scaled second, so the top left corner stays put. Text laid out 200 wide
        // at scale 0.5 fills a width of 100.
        p.translate(topLeft);
        p.scale(m_scale, m_scale);
        m_text->paint(p, QPointF(0, 0));
        p.restore();
    }

private:
    static constexpr double kMinScale = 1.0 / 3;
    std::shared_ptr<pdf::Text> m_text;
    bool m_tight;
    double m_scale = 1;
};

} // namespace

// The currency is read once here, so a later change of the setting does not reach an existing
// object.
ActivityChapLableState::ActivityChapLableState(MyPaper p, QStringList keys)
    : paper(std::move(p)), items(std::move(keys)), currency(G::currency())
{
    regularFont = QFont(QStringLiteral("Noto Sans Arabic"));
    lightFont = regularFont;
}

bool ActivityChapLableState::loadFonts(QString *error)
{
    const std::optional<QString> regular =
        PrintFaces::family(QStringLiteral("assets/fonts/NotoSansArabic-Regular.ttf"));
    const std::optional<QString> bold = PrintFaces::family(QStringLiteral("assets/fonts/NotoSansArabic-Bold.ttf"));
    // Both files have to load, though just the regular family's name is used afterwards:
    // _customText() asks for bold through the weight. On failure the fonts keep their earlier
    // values and the caller gets a reason if it passed a place for it.
    if (!regular || !bold) {
        if (error)
            *error = QStringLiteral("قلم لیبل بارگذاری نشد.");
        return false;
    }
    regularFont = QFont(*regular);
    regularFont.setWeight(QFont::Normal);
    lightFont = regularFont;
    return true;
}

QString ActivityChapLableState::priceText(double price) { return Common::enToFa(Formater::formater(price)); }

// The key holds the kind and the id in one string: product12 reads product 12, sku7 reads SKU 7. A
// key with neither word gives a record that has no name or link, just the date.
_LabelValues ActivityChapLableState::_labelValues(const QString &key) const
{
    _LabelValues v;
    if (key.contains(QLatin1String("product"))) {
        const Product_i p = Product::getInstance(Test::tInt(QString(key).remove(QStringLiteral("product"))));
        v.name = p.NAME;
        v.link = p.LINK;
        v.barcode = p.BAR_CODE;
        v.price = p.SELL_PRICE;
    }
    if (key.contains(QLatin1String("sku"))) {
        const SKU_i s = SKU::getInstance(Test::tInt(QString(key).remove(QStringLiteral("sku"))));
        v.name = s.NAME;
        v.barcode = s.BAR_CODE;
        v.price = s.SELL_PRICE;
        // An SKU has no link of its own here, and an empty link is what leaves the QR code out in
        // both layouts.
        v.link.clear();
    }
    // A code that is not a whole number is emptied, and both layouts draw no bars for an empty
    // one.
    if (!Common::isInt(v.barcode))
        v.barcode.clear();
    v.date = MyDate::currentDateTime();
    return v;
}

// Copies of one label stand together: keys A and B with repeat 2 give A, A, B, B. The database is
// read once for a key and not for its copies, and a repeat below 1 gives an empty list.
QList<_LabelValues> ActivityChapLableState::labelsInOrder() const
{
    QList<_LabelValues> out;
    if (paper.repeat < 1)
        return out;
    for (const QString &key : items) {
        _LabelValues v = _labelValues(key);
        for (int copy = 0; copy < paper.repeat; ++copy) {
            // Later copies take the time anew, so the time printed on them can differ from that of
            // the first.
            if (copy > 0)
                v.date = MyDate::currentDateTime();
            out << v;
        }
    }
    return out;
}

BlockPtr ActivityChapLableState::buildLableItem(const _LabelValues &values) const
{
    return paper.hasCustomLayout() ? _buildCustomLabel(values) : fixedLabel(values);
}

BlockPtr ActivityChapLableState::fixedLabel(const _LabelValues &v) const
{
    const double w = pt(std::max(0.0, paper.lableWidth)), h = pt(std::max(0.0, paper.lableHeight));
    // The part of the label inside its margins. A 40 mm label with 2 mm on either side leaves 36
    // mm, about 102 points; margins larger than the label leave 1 point instead of a negative
    // size.
    const QRectF frame(pt(paper.lableLeft), pt(paper.lableTop),
                       std::max(1.0, w - pt(paper.lableLeft) - pt(paper.lableRight)),
                       std::max(1.0, h - pt(paper.lableTop) - pt(paper.lableBottom)));
    const auto text = [this](const QString &t, double points, bool tight) {
        auto block = std::make_shared<pdf::Text>(t, regularFont, points, Qt::black, Qt::AlignHCenter);
        block->setTight(tight);
        return block;
    };
    // Wraps a text so that it can shrink into its share. The caption under the QR code, the
    // barcode digits and the date use the plain text block and keep their size.
    const auto fitted = [&text](const QString &t, double points, bool tight) -> BlockPtr {
        return std::make_shared<LabelFitText>(text(t, points, tight), tight);
    };
    QList<pdf::FlexColumn::Child> column;
    // The second value of a child tells whether it is flexible: those marked true share the height
    // that the others leave over. The order in which they are added is their order from top to
    // bottom.
    column << pdf::FlexColumn::Child{gapOf(2), false};
    if (!paper.fixTitle.isEmpty())
        column << pdf::FlexColumn::Child{fitted(paper.fixTitle, 12, true), true}
               << pdf::FlexColumn::Child{gapOf(6), false};
    if (paper.showName)
        column << pdf::FlexColumn::Child{fitted(v.name, 12, true), true};
    if (paper.qr && !v.link.isEmpty())
        column << pdf::FlexColumn::Child{gapOf(2), false}
               << pdf::FlexColumn::Child{std::make_shared<pdf::QrCode>(v.link, 30, 30), false}
               << pdf::FlexColumn::Child{gapOf(2), false}
               << pdf::FlexColumn::Child{text(QStringLiteral("اسکن کن"), 8, true), false};
    column << pdf::FlexColumn::Child{gapOf(1), false};
    if (paper.price)
        column << pdf::FlexColumn::Child{fitted(QStringLiteral("قیمت: ") + priceText(v.price) + u' ' + currency, 10,
                                                false),
                                         true}
               << pdf::FlexColumn::Child{gapOf(1), false};
    if (paper.barcode && !v.barcode.isEmpty())
        column << pdf::FlexColumn::Child{std::make_shared<pdf::Code128>(v.barcode, pt(28), 0), true};
    if (paper.barcodeString)
        column << pdf::FlexColumn::Child{text(Common::faToEn(v.barcode), 9, false), false};
    if (paper.date)
        column << pdf::FlexColumn::Child{std::make_shared<LabelRule>(0.6), false}
               << pdf::FlexColumn::Child{text(Common::enToFa(v.date), 9, false), false};
    // With a date the column sits at the bottom of the frame, so that the date stands on its lower
    // edge; without one it is centred.
    auto content = std::make_shared<pdf::FlexColumn>(
        column, frame.height(), paper.date ? pdf::FlexColumn::Place::Bottom : pdf::FlexColumn::Place::Center);

    QList<pdf::Canvas::Item> parts;
    // The outline goes in before the content because its face is filled with white and would cover
    // text drawn earlier.
    if (paper.border)
        parts << pdf::Canvas::Item{std::make_shared<LabelOutline>(frame.width(), frame.height(), 0.6, 2, true), frame,
                                   Qt::AlignLeft | Qt::AlignTop};
    parts << pdf::Canvas::Item{content, frame, Qt::AlignLeft | Qt::AlignTop, 1, 0, true};
    // What the column cannot hold stays inside the frame.
    return std::make_shared<pdf::Canvas>(w, h, parts, frame);
}

// Places the template's elements by their own millimetre positions. Needs a profile with a custom
// layout, which buildLableItem() checks before it calls this.
BlockPtr ActivityChapLableState::_buildCustomLabel(const _LabelValues &v) const
{
    const double lw = std::max(0.0, paper.lableWidth), lh = std::max(0.0, paper.lableHeight);
    const double W = std::max(1.0, lw - paper.lableLeft - paper.lableRight);
    const double H = std::max(1.0, lh - paper.lableTop - paper.lableBottom);
    const QRectF area(pt(paper.lableLeft), pt(paper.lableTop), pt(W), pt(H));

    QList<pdf::Canvas::Item> elements;
    for (const LabelTemplateElement &e : paper.customLayout->elements) {
        if (!e.visible)
            continue;
        // Positions count from the corner inside the margins and are held within that area. With W
        // = 36, an element at x = 30 and 20 wide is cut to 6, and one at x = 50 moves to 35 and
        // gets a width of 1. The inner maxima keep the upper bound from falling below the lower
        // one, which std::clamp requires.
        const double x = std::clamp(e.x, 0.0, std::max(0.0, W - 1));
        const double y = std::clamp(e.y, 0.0, std::max(0.0, H - 1));
        const double w = std::clamp(e.width, 1.0, std::max(1.0, W - x));
        const double h = std::clamp(e.height, 1.0, std::max(1.0, H - y));
        const QRectF box(pt(x), pt(y), pt(w), pt(h));
        BlockPtr content = _customElement(e, v, box.width(), box.height());
        if (!content)
            continue;
        // The scale is limited to between 0.1 and 2, so a stored 5 is drawn at 2; the rotation is
        // passed on as stored.
        elements << pdf::Canvas::Item{content, box, _pdfAlignment(e.alignment), std::clamp(e.scale, 0.1, 2.0),
                                      e.rotation};
    }
    auto inner = std::make_shared<pdf::Canvas>(area.width(), area.height(), elements);
    QList<pdf::Canvas::Item> parts;
    // Square corners and no fill here, unlike the fixed layout, which draws rounded corners on
    // white.
    if (paper.border)
        parts << pdf::Canvas::Item{std::make_shared<LabelOutline>(area.width(), area.height(), 0.6, 0, false), area,
                                   Qt::AlignLeft | Qt::AlignTop};
    parts << pdf::Canvas::Item{inner, area, Qt::AlignLeft | Qt::AlignTop, 1, 0, true};
    return std::make_shared<pdf::Canvas>(pt(lw), pt(lh), parts);
}

// Returns null for a barcode or QR code without data, and the caller then leaves the element out.
// Text fields give a block even when their text is empty.
BlockPtr ActivityChapLableState::_customElement(const LabelTemplateElement &e, const _LabelValues &v, double widthPt,
                                                double heightPt) const
{
    switch (e.field) {
    case LabelField::fixedTitle:
        return _customText(e, e.text);
    case LabelField::productName:
        return _customText(e, v.name);
    case LabelField::price: {
        // A caption of nothing but spaces counts as missing and gets the standard word for price.
        const QString caption = e.text.trimmed().isEmpty() ? QStringLiteral("قیمت") : e.text.trimmed();
        return _customText(e, caption + QStringLiteral(": ") + priceText(v.price) + u' ' + currency);
    }
    case LabelField::barcode:
        return v.barcode.isEmpty() ? nullptr : std::make_shared<pdf::Code128>(v.barcode, widthPt, heightPt);
    case LabelField::barcodeText:
        return _customText(e, Common::faToEn(v.barcode));
    case LabelField::date:
        return _customText(e, Common::enToFa(v.date));
    case LabelField::qr:
        return v.link.isEmpty() ? nullptr : std::make_shared<pdf::QrCode>(v.link, widthPt, heightPt);
    }
    return nullptr;
}

BlockPtr ActivityChapLableState::_customText(const LabelTemplateElement &e, const QString &text) const
{
    // Both fonts name the same family, so the weight set on the next line is what makes the text
    // bold.
    QFont font = e.bold ? regularFont : lightFont;
    font.setWeight(e.bold ? QFont::Bold : QFont::Normal);
    return std::make_shared<pdf::Text>(text, font, e.fontSize, Qt::black, _pdfTextAlign(e.alignment));
}

// Aligns the lines inside the text block, while _pdfAlignment() places the block in its box. Both
// read the same word and treat an unknown one as centred, so a new value has to be added to both.
Qt::Alignment ActivityChapLableState::_pdfTextAlign(const QString &alignment)
{
    if (alignment == u"right")
        return Qt::AlignRight;
    if (alignment == u"left")
        return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

Qt::Alignment ActivityChapLableState::_pdfAlignment(const QString &alignment)
{
    if (alignment == u"right")
        return Qt::AlignRight | Qt::AlignVCenter;
    if (alignment == u"left")
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

// --- Documents ---

std::optional<QByteArray> ActivityChapLableState::getPdf(QString *error) { return getProductLable(error); }

// Lays finished labels out in rows. The page size is in points and a width of 0 or less means
// unlimited; gapAfter adds blank space below the last row.
std::optional<QByteArray> ActivityChapLableState::sheetDocument(const QList<BlockPtr> &labels, const QSizeF &page,
                                                                double gapAfter, QString *error)
{
    const QMarginsF margins(pt(paper.paperLeft), pt(paper.paperTop), pt(paper.paperRight), pt(paper.paperBottom));
    const double labelW = pt(std::max(0.0, paper.lableWidth));
    pdf::Document doc;
    doc.margins = margins;
    doc.pageSize = page;
    if (doc.pageSize.width() <= 0) {
        // Paper of unlimited width: every label in one row.
        doc.pageSize.setWidth(std::max<double>(1, labels.size()) * std::max(1.0, labelW) + margins.left()
                              + margins.right() + 1);
    }
    const double content = doc.pageSize.width() - margins.left() - margins.right();
    // Rows from the right, labels side by side without gaps; each row goes whole to the next
    // page when it does not fit.
    const qsizetype perRow = std::max<qsizetype>(1, qsizetype(std::floor((content + 0.01) / std::max(1.0, labelW))));
    for (qsizetype i = 0; i < labels.size(); i += perRow) {
        QList<pdf::Row::Cell> cells;
        for (qsizetype j = i; j < std::min(labels.size(), i + perRow); ++j)
            cells << pdf::Row::Cell{labels[j], std::min(labelW, content)};
        doc.blocks << std::make_shared<pdf::Row>(cells, false);
    }
    if (gapAfter > 0)
        doc.blocks << gapOf(gapAfter);
    return doc.toPdf(QStringLiteral("Lable"), error);
}

std::optional<QByteArray> ActivityChapLableState::getSmallPage(const QList<BlockPtr> &labels, QString *error)
{
    // A roll grows with its labels; custom paper of a height of its own goes on over further
    // pages of that size, as a sheet does, so no label is left out.
    const MyPaper::PageFormat f = paper.getPageFromat();
    return sheetDocument(labels, QSizeF(f.width, f.height), 0, error);
}

std::optional<QByteArray> ActivityChapLableState::getProductLable(QString *error)
{
    QList<BlockPtr> labels;
    for (const _LabelValues &v : labelsInOrder())
        labels << buildLableItem(v);
    const QString &t = paper.paperType;
    // Roll and custom paper end right after the last row; other paper gets 30 points of space
    // below it.
    if (t == u"8cm" || t == u"5cm" || t == u"4cm" || t == u"-1")
        return getSmallPage(labels, error);
    const MyPaper::PageFormat f = paper.getPageFromat();
    return sheetDocument(labels, QSizeF(f.width, f.height), 30, error);
}

QSizeF ActivityChapLableState::thermalPageSizeMm() const
{
    // A sheet's width would make the printer shrink the whole sheet onto its roll: a sheet
    // profile prints its thermal pages at the label's width.
    const QString &t = paper.paperType;
    const bool rollOrCustom = t == u"8cm" || t == u"5cm" || t == u"4cm" || t == u"-1";
    const double preview = paper.previewSizeMm().width();
    // On a sheet profile a label of 40 by 30 mm gives a page of that size. The label's width also
    // stands in when a roll has no preview width, and a height of 0 or less becomes 60 mm.
    const double width = rollOrCustom && preview > 0 ? preview : paper.lableWidth;
    const double height = paper.lableHeight > 0 ? paper.lableHeight : 60;
    return QSizeF(std::max(1.0, width), height);
}

std::optional<QByteArray> ActivityChapLableState::getThermalPdf(QString *error)
{
    const QList<_LabelValues> all = labelsInOrder();
    if (all.isEmpty()) {
        // No page: empty bytes, which the thermal printer reads as a document without pages; the
        // reason goes with them, so no caller takes them for a written document.
        if (error)
            *error = QStringLiteral("چیزی برای چاپ یافت نشد.");
        return QByteArray();
    }
    const QSizeF mm = thermalPageSizeMm();
    const QSizeF page(pt(mm.width()), pt(mm.height()));
    pdf::Document doc;
    doc.pageSize = page;
    doc.margins = QMarginsF();
    for (const _LabelValues &v : all) {
        const BlockPtr label = buildLableItem(v);
        // The canvas is as large as the page and the margins are zero, so one label fills one
        // page. It is centred, since a roll can be wider than the label.
        doc.blocks << std::make_shared<pdf::Canvas>(
            page.width(), page.height(),
            QList<pdf::Canvas::Item>{{label, QRectF(QPointF(0, 0), page), Qt::AlignCenter}});
    }
    return doc.toPdf(QStringLiteral("Lable"), error);
}
