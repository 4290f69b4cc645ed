/*
 * Turns an ExcelJob into an xlsx file through libxlsxwriter, from top to bottom in one pass.
 * writeWorkbook opens the workbook, makes the shared formats, sets the column widths from the
 * title row, then writes the table and the summary block below it. Table cells pass through
 * excelCellText and clipCellText, and the line breaks left in them decide the row height. A
 * library call that returns an error code ends the run through failed(), which fills the caller's
 * error text.
 */
#include "settings/ExcelExport.h"

#include "core/Common.h"
#include "core/Test.h"

#include <xlsxwriter.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace ExportHelper {

namespace {

const QString s_excelImage = QStringLiteral("تصویر");
const QString s_goods = QStringLiteral("کالا");
const QString s_info = QStringLiteral("اطلاعات");

constexpr lxw_color_t kHeaderFill = 0x1F4E78;
constexpr lxw_color_t kAlternateFill = 0xF4F8FC;
constexpr lxw_color_t kPlainFill = 0xFFFFFF;
constexpr lxw_color_t kBodyFont = 0x1F2937;
constexpr lxw_color_t kWhite = 0xFFFFFF;
constexpr lxw_color_t kBorder = 0xD9E2F3;

// The workbook owns the format and frees it on closing. Horizontal alignment is a separate
// setting, so callers can add it without undoing the vertical centring.
lxw_format *baseFormat(lxw_workbook *wb, lxw_color_t fill)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_bg_color(f, fill);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, kBorder);
    return f;
}

lxw_format *buildStyle(lxw_workbook *wb, bool isHeader, bool isAlternateRow, bool isLongText)
{
    if (isHeader) {
        lxw_format *f = baseFormat(wb, kHeaderFill);
        format_set_font_color(f, kWhite);
        format_set_bold(f);
        format_set_font_size(f, 11);
        format_set_align(f, LXW_ALIGN_CENTER);
        return f;
    }
    lxw_format *f = baseFormat(wb, isAlternateRow ? kAlternateFill : kPlainFill);
    format_set_font_color(f, kBodyFont);
    format_set_font_size(f, 10);
    format_set_align(f, isLongText ? LXW_ALIGN_RIGHT : LXW_ALIGN_CENTER);
    return f;
}

// The formats of one workbook, each made once.
struct Styles
{
    lxw_format *header = nullptr;
    lxw_format *body[2][2] = {}; // [alternate][long text]
    lxw_format *blockTitle = nullptr;
    lxw_format *summaryLabel[2] = {}; // [alternate]

    // All eight formats are made before the first cell: one made per cell would grow the workbook
    // with the table. buildStyle returns a new format at every call, so making the labels bold
    // leaves the body cells alone.
    explicit Styles(lxw_workbook *wb)
    {
        header = buildStyle(wb, true, false, false);
        for (int alt : {0, 1})
            for (int longText : {0, 1})
                body[alt][longText] = buildStyle(wb, false, alt, longText);
        blockTitle = baseFormat(wb, kHeaderFill);
        format_set_font_color(blockTitle, kWhite);
        format_set_bold(blockTitle);
        format_set_font_size(blockTitle, 12);
        format_set_align(blockTitle, LXW_ALIGN_CENTER);
        for (int alt : {0, 1}) {
            summaryLabel[alt] = buildStyle(wb, false, alt, false);
            format_set_bold(summaryLabel[alt]);
        }
    }
};

// Covers the early returns of writeWorkbook, where the result of closing is dropped. Closing also
// writes the file out, so after a failure a file may still be at the path: go by the return value.
struct WorkbookCloser
{
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

// True means the step went wrong, so callers return false on it. A null error pointer drops the
// message, not the result.
bool failed(lxw_error e, const char *step, QString *error)
{
    if (e == LXW_NO_ERROR)
        return false;
    if (error)
        *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromUtf8(lxw_strerror(e)));
    return true;
}

