/*
 * Lays out export rows as a right-to-left table on A4 pages and writes the result as a PDF to a
 * device or a file. run() fixes the page measures, then columns() sets the widths, layRow() wraps
 * and measures one row, and placeRow() puts it on the current page or breaks it over several, with
 * paintPiece() doing the drawing. The table's rules are only collected while rows are painted and
 * are drawn when finishPage() closes the page. The summary box follows the last row. A failed
 * write is remembered by the device wrapper and ends the row loop.
 */
#include "settings/PdfExport.h"

#include "core/ImageDecode.h"
#include "pdf/PdfBlocks.h"
#include "settings/ExportTable.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <memory>

namespace ExportHelper {

namespace {
// The writer's own names, apart from those of the files built with it in one unit.
namespace pdfexport {

const QColor kTitleBlue(0x1F, 0x4E, 0x78);
const QColor kBandBlue(0xF4, 0xF8, 0xFC);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLineGrey(0xC9, 0xD6, 0xE2);
const QColor kHeaderGrey(0xE8, 0xEE, 0xF5);

// The sides of an A4 sheet in points. The writer runs at 72 units an inch, so every measure here
// is in points too.
constexpr double kPageShort = 595.28, kPageLong = 841.89;
constexpr double kMargin = 12;
constexpr double kGrid = 0.35, kItemsGrid = 0.2, kSummaryGrid = 0.3;
constexpr double kRowNumberWidth = 28, kPictureWidth = 44, kPictureBox = 40;
// The height limit of an item table matters on portrait pages only: a landscape page ends at
// 595.28 - 12 = 583.28, below 590.
constexpr double kMinCell = 22, kItemsMaxHeight = 590;
constexpr double kTextSize = 9, kSummaryTitleSize = 11;
// A picture is decoded at about three pixels a point of its box: sharp on paper, small in memory.
constexpr int kPicturePixels = 120;

// Serves two tests: as a column title it gives the column its fixed width, and as the text of a
// data cell it asks for the row's picture.
const QString kPictureTitle = QStringLiteral("تصویر");

// Forwards the document's bytes and remembers the first write that fails: the PDF writer
// itself does not look at what its device answers.
class CheckedDevice : public QIODevice
{
public:
    // The device opens itself, and unbuffered, so each block reaches writeData() at once and no
    // failure hides in a buffer. The target is not opened here and has to be open for writing
    // already.
    explicit CheckedDevice(QIODevice &target) : m_target(target) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool failed() const { return m_failed; }
    QString reason() const { return m_reason; }

protected:
    // QIODevice requires this override; the device is write-only, so there is nothing to read.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // After the first failure nothing more is forwarded, which also keeps the first reason
        // from being overwritten by later ones.
        if (m_failed)
            return -1;
        // A short write counts as a failure as well: 100 bytes taken out of 400 would leave a gap
        // in the document.
        if (m_target.write(data, length) != length) {
            m_failed = true;
            m_reason = m_target.errorString();
            if (m_reason.isEmpty())
                m_reason = QStringLiteral("The document cannot be written.");
            return -1;
        }
        return length;
    }

private:
    // Held by reference and not owned, so the target has to outlive this device.
    QIODevice &m_target;
    bool m_failed = false;
    QString m_reason;
};

using TextPtr = std::shared_ptr<pdf::Text>;

// Only creates the text. The callers lay it out with a width before they read its lines or height
// or paint it.
TextPtr mText(const QString &text, const QFont &font, QColor color = Qt::black, double size = kTextSize,
              Qt::Alignment align = Qt::AlignHCenter)
{
    return std::make_shared<pdf::Text>(text, font, size, color, align);
}

// The nested table of a cell's product lines: a title row, then one row per line. Columns
// from the right: name, quantity and unit, price.
struct Items
{
    std::array<double, 3> widths{};
    // rows and heights run in parallel, with the title row at index 0, so product line u is found
    // at index u + 1 in both.
    QList<std::array<TextPtr, 3>> rows;
    QList<double> heights;
    double titleHeight() const { return heights.value(0); }
};

// Shares of the table's width, 4.6 in all: a width of 230 is split into 120, 60 and 50.
constexpr std::array<double, 3> kItemsFlex{2.4, 1.2, 1.0};

// Used both for wrapping in layItems() and for placing in paintItems(); if the two differed, the
// text would be wrapped for another width than it is painted in.
double itemsPadH(int row, int column) { return row > 0 && column == 0 ? 4 : 2; }

struct Cell
{
    // The kind says which of the members below is filled: text for Words, image for Image, items
    // for Lines. An Empty cell has none of them and no units.
    enum Kind { Empty, Words, Image, Lines };
    Kind kind = Empty;
    TextPtr text;
    QImage image;
    std::shared_ptr<Items> items;
    double padH = 4, padV = 4;
    double content = 0; // laid-out height inside the padding
    double outer() const { return content + 2 * padV; }

