/*
 * Turns a block of grid cells into rows of text for copying, and pasted text back into cell
 * entries. On the way out, copyRows asks _exportValue for each cell. On the way in, plan first
 * parses the text and measures it against the room below and beside the start cell, without
 * touching the state; previewLines words that plan, and pasteCell then writes single cells by
 * pasteValue's rules. Both directions pass over headers, columns that do not apply and locked
 * cells.
 */
#include "bulk/BEClipboard.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BEKeyValue.h"
#include "core/Test.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridTsv.h"

namespace BEText {

QString copyDone(int rows, int cols)
{
    return QString::number(rows) + QStringLiteral(" ردیف × ") + QString::number(cols)
           + QStringLiteral(" ستون کپی شد. در اکسل، Ctrl+V را بزنید.");
}

// The name is joined in with + and not through arg(), so a name holding text such as %1 goes in
// unchanged.
QString pasteConfirm(int rows, int cols, const QString &name)
{
    return QString::number(rows) + QStringLiteral(" ردیف × ") + QString::number(cols)
           + QStringLiteral(" ستون از ردیف «") + name + QStringLiteral("» به بعد اعمال شود؟");
}

QString pasteNoteTooMany(int k)
{
    return QStringLiteral("• تعداد ردیف‌های کپی‌شده از ظرفیت بیشتر است؛ ")
           + QString::number(k) + QStringLiteral(" ردیف اضافی اعمال نمی‌شود.");
}

// Here n is the number of rows that get filled, whereas pasteNoteTooMany takes the surplus.
QString pasteNoteTooFew(int n)
{
    return QStringLiteral("• تعداد ردیف‌ها کمتر است؛ فقط ") + QString::number(n)
           + QStringLiteral(" ردیف پر می‌شود و بقیه بدون تغییر می‌ماند.");
}

QString pasteNoteMultiCol(int width, const QString &title)
{
    return QStringLiteral("• این داده شامل ") + QString::number(width) + QStringLiteral(" ستون است و از ستون «") + title
           + QStringLiteral("» به بعد اعمال می‌شود.");
}

QString pasteNoteExtraCol(int k)
{
    return QStringLiteral("• ") + QString::number(k)
           + QStringLiteral(" ستون اضافی است و اعمال نمی‌شود.");
}

QString morePasteRows(int k) { return QStringLiteral("… و ") + QString::number(k) + QStringLiteral(" ردیف دیگر"); }

QString pasteFilled(int n) { return QString::number(n) + QStringLiteral(" سلول تکمیل شد."); }

QString pasteFilledSkipped(int filled, int skipped)
{
    return QString::number(filled) + QStringLiteral(" سلول تکمیل شد و ") + QString::number(skipped)
           + QStringLiteral(" سلول نادیده گرفته شد.");
}

QString bulkSelectedCount(int n) { return QString::number(n) + QStringLiteral(" مورد انتخاب‌شده"); }

QString bulkApplyOn(int n) { return QStringLiteral("اعمال روی ") + QString::number(n) + QStringLiteral(" مورد"); }

} // namespace BEText

QString BEClipboard::_exportValue(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column)
{
    // An empty text keeps the cell's place in the line, so later columns do not shift; pasted
    // back, it counts as Empty and changes nothing.
    if (row.isHeader || !BEColumns::applies(column, row) || _ActivityBulkEditState::_lockReason(row, column))
        return {};
    // A pending edit wins over the stored value, so the copy holds what the user has entered even
    // before it is saved.
    const QString v = state._pending(row, column).value_or(_ActivityBulkEditState::_currentRaw(row, column));
    switch (column.type) {
    case BEType::text:
    case BEType::keyValue:
        return v;
    case BEType::number:
    case BEType::price:
        // The exact decimal: twenty digits come back as twenty digits.
        return v.trimmed().isEmpty() ? QString() : BulkNumPadTools::norm(Test::tDecimal(v));
    case BEType::boolean:
        // Anything but "1" goes out as "0", an empty value included.
        return v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    case BEType::group:
    case BEType::tags:
    case BEType::attributes:
        // The state's summary text goes out for these types. It cannot come back in: pasteValue
        // skips all three.
        return state._sum(column.type, v);
    }
    return {};
}