// Whether every character may appear in a number as the display form writes it (digits, the
// group separator, the decimal point and the minus of that form): a text with any other one
// cannot be such a number, and is not read as one.
bool displayNumberCharacters(const QString &t, bool persian)
{
    for (const QChar qc : t) {
        const char16_t c = qc.unicode();
        // The Persian set also holds the Arabic thousands and decimal separators, the minus sign
        // U+2212 and the left-to-right mark U+200E. An empty text passes, so excelCellText sorts
        // out blank ones first.
        const bool ok = persian
                            ? ((c >= 0x06F0 && c <= 0x06F9) || c == 0x066C || c == 0x066B || c == 0x2212 || c == 0x200E)
                            : ((c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-');
        if (!ok)
            return false;
    }
    return true;
}

bool isLongTextTitle(const QString &title) { return title.contains(s_goods) || title.contains(s_info); }

} // namespace

// Sizes are UTF-16 units, never fewer than the characters the library counts, so a clipped text is
// not refused for its length. With 40000 units and the last usable break at 32700, the first 32700
// are kept and the break is dropped.
QString clipCellText(const QString &text)
{
    if (text.size() <= kMaxCellText)
        return text;
    qsizetype end = kMaxCellText;
    // A high surrogate in last place would be cut from its partner, leaving half a character.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    // A break at index 0 is passed over below, as cutting there would empty the cell.
    const qsizetype lineBreak = text.lastIndexOf(u'\n', end - 1);
    return text.left(lineBreak > 0 ? lineBreak : end);
}

QString cellText(const QStringList &productLine)
{
    // price, unit, quantity, name
    const QString price = productLine.value(0);
    const QString unit = productLine.value(1);
    const QString quantity = productLine.value(2);
    const QString name = productLine.value(3);
    return name + QStringLiteral("  |  ") + quantity + u' ' + unit + QStringLiteral("  |  ") + price;
}

QString excelCellText(const ExcelCell &cell, const Formater::Style &style)
{
    if (cell.productLines && !cell.productLines->isEmpty()) {
        QStringList lines;
        lines.reserve(cell.productLines->size());
        for (const QStringList &line : *cell.productLines)
            lines.append(cellText(line));
        return lines.join(u'\n');
    }
    const QString &t = cell.text;
    if (t.trimmed().isEmpty() || t == u"null" || !displayNumberCharacters(t, style.persianDigits))
        return t;
    // The round trip decides: the text is read as a number, formatted in the same style and
    // converted only if the same text comes back. A code such as 007 stays as it is when the style
    // writes that value as 7.
    if (Formater::format(Test::tDouble(t), style) == t)
        return Common::faToEn(t);
    return t;
}

int getColumnWidth(const QString &title)
{
    if (title == s_excelImage)
        return 12;
    // The first matching rule wins, so the order matters: a title holding both کالا and شماره gets
    // 42, not 14.
    static const std::array<std::pair<const char16_t *, int>, 8> rules = {{{u"کالا", 42},
                                                                           {u"اطلاعات", 32},
                                                                           {u"زمان", 18},
                                                                           {u"شماره", 14},
                                                                           {u"مبلغ", 17},
                                                                           {u"مانده", 17},
                                                                           {u"قیمت", 17},
                                                                           {u"نوع", 15}}};
    for (const auto &[word, width] : rules)
        if (title.contains(QStringView(word)))
            return width;
    return 16;
}

int lineCount(const QString &text) { return int(text.count(u'\n')) + 1; }

// Three lines give 22 + 14 * 2 = 50, ten give 148, and from eleven on the height stays at 150.
// Lines made by wrapping are not counted.
double rowHeight(int lines) { return lines >= 2 ? std::min(150, 22 + 14 * (lines - 1)) : 22; }

QString excelBaseName(const QString &fileName, const QString &dateTime)
{
    QString stamp = dateTime;
    stamp.remove(u'/');
    stamp.remove(u':');
    stamp.remove(u' ');
    return fileName + stamp;
}

bool writeWorkbook(const ExcelJob &job, const QString &path, const QString &tmpdir, QString *error,
                   const std::function<void(qsizetype done)> &progress)
{
    // options.tmpdir is a bare pointer into these bytes, so they need a variable that outlives the
    // call making the workbook.
    QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
    // In this mode the library holds the current row and writes it out once a later one starts.
    // Memory stays flat, but rows must be written in rising order, as both loops below do.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.isEmpty() ? nullptr : tmp.data();
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!wb) {
        if (error)
            *error = QStringLiteral("The workbook cannot be made.");
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb.get(), nullptr);
    if (!ws) {
        if (error)
            *error = QStringLiteral("The sheet cannot be made.");
        return false;
    }
    worksheet_right_to_left(ws);
    const Styles styles(wb.get());

    const QList<ExcelCell> titles = job.rows.isEmpty() ? QList<ExcelCell>() : job.rows.first().cells;
    const auto titleOf = [&](int column) { return column < titles.size() ? titles.at(column).text : QString(); };
    const int k = int(job.selected.size());
    std::vector<bool> longText(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
        const QString title = titleOf(job.selected.at(j));
        longText[size_t(j)] = isLongTextTitle(title);
        double width = getColumnWidth(title);
        // The summary shares the first two columns with the table, so when there is one, fixed
        // widths replace those chosen by title.
        if (!job.summaryRows.isEmpty() && (j == 0 || (j == 1 && k >= 2)))
            width = j == 0 ? 20 : 28;
        if (failed(worksheet_set_column(ws, lxw_col_t(j), lxw_col_t(j), width, nullptr), "set_column", error))
            return false;
    }
    if (!job.summaryRows.isEmpty() && k < 1) {
        if (failed(worksheet_set_column(ws, 0, 0, 20, nullptr), "set_column", error))
            return false;
    }

    const qsizetype n = job.rows.size();
    // The table fills rows 0 to n - 1, two rows stay blank, the block title takes row n + 2 and
    // the summary starts at n + 3. Checking here keeps the later casts to lxw_row_t in range.
    if (n + 3 + job.summaryRows.size() > LXW_ROW_MAX) {
        if (error)
            *error = QStringLiteral("Too many rows for one sheet.");
        return false;
    }
    // Holds one row's texts, since the row height depends on the tallest of them and is set before
    // the cells are written.
    QList<QByteArray> texts(k);
    for (qsizetype i = 0; i < n; ++i) {
        const ExcelRow &row = job.rows.at(i);
        int lines = 1;
        for (int j = 0; j < k; ++j) {
            const int source = job.selected.at(j);
            const QString text =
                source < row.cells.size() ? clipCellText(excelCellText(row.cells.at(source), job.style)) : QString();
            lines = std::max(lines, lineCount(text));
            texts[j] = text.toUtf8();
        }
        const lxw_row_t r = lxw_row_t(i);
        if (failed(worksheet_set_row(ws, r, rowHeight(lines), nullptr), "set_row", error))
            return false;
        for (int j = 0; j < k; ++j) {
            // Row 1, the first data row, is plain and row 2 tinted. A missing cell is still
            // written, so its fill and border show.
            lxw_format *f = i == 0 ? styles.header : styles.body[i % 2 == 0][longText[size_t(j)]];
            if (failed(worksheet_write_string(ws, r, lxw_col_t(j), texts.at(j).constData(), f), "write_string", error))
                return false;
        }
        // For 2500 rows, title row included, this reports 1000, 2000 and 2500.
        if (progress && (i % 1000 == 999 || i == n - 1))
            progress(i + 1);
    }

    if (!job.summaryRows.isEmpty()) {
        const lxw_row_t titleRow = lxw_row_t(n + 2);
        const QByteArray blockTitle = QStringLiteral("خلاصه گزارش").toUtf8();
        if (failed(worksheet_set_row(ws, titleRow, 26, nullptr), "set_row", error))
            return false;
        // The library refuses to merge a single cell, so with fewer than two columns the title is
        // written as a plain one.
        if (k >= 2) {
            if (failed(worksheet_merge_range(ws, titleRow, 0, titleRow, 1, blockTitle.constData(), styles.blockTitle),
                       "merge_range", error))
                return false;
        } else if (failed(worksheet_write_string(ws, titleRow, 0, blockTitle.constData(), styles.blockTitle),
                          "write_string", error)) {
            return false;
        }
        for (qsizetype s = 0; s < job.summaryRows.size(); ++s) {
            const auto &[label, value] = job.summaryRows.at(s);
            const lxw_row_t r = lxw_row_t(n + 3 + s);
            const bool alt = s % 2 == 1;
            if (failed(worksheet_set_row(ws, r, 22, nullptr), "set_row", error))
                return false;
            // With two columns the value goes into column 0 and the label into column 1; otherwise
            // one cell holds both.
            if (k >= 2) {
                const QByteArray v = clipCellText(value).toUtf8();
                const QByteArray l = clipCellText(label).toUtf8();
                if (failed(worksheet_write_string(ws, r, 0, v.constData(), styles.body[alt][0]), "write_string", error)
                    || failed(worksheet_write_string(ws, r, 1, l.constData(), styles.summaryLabel[alt]), "write_string",
                              error))
                    return false;
            } else {
                const QByteArray t = clipCellText(label + QStringLiteral(" : ") + value).toUtf8();
                if (failed(worksheet_write_string(ws, r, 0, t.constData(), styles.body[alt][0]), "write_string", error))
                    return false;
            }
        }
    }
    // release() takes the workbook from its guard, so it is closed once and with its result
    // checked: the file is put together at this point, and a full disk may show only now.
    return !failed(workbook_close(wb.release()), "close", error);
}

} // namespace ExportHelper