    // What a row broken over pages places piece by piece: text lines, item lines, a picture.
    int units() const
    {
        switch (kind) {
        case Words:
            return int(text->lines().size());
        case Image:
            return 1;
        case Lines:
            // The title row is no unit of its own, because it is repeated on top of each piece:
            // five product lines make six rows but five units.
            return int(items->rows.size()) - 1;
        case Empty:
            break;
        }
        return 0;
    }
    double unitHeight(int u) const
    {
        switch (kind) {
        case Words:
            return text->lines().at(u).second;
        case Image:
            return kPictureBox;
        case Lines:
            return items->heights.at(u + 1);
        case Empty:
            break;
        }
        return 0;
    }
};

struct LaidRow
{
    QList<Cell> cells; // from the right: the row number, then the selected columns
    QColor background;
    double height = 0;
    // Set when an item table is higher than its limit; such a row is broken into pieces even if
    // the page has room for it.
    bool tallItems = false;
};

class Writer
{
public:
    Writer(const PdfJob &job, QIODevice &out) : m_job(job), m_device(out), m_pdf(&m_device), m_context(&m_pdf) { }

    bool run(QString *error, const std::function<void(qsizetype)> &progress);

private:
    bool failed() const { return m_device.failed(); }
    void columns();
    LaidRow layRow(int i);
    void layItems(Cell &cell, const QList<QStringList> &lines, double width);
    void startPage(bool titleRow);
    void finishPage();
    void header();
    void placeRow(const LaidRow &row);
    void paintWhole(const LaidRow &row, double y);
    void paintPiece(const LaidRow &row, const QList<QPair<int, int>> &take, double y, double height);
    void paintItems(const Items &items, QPointF at, double width, int from, int to);
    void vertical(double x, double top, double height, double width);
    void horizontal(double left, double y, double width, double thickness);
    void summary();