QString BEClipboard::asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &ch : out) {
        const char16_t u = ch.unicode();
        // The two ranges are the Persian and the Arabic-Indic digits. U+06F5 minus U+06F0 is 5,
        // which gives '5'; every other character stays, and the length does not change.
        if (u >= 0x06F0 && u <= 0x06F9)
            ch = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            ch = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

bool BEClipboard::isCodeColumn(const QString &key)
{
    return key == QLatin1String("product_code") || key == QLatin1String("sku_code") || key == QLatin1String("bar_code");
}

// Trimmed and lower-cased before the comparison, so " TRUE " reads as "1". An unknown word gives
// nullopt and not "0", which lets pasteValue skip the cell instead of switching it off.
std::optional<QString> BEClipboard::toBoolean(const QString &value)
{
    const QString w = BulkNumPadTools::toEn(value).trimmed().toLower();
    static const QStringList yes = {QStringLiteral("1"),   QStringLiteral("true"), QStringLiteral("yes"),
                                    QStringLiteral("بله"), QStringLiteral("روشن"), QStringLiteral("دارد"),
                                    QStringLiteral("فعال")};
    static const QStringList no = {QStringLiteral("0"),      QStringLiteral("false"), QStringLiteral("no"),
                                   QStringLiteral("خیر"),    QStringLiteral("خاموش"), QStringLiteral("ندارد"),
                                   QStringLiteral("غیرفعال")};
    if (yes.contains(w))
        return QStringLiteral("1");
    if (no.contains(w))
        return QStringLiteral("0");
    return std::nullopt;
}

// Decides what a pasted text becomes without writing it. The entry and kind are set only when the
// outcome is Filled, so callers must check the outcome before using them.
GridPasteOutcome BEClipboard::pasteValue(const BERow &row, const BEColumn &column, const QString &pasted,
                                         QString *entry, GridCellStore::Kind *kind)
{
    const QString value = pasted.trimmed();
    // Tested ahead of the lock, so a blank falling on a locked cell is reported as Empty, not as
    // Skipped.
    if (value.isEmpty())
        return GridPasteOutcome::Empty;
    if (row.isHeader || !BEColumns::applies(column, row) || _ActivityBulkEditState::_lockReason(row, column))
        return GridPasteOutcome::Skipped;
    switch (column.type) {
    case BEType::text:
        // A name or a description keeps its commas and its digits; a code is matched against
        // scanned codes, so its digits are made ASCII.
        *kind = GridCellStore::Kind::Typed;
        *entry = isCodeColumn(column.key) ? asciiDigits(value) : value;
        return GridPasteOutcome::Filled;
    case BEType::number:
    case BEType::price:
        *kind = GridCellStore::Kind::Typed;
        *entry = BEThousandFormatter::pretty(value); // format after toEn, in one pass
        return GridPasteOutcome::Filled;
    case BEType::boolean: {
        const std::optional<QString> b = toBoolean(value);
        if (!b)
            return GridPasteOutcome::Skipped;
        *kind = GridCellStore::Kind::Picked;
        *entry = *b;
        return GridPasteOutcome::Filled;
    }
    case BEType::keyValue: {
        const std::optional<QString> w = BEKeyValue::normalize(value);
        if (!w)
            return GridPasteOutcome::Skipped;
        *kind = GridCellStore::Kind::Picked;
        *entry = *w;
        return GridPasteOutcome::Filled;
    }
    case BEType::group:
    case BEType::tags:
    case BEType::attributes:
        return GridPasteOutcome::Skipped;
    }
    return GridPasteOutcome::Skipped;
}

// The kind picks the store side: typed entries go to _inputs, picked ones to _picked. Unlike
// BEBulkApply::_setCell, no _touch call is made here.
GridPasteOutcome BEClipboard::pasteCell(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column,
                                        const QString &pasted)
{
    QString entry;
    GridCellStore::Kind kind = GridCellStore::Kind::Typed;
    const GridPasteOutcome outcome = pasteValue(row, column, pasted, &entry, &kind);
    if (outcome == GridPasteOutcome::Filled)
        (kind == GridCellStore::Kind::Typed ? state._inputs : state._picked)
            .set(_ActivityBulkEditState::_ck(row, column), entry);
    return outcome;
}

BEClipboard::Plan BEClipboard::plan(const QString &text, int rowCount, const QStringList &titles, int startRow,
                                    int startCol)
{
    Plan p;
    if (text.trimmed().isEmpty())
        return p;
    // Only what can land is kept: the rows from the start row down, the cells to the last column.
    const int space = qMax(0, rowCount - startRow);
    const int colSpace = qMax(0, int(titles.size()) - startCol);
    // One row more than fits is asked for, because the first may prove to be a header. With 10
    // rows and start row 7 the space is 3, so up to 4 rows are read and 3 remain once the header
    // is gone.
    GridTsv::Table t = GridTsv::parse(text, space + 1, qMax(colSpace, 1) + 1);
    const qsizetype filledRows = t.filledRowCount;
    t.rows.resize(qMin(t.rows.size(), filledRows));
    if (t.rows.isEmpty()) {
        p.kind = Plan::Kind::Blank;
        return p;
    }
    // Counted from filledRowCount, not from the rows kept, so that the notes can tell how many
    // rows do not fit.
    qsizetype total = filledRows;
    const QStringList &first = t.rows.first();
    // The first title is the one copyRows writes above the names. A single cell equal to any
    // column title is also enough to make the first row a header.
    bool header = !first.isEmpty() && first.first().trimmed() == QLatin1String("نام کالا");
    for (const QString &cell : first)
        header = header || titles.contains(cell.trimmed());
    if (header) {
        t.rows.removeFirst();
        --total;
        p.headerRemoved = true;
        if (total <= 0) {
            p.kind = Plan::Kind::HeaderOnly;
            return p;
        }
    }
    p.rows = std::move(t.rows);
    p.width = int(qMax<qsizetype>(1, t.filledWidth));
    // One value needs no block: it returns before n, m, the notes and totalRows are set. A header
    // above one value ends here too, with headerRemoved set.
    if (total == 1 && p.width == 1) {
        p.kind = Plan::Kind::Single;
        return p;
    }
    p.kind = Plan::Kind::Block;
    // With space 3, five rows give n = 3 and a note about 2 surplus rows; two rows give n = 2 and
    // the too-few note; three give neither.
    p.n = int(qMin<qsizetype>(space, total));
    p.m = qMin(colSpace, p.width);
    if (p.headerRemoved)
        p.notes << QStringLiteral("• ردیف عنوان شناسایی و نادیده گرفته می‌شود");
    if (total > space)
        p.notes << BEText::pasteNoteTooMany(int(total - space));
    else if (total < space)
        p.notes << BEText::pasteNoteTooFew(p.n);
    if (p.width > 1)
        p.notes << BEText::pasteNoteMultiCol(p.width, titles.value(startCol));
    if (colSpace < p.width)
        p.notes << BEText::pasteNoteExtraCol(p.width - colSpace);
    p.notes << QStringLiteral(
        "• سلول‌های خالی نادیده گرفته می‌شوند (مقدار فعلی حفظ می‌شود)");
    p.totalRows = int(total);
    return p;
}

// Shows at most three rows, with a dash where a target has no name. The remainder is taken from
// totalRows, so five rows end with "2 more" even when fewer were kept. Only a Block plan sets
// totalRows and notes.
QStringList BEClipboard::previewLines(const Plan &plan, const QStringList &targetNames)
{
    QStringList out;
    out << QStringLiteral("پیش‌نمایش:");
    for (int i = 0; i < qMin(3, int(plan.rows.size())); ++i)
        out << targetNames.value(i, QStringLiteral("—")) + QStringLiteral("  ←  ")
                   + plan.rows[i].join(QStringLiteral("  |  "));
    if (plan.totalRows > 3)
        out << BEText::morePasteRows(plan.totalRows - 3);
    out << plan.notes;
    return out;
}

QList<QStringList> BEClipboard::copyRows(_ActivityBulkEditState &state, const QList<const BERow *> &visible,
                                         const QList<BEColumn> &columns, int r1, int r2, int c1, int c2,
                                         bool withHeader, bool withName)
{
    QList<QStringList> out;
    if (visible.isEmpty() || columns.isEmpty())
        return out;
    // The early return above keeps both limits at 0 or more, as qBound needs.
    const int lastRow = int(visible.size()) - 1;
    const int lastCol = int(columns.size()) - 1;
    // The corners may come in any order and lie outside the grid. With 5 rows, r1 = 7 and r2 = 2
    // become 4 and 2, and the loops' qMin and qMax then copy rows 2 to 4.
    r1 = qBound(0, r1, lastRow);
    r2 = qBound(0, r2, lastRow);
    c1 = qBound(0, c1, lastCol);
    c2 = qBound(0, c2, lastCol);
    if (withHeader) {
        QStringList line;
        if (withName)
            line << QStringLiteral("نام کالا");
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            line << columns[c].title;
        out << line;
    }
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r) {
        QStringList line;
        if (withName)
            line << visible[r]->name;
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            line << _exportValue(state, *visible[r], columns[c]);
        out << line;
    }
    return out;
}