    const PdfJob &m_job;
    // The order of these members counts. The PDF writer is built on the address of the device and
    // the painter works on the writer, so each is created after what it uses and destroyed before
    // it.
    CheckedDevice m_device;
    QPdfWriter m_pdf;
    QPainter m_painter;
    pdf::Context m_context;
    QSizeF m_page;
    double m_contentWidth = 0, m_bottom = 0, m_tableTop = 0, m_bandHeight = 0;
    double m_y = 0;
    int m_pageNumber = 0;
    bool m_started = false;
    // These three lists share one index, which is also the index of a row's cells: 0 is the row
    // number at the right edge, and the selected columns follow leftwards.
    QList<double> m_widths; // from the right
    QList<int> m_source; // the source column of each output column (-1: the row number)
    QList<Qt::Alignment> m_align;
    LaidRow m_titleRow;
    // The rules of the current page, kept as filled rectangles. Drawn after the rows, they are not
    // half covered by the background of the next row.
    QList<QRectF> m_lines;
};

// Needs m_contentWidth, and at least a title row in the job, both of which run() sees to first.
void Writer::columns()
{
    const ExcelRow &title = m_job.rows.first();
    m_widths = {kRowNumberWidth};
    m_source = {-1};
    m_align = {Qt::AlignHCenter};
    // A share of 0 marks a column of fixed width, which the division below leaves alone.
    QList<double> flex{0};
    double fixed = kRowNumberWidth, shares = 0;
    for (int s : m_job.selected) {
        const QString name = cellTextAt(title, s);
        m_source << s;
        m_align << (name.contains(QStringLiteral("کالا")) || name.contains(QStringLiteral("اطلاعات"))
                        ? Qt::AlignRight
                        : Qt::AlignHCenter);
        if (name == kPictureTitle) {
            m_widths << kPictureWidth;
            flex << 0;
            fixed += kPictureWidth;
        } else {
            const double f = flexForColumn(name);
            m_widths << 0;
            flex << f;
            shares += f;
        }
    }
    // Landscape leaves 817.89 points inside the margins. After the row number (28) and a picture
    // column (44), 745.89 remain; columns with shares 3.2 and 1.35 get about 524.58 and 221.31 of
    // it. Without any flexible column the table is simply narrower than the page.
    const double rest = std::max(0.0, m_contentWidth - fixed);
    for (qsizetype c = 0; c < m_widths.size(); ++c)
        if (flex[c] > 0)
            m_widths[c] = shares > 0 ? rest * flex[c] / shares : 0;
}

void Writer::layItems(Cell &cell, const QList<QStringList> &lines, double width)
{
    auto items = std::make_shared<Items>();
    for (int c = 0; c < 3; ++c)
        items->widths[c] = width * kItemsFlex[c] / (kItemsFlex[0] + kItemsFlex[1] + kItemsFlex[2]);
    const QFont &light = m_job.fonts.light, &regular = m_job.fonts.regular;
    items->rows << std::array<TextPtr, 3>{mText(QStringLiteral("کالا یا خدمت"), regular, kWhite),
                                          mText(QStringLiteral("تعداد"), regular, kWhite),
                                          mText(QStringLiteral("قیمت"), regular, kWhite)};
    // A product line holds price, unit, quantity and name, in that order, while the columns run
    // name, quantity with unit, price; hence the indexes count down. value() gives an empty text
    // where a line is too short.
    for (const QStringList &line : lines)
        items->rows << std::array<TextPtr, 3>{mText(line.value(3), light, Qt::black, kTextSize, Qt::AlignRight),
                                              mText(line.value(2) + u' ' + line.value(1), light),
                                              mText(line.value(0), light)};
    cell.content = 0;
    for (int r = 0; r < int(items->rows.size()); ++r) {
        // Each row is as high as its tallest cell plus 4, two points above and two below, since
        // paintItems() centres the texts. The sum, title row included, becomes the height of the
        // cell's content.
        double h = 0;
        for (int c = 0; c < 3; ++c)
            h = std::max(h, items->rows[r][c]->layout(m_context, std::max(1.0, items->widths[c] - 2 * itemsPadH(r, c)))
                                + 4);
        items->heights << h;
        cell.content += h;
    }
    cell.kind = Cell::Lines;
    cell.items = std::move(items);
}

// Wraps and measures row i without painting it. Row 0 is the title row, laid out once and painted
// again on each page of the table; the others are laid out when their turn comes.
LaidRow Writer::layRow(int i)
{
    LaidRow row;
    const bool title = i == 0;
    const ExcelRow &source = m_job.rows.at(i);
    // Data rows start at 1, so rows 1, 3, 5 are white and 2, 4, 6 are tinted.
    row.background = title ? kTitleBlue : (i % 2 == 1 ? kWhite : kBandBlue);
    const QFont &font = title ? m_job.fonts.regular : m_job.fonts.light;
    const QColor color = title ? kWhite : QColor(Qt::black);
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        Cell cell;
        const double width = m_widths[c];
        if (m_source[c] < 0) {
            cell.padH = 2;
            cell.text = mText(title ? QStringLiteral("ردیف") : QString::number(i), font, color);
        } else {
            const int s = m_source[c];
            // A row may have fewer cells than the title row; a missing one becomes an empty text
            // instead of an access past the end.
            const ExcelCell *given = s >= 0 && s < source.cells.size() ? &source.cells.at(s) : nullptr;
            // Product lines take precedence over the cell's own text. The width passed on is
            // reduced by 4, the padding of 2 on both sides, and paintPiece() has to subtract the
            // same amount.
            if (!title && given && given->productLines && !given->productLines->isEmpty()) {
                cell.padH = cell.padV = 2;
                layItems(cell, *given->productLines, std::max(1.0, width - 4));
                row.tallItems = row.tallItems || cell.content > kItemsMaxHeight;
            } else if (!title && given && given->text == kPictureTitle) {
                cell.padH = cell.padV = 2;
                // If the file is missing or cannot be decoded, the cell stays Empty and the row
                // goes on without a picture. With one, the cell is 40 + 2 * 2 = 44 points high.
                const QString file = pictureFile(m_job.imgDir, source);
                if (QFileInfo::exists(file))
                    cell.image = ImageDecode::fromFileCovering(file, ImageDecode::Source::Local,
                                                               QSize(kPicturePixels, kPicturePixels));
                if (!cell.image.isNull()) {
                    cell.kind = Cell::Image;
                    cell.content = kPictureBox;
                }
            } else {
                cell.text = mText(given ? given->text : QString(), font, color, kTextSize, m_align[c]);
            }
        }
        if (cell.text) {
            cell.kind = Cell::Words;
            cell.content = cell.text->layout(m_context, std::max(1.0, width - 2 * cell.padH));
        }
        // An Empty cell counts as 0 here, as its outer height would still include the padding.
        row.height = std::max(row.height, cell.kind == Cell::Empty ? 0.0 : cell.outer());
        row.cells << std::move(cell);
    }
    row.height = std::max(row.height, kMinCell);
    return row;
}

void Writer::header()
{
    const QRectF band(kMargin, kMargin, m_contentWidth, m_bandHeight);
    m_painter.fillRect(band, kHeaderGrey);
    const TextPtr page = mText(QStringLiteral("صفحه: ") + QString::number(m_pageNumber), m_job.fonts.light, Qt::black,
                               kTextSize, Qt::AlignLeft);
    // Six points are kept free at both ends of the band. The page number takes its natural width,
    // up to a third of what is left, and the title gets the rest less a gap of 6: of 805.89
    // points, a page number of 50 leaves 749.89.
    const double inner = m_contentWidth - 12;
    const double pageWidth = std::min(inner / 3, page->naturalWidth(m_context));
    page->layout(m_context, pageWidth);
    const TextPtr title = mText(m_job.title + QStringLiteral("   ") + m_job.exportTime, m_job.fonts.regular, Qt::black,
                                kTextSize, Qt::AlignRight);
    title->layout(m_context, std::max(1.0, inner - pageWidth - 6));
    const double lineTop = kMargin + 6;
    // One line: what does not fit the band's line is left out.
    m_painter.save();
    m_painter.setClipRect(band);
    title->paint(m_painter, QPointF(kMargin + 6 + pageWidth + 6, lineTop));
    page->paint(m_painter, QPointF(kMargin + 6, lineTop));
    m_painter.restore();
}

// Has to run before the page is left, as the collected rules belong to it. run() calls it once
// more for the last page, which no new page follows.
void Writer::finishPage()
{
    if (!m_lines.isEmpty()) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(kLineGrey);
        m_painter.drawRects(m_lines.constData(), int(m_lines.size()));
        m_painter.setBrush(Qt::NoBrush);
        m_lines.clear();
    }
    // What was shaped for this page is not needed on the next one.
    m_context.clear();
}

void Writer::startPage(bool titleRow)
{
    // The first page exists as soon as the painter begins on the writer, so a new one is only
    // asked for from the second on.
    if (m_started) {
        finishPage();
        m_pdf.newPage();
    }
    m_started = true;
    ++m_pageNumber;
    header();
    m_y = m_tableTop;
    // Pages begun for the summary leave the column titles out, as no table rows follow on them.
    if (titleRow) {
        paintWhole(m_titleRow, m_y);
        m_y += m_titleRow.height;
    }
}

void Writer::horizontal(double left, double y, double width, double thickness)
{
    // The rule is centred on y: at 100 with a thickness of 0.35 it covers 99.825 to 100.175.
    m_lines << QRectF(left, y - thickness / 2, width, thickness);
}

void Writer::vertical(double x, double top, double height, double width)
{
    m_lines << QRectF(x - width / 2, top, width, height);
}

void Writer::paintItems(const Items &items, QPointF at, double width, int from, int to)
{
    // The title row is shown on top of each piece. Units 3 up to but not including 5 give rows 0,
    // 4 and 5.
    QList<int> shown{0};
    for (int r = from; r < to; ++r)
        shown << r + 1;
    double y = at.y();
    const double top = y;
    for (int r : shown) {
        const double h = items.heights[r];
        // The stripes follow the line's place in the whole table, not in the piece, so they carry
        // on unbroken over a page change.
        const QColor bg = r == 0 ? kTitleBlue : ((r - 1) % 2 == 0 ? kWhite : kBandBlue);
        m_painter.fillRect(QRectF(at.x(), y, width, h), bg);
        // The columns are stepped through from the right edge leftwards, in the order of widths.
        double right = at.x() + width;
        for (int c = 0; c < 3; ++c) {
            const TextPtr &t = items.rows[r][c];
            const double w = items.widths[c];
            t->paint(m_painter, QPointF(right - w + itemsPadH(r, c), y + (h - t->height()) / 2));
            right -= w;
        }
        horizontal(at.x(), y, width, kItemsGrid);
        y += h;
    }
    horizontal(at.x(), y, width, kItemsGrid);
    double x = at.x() + width;
    // The outer rules are moved in by half their thickness so that they stay within the table; the
    // max below does the same at the left edge, where x ends up.
    vertical(x - kItemsGrid / 2, top, y - top, kItemsGrid);
    for (int c = 0; c < 3; ++c) {
        x -= items.widths[c];
        vertical(std::max(at.x() + kItemsGrid / 2, x), top, y - top, kItemsGrid);
    }
}

void Writer::paintWhole(const LaidRow &row, double y)
{
    QList<QPair<int, int>> all;
    for (const Cell &cell : row.cells)
        all << qMakePair(0, cell.units());
    paintPiece(row, all, y, row.height);
}

// The row, or the part of it given by each cell's range of units, `height` high at y.
void Writer::paintPiece(const LaidRow &row, const QList<QPair<int, int>> &take, double y, double height)
{
    const double left = kMargin;
    m_painter.fillRect(QRectF(left, y, m_contentWidth, height), row.background);
    m_painter.save();
    // Cuts off what is higher than the piece, such as a text line taller than a whole page. The
    // grid rules below escape the clip, since they are only collected here.
    m_painter.setClipRect(QRectF(left, y, m_contentWidth, height), Qt::IntersectClip);
    double right = left + m_contentWidth;
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        const Cell &cell = row.cells[c];
        const double w = m_widths[c];
        const double cellLeft = right - w;
        right = cellLeft;
        const auto [from, to] = take[c];
        // On a later page of a broken row, a cell that is already finished takes no units and
        // leaves just its background.
        if (cell.kind == Cell::Empty || to <= from)
            continue;
        const bool whole = from == 0 && to == cell.units();
        double content = 0;
        for (int u = from; u < to; ++u)
            content += cell.unitHeight(u);
        // Each piece of an item table carries its title row, which is not among the units summed
        // above.
        if (cell.kind == Cell::Lines)
            content += cell.items->titleHeight();
        // A whole cell sits in the middle of its row; the pieces of a broken row start at the top.
        const double top = whole ? y + (height - content) / 2 : y + cell.padV;
        const QPointF at(cellLeft + cell.padH, top);
        switch (cell.kind) {
        case Cell::Words:
            if (whole) {
                cell.text->paint(m_painter, at);
            } else {
                double ly = top;
                for (int u = from; u < to; ++u) {
                    cell.text->paintLine(m_painter, u, QPointF(at.x(), ly));
                    ly += cell.unitHeight(u);
                }
            }
            break;
        case Cell::Image: {
            const QImage &image = cell.image;
            // The picture keeps its proportions: 200 by 100 pixels scale by min(0.2, 0.4) = 0.2 to
            // 40 by 20 points, and are then centred in the box with 10 points above and below.
            const double scale = std::min(kPictureBox / image.width(), kPictureBox / image.height());
            const QSizeF size(image.width() * scale, image.height() * scale);
            m_painter.drawImage(
                QRectF(QPointF(cellLeft + (w - size.width()) / 2, top + (kPictureBox - size.height()) / 2), size),
                image);
            break;
        }
        case Cell::Lines:
            paintItems(*cell.items, at, std::max(1.0, w - 2 * cell.padH), from, to);
            break;
        case Cell::Empty:
            break;
        }
    }
    m_painter.restore();
    horizontal(left, y, m_contentWidth, kGrid);
    horizontal(left, y + height, m_contentWidth, kGrid);
    double x = left + m_contentWidth;
    vertical(x - kGrid / 2, y, height, kGrid);
    for (double w : m_widths) {
        x -= w;
        vertical(std::max(left + kGrid / 2, x), y, height, kGrid);
    }
}

// Paints the row on the current page if it fits, else on a new page if it fits there, else in
// pieces. It leaves m_y below the last thing painted, so the next row follows on the same page.
void Writer::placeRow(const LaidRow &row)
{
    const double freshRoom = m_bottom - m_tableTop - m_titleRow.height;
    // The 0.01 here and below absorbs rounding in the summed heights, so a row that fits exactly
    // is not pushed to the next page.
    if (!row.tallItems && row.height <= m_bottom - m_y + 0.01) {
        paintWhole(row, m_y);
        m_y += row.height;
        return;
    }
    if (!row.tallItems && row.height <= freshRoom + 0.01) {
        startPage(true);
        paintWhole(row, m_y);
        m_y += row.height;
        return;
    }
    // Taller than a page (or than an item table may be): the row goes on over the next pages,
    // between the lines of its texts and its item tables, none left out.
    QList<int> next(row.cells.size(), 0);
    // next[c] counts the units of cell c already painted; the row is done when each cell has
    // reached its own number.
    const auto remaining = [&] {
        for (qsizetype c = 0; c < row.cells.size(); ++c)
            if (next[c] < row.cells[c].units())
                return true;
        return false;
    };
    // With less than 66 points left, the first piece would be a mere sliver, so the row begins on
    // a new page.
    if (m_bottom - m_y < 3 * kMinCell)
        startPage(true);
    while (remaining()) {
        // True when only the title row stands on the page, so a further page would offer no more
        // room than this one.
        const bool fresh = std::abs(m_y - (m_tableTop + m_titleRow.height)) < 0.01;
        const double room = m_bottom - m_y;
        QList<QPair<int, int>> take;
        double height = kMinCell;
        bool any = false;
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            const Cell &cell = row.cells[c];
            const int units = cell.units();
            int to = next[c];
            // The title row of an item table is repeated in each piece, so its height is spent
            // before the first line is counted.
            double used = cell.kind == Cell::Lines ? cell.items->titleHeight() : 0;
            const double limit = (cell.kind == Cell::Lines ? std::min(room, kItemsMaxHeight) : room) - 2 * cell.padV;
            while (to < units && used + cell.unitHeight(to) <= limit + 0.01)
                used += cell.unitHeight(to++);
            // Ensures progress: on a fresh page an unfinished cell takes at least one unit, even
            // one that does not fit. Without this the loop would start new pages forever.
            if (to == next[c] && to < units && fresh)
                used += cell.unitHeight(to++); // taller than a page by itself: cut at the page's foot
            if (to > next[c]) {
                any = true;
                height = std::max(height, used + 2 * cell.padV);
            }
            take << qMakePair(next[c], to);
        }
        // No cell could place anything in the room left. This happens only on a page already in
        // use, so the fresh page that follows lets the loop move on.
        if (!any) {
            startPage(true);
            continue;
        }
        // A unit forced in above may be higher than the page; the piece ends at the bottom margin
        // and paintPiece() clips the rest.
        height = std::min(height, room);
        paintPiece(row, take, m_y, height);
        m_y += height;
        for (qsizetype c = 0; c < row.cells.size(); ++c)
            next[c] = take[c].second;
        if (remaining())
            startPage(true);
    }
}

// Draws the summary as a box with a title band and one line for each pair, the label on the right
// and the value on the left. A box that is broken over pages gets its band again on each.
void Writer::summary()
{
    const SummaryRows &rows = m_job.summaryRows;
    if (rows.isEmpty())
        return;
    const double width = m_contentWidth - 56, left = kMargin + 28;
    // Value and label share the width as 1 to 1.4: on a landscape page 761.89 points split into
    // about 317.45 and 444.44.
    const double valueWidth = width * 1 / 2.4, labelWidth = width - valueWidth;
    const TextPtr title =
        mText(QStringLiteral("خلاصه گزارش"), m_job.fonts.regular, kWhite, kSummaryTitleSize, Qt::AlignHCenter);
    // The 14 is a padding of 7 on each side, matching the offset at which the title is painted;
    // the 10 used for the lines is 5 and 5 in the same way.
    const double band = title->layout(m_context, width - 14) + 14;
    struct Line
    {
        TextPtr label, value;
        double height;
    };
    QList<Line> lines;
    for (const auto &[label, value] : rows) {
        Line l{mText(label, m_job.fonts.light, Qt::black, kTextSize, Qt::AlignRight), mText(value, m_job.fonts.regular),
               0};
        l.height =
            std::max(l.label->layout(m_context, labelWidth - 10), l.value->layout(m_context, valueWidth - 10)) + 10;
        lines << l;
    }
    double total = band;
    for (const Line &l : lines)
        total += l.height;

    // The lines each piece of the box holds, from the given one: those that fit under the band.
    const auto fitting = [&](qsizetype from, double room) {
        // With a band of 30, lines of 20 and a room of 75, two lines fit (70) and the third waits
        // (90). The result equals from when not even one fits.
        qsizetype to = from;
        double used = band;
        while (to < lines.size() && used + lines[to].height <= room + 0.01)
            used += lines[to++].height;
        return to;
    };
    // Paints the lines from up to but not including to in a box at y, and returns the box's height
    // so that the caller can move on.
    const auto piece = [&](qsizetype from, qsizetype to, double y) {
        double height = band;
        for (qsizetype i = from; i < to; ++i)
            height += lines[i].height;
        const QRectF box(left, y, width, height);
        QPainterPath frame;
        frame.addRoundedRect(box, 6, 6);
        m_painter.save();
        m_painter.setClipPath(frame, Qt::IntersectClip);
        // The band's upper corners are rounded, its lower ones square.
        m_painter.save();
        m_painter.setClipRect(QRectF(left, y, width, band), Qt::IntersectClip);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(kTitleBlue);
        m_painter.drawRoundedRect(QRectF(left, y, width, band + 5), 5, 5);
        m_painter.restore();
        title->paint(m_painter, QPointF(left + 7, y + 7));
        double ly = y + band;
        // Collected first and drawn after the loop, or the fill of the next line would cover half
        // of each rule.
        QList<QRectF> inner;
        for (qsizetype i = from; i < to; ++i) {
            const Line &l = lines[i];
            m_painter.fillRect(QRectF(left, ly, width, l.height), i % 2 == 0 ? kWhite : kBandBlue);
            l.value->paint(m_painter, QPointF(left + 5, ly + (l.height - l.value->height()) / 2));
            l.label->paint(m_painter, QPointF(left + valueWidth + 5, ly + (l.height - l.label->height()) / 2));
            // The first line of a piece needs no rule above it, since the band ends there.
            if (i > from)
                inner << QRectF(left, ly - kSummaryGrid / 2, width, kSummaryGrid);
            ly += l.height;
        }
        if (to > from)
            inner << QRectF(left + valueWidth - kSummaryGrid / 2, y + band, kSummaryGrid, ly - y - band);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(kLineGrey);
        if (!inner.isEmpty())
            m_painter.drawRects(inner.constData(), int(inner.size()));
        m_painter.restore();
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(kTitleBlue, 0.8));
        // Moved in by half the pen's width of 0.8, so the frame's stroke stays inside the box.
        m_painter.drawRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
        return height;
    };

    // The room on a page without column titles, less the gap of 16 kept above the box.
    const double pageRoom = m_bottom - m_tableTop - 16;
    // The box moves to a new page only if it can stand there in one piece. One that is too high
    // for any page starts right here and is broken up.
    if (16 + total > m_bottom - m_y + 0.01 && total <= pageRoom + 0.01)
        startPage(false);
    m_y += 16;
    qsizetype next = 0;
    while (next < lines.size()) {
        qsizetype to = fitting(next, m_bottom - m_y);
        // Not even one line fits. On a fresh page one is taken anyway, which keeps the loop from
        // running on without end; otherwise the box is tried again on a new page.
        if (to == next) {
            if (std::abs(m_y - (m_tableTop + 16)) < 0.01)
                to = next + 1; // one line taller than a page: cut at the page's foot
            else {
                startPage(false);
                m_y += 16;
                continue;
            }
        }
        m_y += piece(next, to, m_y);
        next = to;
        if (next < lines.size()) {
            startPage(false);
            m_y += 16;
        }
    }
}

// Returns false with a reason in error, which may be null, if there are no rows, the painter
// cannot begin or a write fails. What was written up to then stays in the device, to be discarded
// by the caller.
bool Writer::run(QString *error, const std::function<void(qsizetype)> &progress)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_job.rows.isEmpty())
        return fail(QStringLiteral("There is nothing to export."));
    m_page = m_job.portrait ? QSizeF(kPageShort, kPageLong) : QSizeF(kPageLong, kPageShort);
    // Set before anything is laid out, as the texts are measured through this writer. The layout
    // has no margins of its own, so that coordinates start at the paper's corner and kMargin is
    // the only margin.
    m_pdf.setResolution(72);
    m_pdf.setTitle(m_job.title);
    m_pdf.setCreator(QStringLiteral("Kestrova"));
    m_pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                    m_job.portrait ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF()));
    m_contentWidth = m_page.width() - 2 * kMargin;
    m_bottom = m_page.height() - kMargin;
    {
        // The header's height has to be known before the first page starts, so a sample text is
        // measured for it; the 12 adds 6 points above and below.
        const TextPtr probe = mText(QStringLiteral("صفحه: 1"), m_job.fonts.regular);
        m_bandHeight = probe->layout(m_context, m_contentWidth) + 12;
    }
    m_tableTop = kMargin + m_bandHeight;
    if (!m_painter.begin(&m_pdf))
        return fail(m_device.failed() ? m_device.reason() : QStringLiteral("The document cannot be written."));
    m_painter.setLayoutDirection(Qt::RightToLeft);
    // The order of these three is fixed: the title row is wrapped to the widths columns() sets,
    // and startPage() paints the title row.
    columns();
    m_titleRow = layRow(0);
    startPage(true);
    // Each row is laid out, placed and dropped before the next, so a long table does not pile up
    // in memory. The loop ends at the first failed write.
    for (int i = 1; i < int(m_job.rows.size()) && !failed(); ++i) {
        placeRow(layRow(i));
        // Reports every 256 rows and at the last one: with 599 data rows at 256, 512 and 599. A
        // job with only a title row reports nothing.
        if (progress && (i % 256 == 0 || i + 1 == int(m_job.rows.size())))
            progress(i);
    }
    if (!failed())
        summary();
    // The page's rules go out first, then end() writes what closes the document; only after that
    // does failed() tell whether the whole of it was written.
    finishPage();
    m_painter.end();
    if (failed())
        return fail(m_device.reason());
    return true;
}

QString assetPath(const QString &asset) { return QStringLiteral(":/") + asset; }

} // namespace pdfexport
} // namespace

// Gives a column's share of the flexible width by the words in its title. The first rule that
// matches wins, so a title holding both the first word and the one for price gets 3.2, not 1.35.
double flexForColumn(const QString &title)
{
    static const QList<QPair<QString, double>> rules{{QStringLiteral("کالا"), 3.2},   {QStringLiteral("اطلاعات"), 2.3},
                                                     {QStringLiteral("زمان"), 1.5},   {QStringLiteral("مبلغ"), 1.35},
                                                     {QStringLiteral("مانده"), 1.35}, {QStringLiteral("قیمت"), 1.35},
                                                     {QStringLiteral("نوع"), 1.1},    {QStringLiteral("شماره"), 1.1}};
    for (const auto &[part, flex] : rules)
        if (title.contains(part))
            return flex;
    return 1.25;
}

QString pictureFile(const QString &imgDir, const ExcelRow &row)
{
    // No separator is added, so imgDir has to end with one: "/pics/", table "product" and id 7
    // give "/pics/product_7.jpg".
    return imgDir + row.imageTable + u'_' + QString::number(row.imageId) + QStringLiteral(".jpg");
}

QString pdfBaseName(const QString &fileName) { return fileName; }

std::optional<PdfFonts> pdfFonts(QString *error)
{
    // The lock keeps two threads from loading at once. Only a success is remembered; after a
    // failure the next call tries again from the start.
    static QMutex mutex;
    static std::optional<PdfFonts> loaded;
    const QMutexLocker lock(&mutex);
    if (loaded)
        return loaded;
    // The shop's font names and the program's own fonts that stand in for them; Latin letters,
    // which those lack, come from the program's Latin font.
    static const QList<QPair<QString, QString>> fonts{
        {QStringLiteral("assets/fonts/YekanBakh-Light.ttf"),
         QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf")},
        {QStringLiteral("assets/fonts/YekanBakh-Regular.ttf"), QStringLiteral("assets/fonts/NotoNaskhArabic-Bold.ttf")},
        {QString(), QStringLiteral("assets/fonts/NotoSans-Regular.ttf")},
        {QString(), QStringLiteral("assets/fonts/NotoSans-Bold.ttf")}};
    QStringList families;
    for (const auto &[name, asset] : fonts) {
        QFile file(pdfexport::assetPath(asset));
        // An id of -1 stands for both a file that does not open and data that is no font, so both
        // end in the same message below.
        const int id = file.open(QIODevice::ReadOnly) ? QFontDatabase::addApplicationFontFromData(file.readAll()) : -1;
        const QStringList found = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (found.isEmpty()) {
            if (error)
                *error = QStringLiteral("The font %1 cannot be read.").arg(name.isEmpty() ? asset : name);
            return std::nullopt;
        }
        families << found.first();
    }
    // The numbers are positions in families, hence in the list of fonts above, whose order must
    // not change on its own. The second family is used for letters the first one lacks.
    const auto font = [&](int arabic, int latin, QFont::Weight weight) {
        QFont f(families[arabic]);
        f.setFamilies({families[arabic], families[latin]});
        f.setWeight(weight);
        f.setStyleStrategy(QFont::PreferOutline);
        return f;
    };
    loaded = PdfFonts{font(0, 2, QFont::Normal), font(1, 3, QFont::Bold)};
    return loaded;
}

// The device is used as it is: it has to be open for writing, and it is neither closed nor cleaned
// up here on failure.
bool writePdf(const PdfJob &job, QIODevice &out, QString *error, const std::function<void(qsizetype)> &progress)
{
    pdfexport::Writer writer(job, out);
    return writer.run(error, progress);
}

bool writePdfFile(const PdfJob &job, const QString &path, QString *error,
                  const std::function<void(qsizetype)> &progress)
{
    // QSaveFile writes to a temporary file and replaces the one at path only on commit, so a
    // failed export leaves an earlier document there as it was.
    QSaveFile file(path);
    // Unbuffered, so a failed write shows at once and the document stops there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The reason is already in error at this point; cancelling discards what has been written.
    if (!writePdf(job, file, error, progress)) {
        file.cancelWriting();
        return false;
    }
    // The replacement itself can still fail, so success is reported only after the commit.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ExportHelper
