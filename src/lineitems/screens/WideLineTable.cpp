/*
 * Shows the document's lines as a right-to-left table edited in place, followed by an entry row
 * that holds the search field and a row of totals. WideLineTable turns keys, taps and drags into
 * calls on LineEntry and ListMakerState. Typing in a cell is written into the line at once, and
 * lineEdited() then redraws that row and the totals. When lines are added, removed or moved,
 * refresh() has LineTableModel::sync() compare the new lines with those shown and send the fitting
 * model signals. Delegates paint the cells and suggestions, and LineRowDrag moves a line that is
 * pressed and held.
 */
#include "lineitems/screens/WideLineTable.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Markup.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/LineQuickEdits.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSet>
#include <QFileInfo>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWideRowHeight = 40;
constexpr int kWideDropWidth = 500;
constexpr int kWideDotsWidth = 26;
// The table grows with its rows up to this height and scrolls inside itself beyond it.
constexpr int kWideMaxHeight = 560;

// A typed figure («30000», «۲۵۰۰.۵») in the program's grouping and digits, with the decimals it
// was typed with; anything else as it is.
QString shownFigure(const QString &typed)
{
    // Digits are turned into the plain form and commas dropped before parsing, so text that is
    // already grouped can be formatted again.
    QString plain = Common::faToEn(typed).trimmed();
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return typed;
    // Text that is not a number is returned untouched, so the cell shows what was typed instead of
    // a zero.
    const std::optional<Decimal> value = Decimal::fromText(QStringView(plain));
    if (!value)
        return typed;
    // Counts the typed decimals so that closing zeros are not lost: "1250.50" has its dot at 4 and
    // a length of 7, which gives 7 - 4 - 1 = 2. The style's own number of decimals is used when it
    // is larger.
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    const int typedDecimals = dot < 0 ? 0 : int(plain.size() - dot - 1);
    Formater::Style style = Formater::currentStyle();
    style.decimals = std::max(style.decimals, typedDecimals);
    return Formater::format(*value, style);
}

std::shared_ptr<TextController> wideController(ListStruct &line, LineTableModel::Column kind)
{
    // Asks the line for its texts before one is picked, so this call can change the line. Columns
    // without typing give a null pointer.
    line._ensureControllers();
    switch (kind) {
    case LineTableModel::Count:
        return line.countText;
    case LineTableModel::Fee:
        return line.feeText;
    case LineTableModel::Off:
        return line.offText;
    case LineTableModel::Info:
        return line.infoText;
    default:
        return {};
    }
}

LineEntry::Cell wideCell(LineTableModel::Column kind)
{
    switch (kind) {
    case LineTableModel::Count:
        return LineEntry::Cell::Count;
    case LineTableModel::Fee:
        return LineEntry::Cell::Fee;
    case LineTableModel::Off:
        return LineEntry::Cell::Off;
    // Every other column falls back to the remark, so callers should pass a column that can be
    // edited.
    default:
        return LineEntry::Cell::Info;
    }
}

QString wideItemKey(const ListStruct &line)
{
    // A variant's id wins over its product's: sku_id 7 with product_id 3 gives "sku7".
    return line.sku_id >= 1 ? QStringLiteral("sku") + QString::number(line.sku_id)
                            : QStringLiteral("product") + QString::number(line.product_id);
}

// The rectangle of the more button at the end of an item or suggestion cell (the left side in
// the right-to-left table).
QRect wideDotsRect(const QRect &cell) { return QRect(cell.left(), cell.top(), kWideDotsWidth, cell.height()); }

} // namespace

QVBoxLayout *LineTableLook::column(QWidget *table, const QString &objectName, int margin)
{
    table->setObjectName(objectName);
    table->setLayoutDirection(Qt::RightToLeft);
    auto *v = Boxes::column(table, {margin, margin, margin, margin}, 0);
    return v;
}

QString LineTableLook::style(double ruleAlpha, const QString &tableMore, const QString &sectionMore)
{
    // The extra rules are joined in before arg() runs, so a %1 to %4 inside them is replaced by
    // these colors as well.
    const QString rules = QStringLiteral("QTableView{border:1px solid %1;background:%2;") + tableMore
                          + QStringLiteral("}QHeaderView::section{background:%3;color:%4;border:0;"
                                           "border-left:1px solid %1;padding:2px;")
                          + sectionMore + u'}';
    return rules.arg(MyColors::css(MyColors::withAlpha(MyColors::text_gray(), ruleAlpha)),
                     MyColors::css(MyColors::bg_white()), MyColors::css(MyColors::bg_gray()),
                     MyColors::css(MyColors::text_black()));
}

// --- the line model -------------------------------------------------------------------------

LineTableModel::LineTableModel(ListMaker &maker, QObject *parent) : QAbstractTableModel(parent), m_maker(maker)
{
    m_shown = LineEntry::shownLines(maker);
    m_stamps.resize(m_shown.size());
    // Set before announceChanges(), which would otherwise take the first comparison for a change
    // of the tax setting. The 0 passed below fills the stamps without announcing a line as
    // changed.
    m_stampedTax = maker.haveTax;
    announceChanges(0);
}

// Two rows follow the lines: the entry row with the search field and then the totals. An empty
// document therefore still has 2 rows.
int LineTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : lineCount() + 2; }

int LineTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A return has no discount column, and the narrow look leaves out the last three. This gives
    // 11 or 10 columns in the wide look, and 8 or 7 in the narrow one.
    return (m_maker.state().isBack ? 10 : 11) - (m_narrow ? 3 : 0);
}

LineTableModel::Column LineTableModel::columnKind(int column) const
{
    // In a return the discount column is missing, so every column from its place on stands for the
    // kind one further. This must stay the inverse of columnOf().
    if (m_maker.state().isBack && column >= Off)
        return Column(column + 1);
    return Column(column);
}

int LineTableModel::columnOf(Column kind) const
{
    if (!m_maker.state().isBack)
        return int(kind);
    // In a return the discount has no column and gives -1, which callers must test before they use
    // the result as an index.
    if (kind == Off)
        return -1;
    return kind > Off ? int(kind) - 1 : int(kind);
}

std::shared_ptr<ListStruct> LineTableModel::lineAt(int row) const
{
    // Null for the entry row, the totals row and rows out of range. Callers rely on this to tell
    // line rows from the others.
    return row >= 0 && row < lineCount() ? m_shown.at(row) : nullptr;
}

QString LineTableModel::text(const ListStruct &line, Column kind) const
{
    switch (kind) {
    case RowId:
        return Formater::formater_int(line.invoice_row_id);
    case Name:
        return line.name;
    case Unit:
        return line.isSub ? line.sub_unit : line.unit;
    case Sum:
        return Formater::amount(m_maker.state().rowSum(line), m_maker.state().rowSumText(line));
    case Count:
    case Fee:
    case Off:
    case Info: {
        // The narrow look shows the line's stored values and not the texts being typed.
        if (m_narrow) {
            switch (kind) {
            case Count:
                return Formater::amount(line.count, line.longText(ListStruct::COUNT));
            case Fee:
                return Formater::amount(line.fee, line.longText(ListStruct::FEE));
            case Off:
                // A discount in percent is turned into an amount per unit: 10 percent of a fee of
                // 2000 shows 200. Without a percentage the stored amount is shown.
                return Formater::formater(line.off_percent > 0 ? line.off_percent / 100 * line.fee : line.off);
            default:
                return line.invoice_info;
            }
        }
        // A line that has texts shows them, so that half-typed input stays as it is. The test of
        // countText comes first because wideController() asks the line to make its texts, which
        // merely reading a cell should not do.
        const auto c = line.countText ? wideController(const_cast<ListStruct &>(line), kind) : nullptr;
        if (c)
            return c->text();
        if (kind == Info)
            return line.invoice_info;
        const QString &amount = kind == Count ? ListStruct::COUNT : kind == Fee ? ListStruct::FEE : ListStruct::OFF;
        // A line without texts is shown from its values, together with the long text kept for
        // amounts that need it.
        return Formater::amount(kind == Count ? line.count : kind == Fee ? line.fee : line.off, line.longText(amount));
    }
    default:
        return {};
    }
}

void LineTableModel::computeTotals() const
{
    // Once per change, not at every paint of the totals row.
    const ListMaker::Totals t = m_maker.totals();
    // A double that cannot be turned into a decimal counts as zero in the discount total.
    const auto exact = [](double v) { return Decimal::fromDouble(v).value_or(Decimal()); };
    static const Decimal hundred = Decimal::fromInt(100);
    Decimal off;
    bool anyLong = false;
    for (const auto &line : m_shown) {
        if (line->off == 0 && line->off_percent <= 0)
            continue;
        // A line with long amounts is calculated from its own exact decimals instead of its
        // doubles. One such line is enough for the total to be given with its full text.
        if (!line->longAmounts.isEmpty()) {
            anyLong = true;
            const Decimal perUnit = line->off_percent > 0
                                        ? line->exact(ListStruct::OFF_PERCENT) / hundred * line->exact(ListStruct::FEE)
                                        : line->exact(ListStruct::OFF);
            off += perUnit * line->exact(ListStruct::COUNT);
            continue;
        }
        // The discount is worked out per unit and then multiplied by the count. A fee of 2000 with
        // 10 percent and a count of 3 gives 10 / 100 * 2000 = 200 per unit and 600 for the line.
        const Decimal perUnit =
            line->off_percent > 0 ? exact(line->off_percent) / hundred * exact(line->fee) : exact(line->off);
        off += perUnit * exact(line->count);
    }
    const QString offText = anyLong ? Test::longAmountText(off.toAmountText()) : QString();
    m_totals = {Formater::amount(t.count, t.countText), Formater::amount(off.toDouble(), offText),
                Formater::amount(t.sum, t.sumText)};
}

QString LineTableModel::totalsText(Column kind) const
{
    // The totals are worked out on first use and kept until sync() or lineEdited() resets them, so
    // a change to a line has to go through one of these to show up here.
    if (!m_totals)
        computeTotals();
    switch (kind) {
    case RowId:
        return QStringLiteral("*");
    case Name:
        return QStringLiteral("مجموع");
    case Count:
        return m_totals->count;
    case Off:
        return m_totals->off;
    case Sum:
        return m_totals->sum;
    default:
        return {};
    }
}

QVariant LineTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Column kind = columnKind(index.column());
    const int row = index.row();
    // Shown and edited text come from the same place; the difference is the grouping of digits,
    // which would get in the way of typing.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (row == totalsRow())
            return totalsText(kind);
        if (const auto line = lineAt(row)) {
            const QString t = text(*line, kind);
            // What is typed stays as typed in the editor; shown, a figure is grouped like its
            // neighbours.
            return role == Qt::DisplayRole && (kind == Count || kind == Fee || kind == Off) ? shownFigure(t) : t;
        }
        return {};
    }
    if (role == Qt::ToolTipRole && (kind == Count || kind == Fee || kind == Off || kind == Sum)) {
        // An amount of more digits than its column may show (a long stored price and its sums)
        // is told whole.
        const auto line = lineAt(row);
        const QString t = row == totalsRow() ? totalsText(kind) : line ? text(*line, kind) : QString();
        // Digits are counted without separators or the decimal point, so "1,234,567" counts as 7.
        // Up to 15 digits an empty QVariant is returned and there is no tooltip.
        const auto digits = std::count_if(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        return digits > 15 ? QVariant(t) : QVariant();
    }
    if (role == Qt::ToolTipRole && row < lineCount()) {
        switch (kind) {
        case Plus:
            return QStringLiteral("افزایش تعداد");
        case Minus:
            return QStringLiteral("کاهش تعداد");
        case Remove:
            return QStringLiteral("حذف ردیف");
        default:
            return {};
        }
    }
    // AlignAbsolute keeps the right side at the right; without it Qt mirrors the alignment in a
    // right-to-left layout.
    if (role == Qt::TextAlignmentRole)
        return int(kind == Name || kind == Info ? Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignCenter);
    return {};
}

QVariant LineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Gives the number columns shorter titles. The columns not named here break out of this switch
    // and get their title from the one below.
    if (m_narrow) {
        switch (columnKind(section)) {
        case Count:
            return QStringLiteral("تعداد");
        case Fee:
            return QStringLiteral("فی");
        case Off:
            return QStringLiteral("تخفیف");
        case Sum:
            return QString(QStringLiteral("جمع\n") + G::currencyParantez().trimmed());
        default:
            break;
        }
    }
    switch (columnKind(section)) {
    case RowId:
        return QStringLiteral("ردیف");
    case Name:
        return QStringLiteral("کالا یا خدمت");
    case Count:
        return QStringLiteral("تعداد-مقدار");
    case Unit:
        return QStringLiteral("واحد");
    case Fee:
        return QString(QStringLiteral("فی") + G::currencyParantez().trimmed().prepend(u' '));
    case Off:
        return QString(QStringLiteral("تخفیف") + G::currencyParantez().trimmed().prepend(u' '));
    case Sum:
        return QString(QStringLiteral("جمع") + G::currencyParantez().trimmed().prepend(u' '));
    case Info:
        return QStringLiteral("شرح");
    default:
        return QString();
    }
}

Qt::ItemFlags LineTableModel::flags(const QModelIndex &index) const
{
    // Cells without the editable flag open no editor when they become current. The row test takes
    // in the entry row and leaves out the totals below it.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    const Column kind = columnKind(index.column());
    // The entry row's number cells take typing that changes nothing.
    if (!m_narrow && index.row() <= entryRow() && editable(kind))
        f |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    return f;
}

bool LineTableModel::setData(const QModelIndex &, const QVariant &, int)
{
    // Typing writes into the line as it happens (WideLineTable::cellTyped).
    return false;
}

// Compares the document's lines with the shown ones by pointer and tries the cases in order:
// unchanged or longer, shorter, same length, anything else. Every branch has to keep m_shown and
// m_stamps the same size, since announceChanges() reads both at the same positions.
void LineTableModel::sync()
{
    m_totals.reset();
    const QList<std::shared_ptr<ListStruct>> now = LineEntry::shownLines(m_maker);
    // A line handed in without its texts shows its values (a line already shown keeps what
    // was typed). Mostly the lines are those shown, or those and some added at the end.
    const auto loadNew = [](const std::shared_ptr<ListStruct> &line) {
        // The texts are filled from the values when they do not exist yet, or when both count and
        // fee are empty.
        if (!line->countText || (line->countText->text().isEmpty() && line->feeText->text().isEmpty()))
            ListMaker::loadControllers(*line);
    };
    // Also true when nothing was added. The size is tested first because std::equal reads as many
    // entries from the new list as the old one has.
    const bool appended = now.size() >= m_shown.size() && std::equal(m_shown.cbegin(), m_shown.cend(), now.cbegin());
    if (appended) {
        for (qsizetype i = m_shown.size(); i < now.size(); ++i)
            loadNew(now.at(i));
    } else {
        // Collects the lines already shown, so that they keep their typed text and each new line
        // is found without walking the list again.
        QSet<const ListStruct *> seen;
        for (const auto &line : std::as_const(m_shown))
            seen.insert(line.get());
        for (const auto &line : now)
            if (!seen.contains(line.get()))
                loadNew(line);
    }
    // The same lines in the same places: their contents may still have changed, so all of them are
    // compared with their stamps.
    if (appended && now.size() == m_shown.size()) {
        announceChanges(m_shown.size());
        return;
    }
    // Lines added at the end.
    if (appended) {
        // The old size is taken before the list is replaced. The added rows are stamped but not
        // reported as changed, as the insertion already brings them to the view.
        const qsizetype known = m_shown.size();
        // New rows go in before the entry row. Growing from 3 lines to 5 inserts rows 3 to 4,
        // which moves the entry row from 3 to 5 and the totals from 4 to 6.
        beginInsertRows({}, int(m_shown.size()), int(now.size()) - 1);
        m_shown = now;
        m_stamps.resize(m_shown.size());
        endInsertRows();
        announceChanges(known);
        return;
    }
    // Lines removed, the others in their order.
    if (now.size() < m_shown.size()) {
        QList<std::shared_ptr<ListStruct>> kept;
        for (const auto &l : std::as_const(m_shown))
            if (now.contains(l))
                kept.append(l);
        // Holds when the remaining lines kept their order. A removal mixed with a move or with new
        // lines fails this test and ends in the full reset below.
        if (kept == now) {
            // Runs from the bottom up, so that taking out a row does not shift the numbers of the
            // rows still to be looked at. The stamp is removed together with its line.
            for (int r = int(m_shown.size()) - 1; r >= 0; --r) {
                if (now.contains(m_shown.at(r)))
                    continue;
                beginRemoveRows({}, r, r);
                m_shown.removeAt(r);
                m_stamps.removeAt(r);
                endRemoveRows();
            }
            announceChanges(m_shown.size());
            return;
        }
    }
    // Reordered (a sort, a move): the same number of rows.
    if (now.size() == m_shown.size()) {
        // Lines exchanged for others in equal number come here too. The stamps are left at their
        // old places: a stamp holds its line's pointer, so each place that now shows another line
        // differs and is announced.
        emit layoutAboutToBeChanged();
        m_shown = now;
        emit layoutChanged();
        announceChanges(m_shown.size());
        return;
    }
    // What is left is a mixed change, for instance lines added and moved at once. The stamps are
    // emptied and made anew, and after a reset no single row needs to be announced.
    beginResetModel();
    m_shown = now;
    m_stamps.clear();
    m_stamps.resize(m_shown.size());
    endResetModel();
    announceChanges(0);
}

LineTableModel::RowStamp LineTableModel::stampOf(const ListStruct &line)
{
    RowStamp s;
    // The pointer serves for comparison and does not keep the line alive. With it, two different
    // lines with equal contents still count as a change.
    s.line = &line;
    s.rowId = line.invoice_row_id;
    s.count = line.count;
    s.fee = line.fee;
    s.off = line.off;
    s.offPercent = line.off_percent;
    s.tax = line.tax;
    s.name = line.name;
    s.unit = line.isSub ? line.sub_unit : line.unit;
    s.info = line.invoice_info;
    // The typed texts belong to the stamp because the cells show them: typing that leaves the
    // value alone, such as an added closing zero, still has to be noticed.
    if (line.countText) {
        s.countText = line.countText->text();
        s.feeText = line.feeText ? line.feeText->text() : QString();
        s.offText = line.offText ? line.offText->text() : QString();
        s.infoText = line.infoText ? line.infoText->text() : QString();
    }
    return s;
}

// Brings the stamps up to date and reports the rows whose stamp changed. Rows before known are
// compared; later ones are only stamped, so 0 reports no line at all unless the tax setting has
// changed.
void LineTableModel::announceChanges(qsizetype known)
{
    // The document's tax setting changes every row's sum.
    const bool tax = m_maker.haveTax;
    if (tax != m_stampedTax) {
        m_stampedTax = tax;
        // No real line has a null pointer, so clearing it makes every stamp differ and all rows
        // get announced.
        known = m_shown.size();
        for (RowStamp &s : m_stamps)
            s.line = nullptr;
    }
    const int last = columnCount() - 1;
    int from = -1;
    // Joins neighbouring changed rows into one signal. If rows 2 to 4 changed, from is set to 2,
    // and the unchanged row 5 sends a single dataChanged for 2 to 4.
    const auto flush = [&](int to) {
        if (from >= 0)
            emit dataChanged(index(from, 0), index(to, last));
        from = -1;
    };
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        RowStamp now = stampOf(*m_shown.at(i));
        // The comparison has to come before the next line, which overwrites the old stamp.
        const bool changed = i < known && !(now == m_stamps.at(i));
        m_stamps[i] = std::move(now);
        if (changed && from < 0)
            from = int(i);
        else if (!changed)
            flush(int(i) - 1);
    }
    // Sends a run that reaches the last line, where no unchanged row follows to close it.
    flush(int(m_shown.size()) - 1);
    emit dataChanged(index(totalsRow(), 0), index(totalsRow(), last));
}

void LineTableModel::lineEdited(int row)
{
    // For a change inside one line, without comparing the others. A row outside the lines is
    // accepted and refreshes the totals alone.
    m_totals.reset();
    if (row >= 0 && row < lineCount()) {
        // Stamped here as well, so that the next sync() does not announce the same edit a second
        // time.
        m_stamps[row] = stampOf(*m_shown.at(row));
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit dataChanged(index(totalsRow(), 0), index(totalsRow(), columnCount() - 1));
}

// --- the suggestions ------------------------------------------------------------------------

int LineSuggestionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_listed; }

QVariant LineSuggestionModel::data(const QModelIndex &index, int role) const
{
    // Rows that are held but not yet listed are refused, in step with rowCount().
    if (!index.isValid() || index.row() >= m_listed)
        return {};
    if (role == Qt::DisplayRole)
        return m_items.nameAt(index.row());
    return {};
}

void LineSuggestionModel::setItems(SuggestionList items)
{
    beginResetModel();
    m_items = std::move(items);
    const int all = int(m_items.size());
    // A positive m_firstRows limits how many rows the view sees at first; 0 lists everything. With
    // 100 items and a limit of 20 the list starts at 20 and grows through fetchMore() to 40, 80
    // and 100.
    m_listed = m_firstRows > 0 ? std::min(all, m_firstRows) : all;
    endResetModel();
}

bool LineSuggestionModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_listed < m_items.size();
}

void LineSuggestionModel::fetchMore(const QModelIndex &parent)
{
    // Doubling keeps the number of steps small for long lists. The second value lets the list grow
    // even when nothing is listed yet.
    if (!parent.isValid())
        listRows(std::max(2 * m_listed, m_firstRows));
}

void LineSuggestionModel::listUpTo(int row)
{
    // Makes sure that a given row exists for the view. With 20 rows listed, a request for row 50
    // lists max(40, 51) = 51 rows.
    if (row >= m_listed)
        listRows(std::max(2 * m_listed, row + 1));
}

void LineSuggestionModel::listRows(int rows)
{
    const int n = std::min(rows, int(m_items.size()));
    // Leaves when there is nothing to add, because beginInsertRows() must not be given an empty
    // range.
    if (n <= m_listed)
        return;
    beginInsertRows({}, m_listed, n - 1);
    m_listed = n;
    endInsertRows();
}

namespace {

// A suggestion row: the name and its stock note on the right, the more button and a 30-pixel
// picture on the left.
class LineSuggestionDelegate : public QStyledItemDelegate
{
public:
    LineSuggestionDelegate(LineSuggestionModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kWideDropWidth, LineSuggestionModel::rowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Reads the item itself instead of data(), which gives just the name; the picture and the
        // stock note need the other fields.
        const AllStruct &a = m_model->items().at(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const QColor bg = MyColors::bg_white();
        p->fillRect(r, bg);
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, MyColors::withAlpha(MyColors::color_primary(), 0.18));
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::withAlpha(MyColors::text_gray(), 0.3));
        const QRect dots = wideDotsRect(r);
        MyIcons::paint(MyIcons::Kind::More, *p, QRectF(dots.center().x() - 9, dots.center().y() - 9, 18, 18),
                       MyColors::text_gray());
        // The parts are laid out from the left: the dots, a gap, the picture, then the text. In a
        // row starting at 0 the dots end at 25, the picture takes 29 to 58 and the text begins at
        // 66.
        const QRect pic(dots.right() + 4, r.top() + (r.height() - 30) / 2, 30, 30);
        // A null picture is normal for services, costs and items without an image file; an icon is
        // drawn in its place.
        const QPixmap thumb = picture(a);
        if (thumb.isNull())
            MyIcons::paint(MyIcons::Kind::AddPhoto, *p, QRectF(pic.adjusted(4, 4, -4, -4)), MyColors::hint());
        else
            p->drawPixmap(pic, thumb);
        QFont f = option.font;
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(MyColors::text_black());
        const QRect text = r.adjusted(pic.right() + 8 - r.left(), 0, -8, 0);
        // The note can carry markup, which drawText() would print as plain characters.
        const QString note = Markup::stripTags(a.stockNote);
        const QFontMetrics fm(f);
        const int nameWidth = fm.horizontalAdvance(a.name);
        // A name that fits is drawn as it is: eliding it would lay it out once more.
        p->drawText(text, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter,
                    nameWidth < text.width() ? a.name : fm.elidedText(a.name, Qt::ElideRight, text.width()));
        // The note is drawn when more than 20 pixels are left beside the name. Its rectangle ends
        // 4 pixels before the name, so the two never overlap.
        if (!note.isEmpty() && nameWidth + 20 < text.width()) {
            QFont small = f;
            small.setPixelSize(11);
            p->setFont(small);
            p->setPen(MyColors::hint());
            const QRect noteRect = text.adjusted(0, 0, -nameWidth - 4, 0);
            p->drawText(noteRect, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter,
                        QFontMetrics(small).elidedText(note, Qt::ElideRight, noteRect.width()));
        }
        p->restore();
    }

private:
    // Looks in the shared pixmap cache first, under the file's path, and loads and scales the file
    // when it is not there. Types without pictures and missing files give a null pixmap, and a
    // missing file is not remembered, so a picture saved later appears at the next paint.
    static QPixmap picture(const AllStruct &a)
    {
        QString stem;
        if (a.type == QLatin1String("sku"))
            stem = SKU::preImageName;
        else if (a.type == QLatin1String("product"))
            stem = Product::preImageName;
        else
            return {};
        const QString file = G::imgDir() + stem + QString::number(a.id) + QStringLiteral(".jpg");
        QPixmap pm;
        if (QPixmapCache::find(file, &pm))
            return pm;
        if (!QFileInfo::exists(file))
            return {};
        pm = QPixmap(file).scaled(30, 30, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmapCache::insert(file, pm);
        return pm;
    }

    LineSuggestionModel *m_model;
};

} // namespace

QAbstractItemDelegate *LineSuggestionModel::delegate(LineSuggestionModel *model, QObject *parent)
{
    // Hands out the row painter to other users of the model, as the delegate's class is private to
    // these sources.
    return new LineSuggestionDelegate(model, parent);
}

QRect LineSuggestionModel::moreButton(const QRect &row) { return wideDotsRect(row); }

LineSuggestionModel::Tap LineSuggestionModel::tapAt(const QListView *list, const QEvent *release) const
{
    // The event is read as a mouse event without a check, so the caller must pass a mouse press or
    // release. Outside the rows the result has no item.
    const QPoint pos = static_cast<const QMouseEvent *>(release)->position().toPoint();
    const QModelIndex i = list->indexAt(pos);
    if (!i.isValid())
        return {};
    return {.item = m_items.at(i.row()), .onMore = moreButton(list->visualRect(i)).contains(pos)};
}

void LineSuggestionModel::openPopup(ListMakerState &s, const AllStruct &a)
{
    if (a.type == QLatin1String("service"))
        s.loadServiceInPopup(a.id);
    else if (a.type == QLatin1String("invoice_cost"))
        s.loadInvoiceCostInPopup(a.id);
    else
        s.loadProductInPopup(a.type + QString::number(a.id));
}

// --- the cells ------------------------------------------------------------------------------

class LineCellDelegate : public QStyledItemDelegate
{
public:
    LineCellDelegate(WideLineTable *table, LineTableModel *model)
        : QStyledItemDelegate(table), m_table(table), m_model(model)
    { }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LineTableModel::Column kind = m_model->columnKind(index.column());
        const int row = index.row();
        const bool line = row < m_model->lineCount();
        const bool totals = row == m_model->totalsRow();
        p->save();
        // Called inside save() and restore(), so the reduced opacity of a dragged row ends with
        // this cell.
        m_table->m_drag->beforeCell(p, row);
        const QRect r = option.rect;
        QColor bg = row % 2 == 0 ? MyColors::bg_white() : MyColors::bg_light();
        if (totals)
            bg = MyColors::bg_gray();
        p->fillRect(r, bg);
        // The thin lines mixed with the background beforehand: opaque fills take no blending.
        const auto mix = [](double a, double b) { return a * 0.3 + b * 0.7; };
        // Each channel is 0.3 of the gray plus 0.7 of the row's background, which looks like a
        // line of 30 percent opacity.
        const QColor gray = MyColors::text_gray();
        const QColor rule = QColor::fromRgbF(float(mix(gray.redF(), bg.redF())), float(mix(gray.greenF(), bg.greenF())),
                                             float(mix(gray.blueF(), bg.blueF())));
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rule);
        p->fillRect(QRect(r.left(), r.top(), 1, r.height()), rule);
        QFont f = option.font;
        f.setPixelSize(13);
        f.setBold(totals);
        p->setFont(f);
        const QColor text = MyColors::text_black();
        // The entry and totals rows have these columns too, but get no buttons there.
        if (line && (kind == LineTableModel::Plus || kind == LineTableModel::Minus || kind == LineTableModel::Remove)) {
            const MyIcons::Kind icon = kind == LineTableModel::Plus    ? MyIcons::Kind::Add
                                       : kind == LineTableModel::Minus ? MyIcons::Kind::Minus
                                                                       : MyIcons::Kind::Delete;
            const QColor c =
                kind == LineTableModel::Remove ? MyColors::red() : MyColors::legibleOn(MyColors::color_primary(), bg);
            MyIcons::paint(icon, *p, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), c);
        } else {
            QRect area = r.adjusted(6, 0, -6, 0);
            if (line && kind == LineTableModel::Name) {
                const QRect dots = wideDotsRect(r);
                MyIcons::paint(MyIcons::Kind::More, *p, QRectF(dots.center().x() - 9, dots.center().y() - 9, 18, 18),
                               MyColors::text_gray());
                // The name keeps clear of the more button. A tap is tested against the same
                // rectangle in eventFilter(), so painting and tapping must go on sharing
                // wideDotsRect().
                area.setLeft(dots.right() + 2);
            }
            p->setPen(text);
            const QString s = index.data().toString();
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            const bool figure = kind == LineTableModel::Count || kind == LineTableModel::Fee
                                || kind == LineTableModel::Off || kind == LineTableModel::Sum;
            if (figure && QFontMetrics(f).horizontalAdvance(s) > area.width()) {
                // A figure is never cut: smaller first, then on two lines between its digits.
                QFont small = f;
                // The full size of 13 is already known to be too wide. Sizes 12 down to 9 are
                // tried until the figure fits, and at 9 the wrapping below takes over.
                for (int px = 12; px >= 9 && QFontMetrics(small).horizontalAdvance(s) > area.width(); --px)
                    small.setPixelSize(px);
                p->setFont(small);
                QString breakable = s;
                // A zero-width space after each group separator gives the word wrap a place to
                // break, so "1,234,567" can be split after a comma and not inside a group. The
                // next line does the same for the Arabic separator.
                breakable.replace(QLatin1Char(','), QStringLiteral(",\u200B"));
                breakable.replace(QChar(0x066C), QStringLiteral("\u066C\u200B"));
                p->drawText(area, align | Qt::TextWordWrap, breakable);
            } else {
                p->drawText(area, align, QFontMetrics(f).elidedText(s, Qt::ElideRight, area.width()));
            }
        }
        m_table->m_drag->afterCell(p, r, row);
        p->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        const LineTableModel::Column kind = m_model->columnKind(index.column());
        edit->setMaxLength(kind == LineTableModel::Info ? 2000 : 30);
        edit->setAlignment(kind == LineTableModel::Info ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        edit->setLayoutDirection(Qt::RightToLeft);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, MyColors::bg_white());
        pal.setColor(QPalette::Text, MyColors::text_black());
        edit->setPalette(pal);
        const int row = index.row();
        QPointer<WideLineTable> table(m_table);
        if (const auto line = m_model->lineAt(row)) {
            const auto controller = wideController(*line, kind);
            // Brings changes made elsewhere, such as a chosen price, into the open editor. Equal
            // text is skipped, because setting it again would move the cursor while the user
            // types. The connection ends with the editor.
            QObject::connect(controller.get(), &TextController::textChanged, edit, [edit](const QString &t) {
                if (edit->text() != t)
                    edit->setText(t);
            });
            // textEdited is sent for the user's typing and not for setText(), so this does not
            // loop with the connection above. The row is looked up from the line at each key,
            // since lines can move while the editor is open.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [table, line, kind](const QString &t) {
                if (table)
                    table->cellTyped(table->model()->rowOf(line), kind, t);
            });
            m_table->lastTappedFocus = {line, int(kind)};
        }
        // The choices belong to the fee cell edited before. editCell() fills them again after the
        // new editor has opened, so clearing them here does not lose the new ones.
        m_table->m_feeChoices.clear();
        m_table->m_feeChoice = 0;
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString t = index.data(Qt::EditRole).toString();
        if (edit->text() != t)
            edit->setText(t);
        // Everything is selected just the first time. Later calls come from data changes during
        // typing, when a new selection would make the next key wipe the text.
        if (!edit->property("opened").toBool()) {
            edit->setProperty("opened", true);
            edit->selectAll();
        }
    }

    // Nothing is written back on closing, because cellTyped() has already stored each change in
    // the line.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The table sees the editor's events first, so Enter and the arrow keys follow its rules;
        // what it does not take goes to the usual handling of delegates.
        if (m_table->eventFilter(watched, event))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    WideLineTable *m_table;
    LineTableModel *m_model;
};

// --- the table ------------------------------------------------------------------------------

WideLineTable::WideLineTable(ListMaker &maker, QWidget *parent) : QWidget(parent), m_maker(maker)
{
    QVBoxLayout *v = LineTableLook::column(this, QStringLiteral("wideLines"), 0);

    m_model = new LineTableModel(maker, this);
    m_table = new QTableView;
    m_table->setHorizontalHeader(new LineHeaderView(Qt::Horizontal, m_table));
    m_table->setObjectName(QStringLiteral("lineTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new LineCellDelegate(this, m_model));
    m_table->setLayoutDirection(Qt::RightToLeft);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens the editor as soon as an editable cell becomes current. editCell()
    // depends on this, as it does nothing more than set the current index.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                             | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kWideRowHeight);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(32);
    header->setFixedHeight(36);
    const auto width = [&](LineTableModel::Column kind, int w) {
        // In a return the discount has no column, and its -1 must not reach the header.
        const int c = m_model->columnOf(kind);
        if (c >= 0) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, w);
        }
    };
    width(LineTableModel::RowId, 48);
    width(LineTableModel::Count, 90);
    width(LineTableModel::Unit, 70);
    width(LineTableModel::Fee, 110);
    width(LineTableModel::Off, 100);
    width(LineTableModel::Sum, 120);
    width(LineTableModel::Info, 150);
    width(LineTableModel::Plus, 34);
    width(LineTableModel::Minus, 34);
    width(LineTableModel::Remove, 34);
    // The item column takes what the others leave, at least 220 wide; below that the table
    // scrolls sideways.
    header->setSectionResizeMode(m_model->columnOf(LineTableModel::Name), QHeaderView::Fixed);
    header->resizeSection(m_model->columnOf(LineTableModel::Name), 220);
    QPalette pal = m_table->palette();
    pal.setColor(QPalette::Base, MyColors::bg_white());
    pal.setColor(QPalette::Window, MyColors::bg_gray());
    pal.setColor(QPalette::Button, MyColors::bg_gray());
    pal.setColor(QPalette::Text, MyColors::text_black());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    pal.setColor(QPalette::ButtonText, MyColors::text_black());
    m_table->setPalette(pal);
    header->setPalette(pal);
    m_table->setStyleSheet(LineTableLook::style(0.35, {}, QStringLiteral("font-weight:bold;")));
    // The item and fee titles sort the lines; taps on the others do nothing.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        const LineTableModel::Column kind = m_model->columnKind(section);
        if (kind == LineTableModel::Name)
            LineQuickEdits::sortByName(m_maker);
        else if (kind == LineTableModel::Fee)
            LineQuickEdits::sortByPrice(m_maker);
    });
    m_table->viewport()->installEventFilter(this);
    v->addWidget(m_table);

    MyEditText::Options so;
    so.labelText = QStringLiteral("جستجوی کالا, خدمات, بارکد …");
    so.showCalculator = false;
    so.alwaysShowClearBtn = false;
    so.fontSize = 13;
    so.margin = 2;
    so.borderRadius = 0;
    so.border_color_unfoucse = MyColors::transparent();
    so.textInputAction = MyEditText::EnterAction::Done;
    QPointer<WideLineTable> self(this);
    // Every change of the text throws away the old suggestions and starts the timer anew, so the
    // search runs once typing has paused. An emptied field stops the timer and starts no search.
    so.onChanged = [self](const QString &text) {
        if (!self)
            return;
        self->m_suggestions->setItems({});
        self->m_searched = false;
        self->showDropDown(false);
        self->m_searchTimer->stop();
        if (!text.isEmpty())
            self->m_searchTimer->start();
    };
    m_search = new MyEditText(so);
    m_search->setObjectName(QStringLiteral("desk_name"));
    if (m_search->editor())
        m_search->editor()->installEventFilter(this);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &WideLineTable::runSearch);

    // The drop gives row numbers. The line is looked up before it is moved, and refresh() then
    // shows the new order.
    m_drag = new LineRowDrag(m_table, m_model, [this](int from, int to) {
        LineEntry::moveLine(m_maker, m_model->lineAt(from), to);
        refresh();
    });

    m_suggestions = new LineSuggestionModel(this);
    m_drop = new QListView;
    m_drop->setObjectName(QStringLiteral("searchSuggestions"));
    m_drop->setModel(m_suggestions);
    m_drop->setItemDelegate(new LineSuggestionDelegate(m_suggestions, m_drop));
    m_drop->setLayoutDirection(Qt::RightToLeft);
    // The list must not take the focus, or typing in the search field would stop when the
    // suggestions appear.
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setUniformItemSizes(true);
    m_drop->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_drop->setSelectionMode(QAbstractItemView::SingleSelection);
    m_drop->setStyleSheet(
        QStringLiteral("QListView{border:1px solid %1;background:%2;}")
            .arg(MyColors::css(MyColors::withAlpha(MyColors::text_gray(), 0.5)), MyColors::css(MyColors::bg_white())));
    m_drop->viewport()->installEventFilter(this);
    m_drop->hide();

    m_feeDrop = new QListView;
    m_feeDrop->setObjectName(QStringLiteral("feeChoices"));
    m_feeDrop->setModel(new QStringListModel(m_feeDrop));
    m_feeDrop->setLayoutDirection(Qt::RightToLeft);
    m_feeDrop->setFocusPolicy(Qt::NoFocus);
    m_feeDrop->setStyleSheet(m_drop->styleSheet());
    m_feeDrop->viewport()->installEventFilter(this);
    m_feeDrop->hide();

    // The search field may raise the height of the entry row, so it is placed before the table's
    // height is added up.
    placeSearch();
    fitHeight();
}

WideLineTable::~WideLineTable()
{
    // Once shown, both lists are children of the window and not of this widget, so they would
    // outlive it if they were not deleted here.
    delete m_drop;
    delete m_feeDrop;
}

const SuggestionList &WideLineTable::suggestions() const { return m_suggestions->items(); }

int WideLineTable::highlighted() const
{
    // A hidden list counts as having no highlight, so that Enter cannot choose a suggestion the
    // user does not see.
    const QModelIndex i = m_drop->currentIndex();
    return m_drop->isVisible() && i.isValid() ? i.row() : -1;
}

bool WideLineTable::searchPending() const { return m_searchTimer->isActive(); }

void WideLineTable::placeSearch()
{
    const int row = m_model->entryRow();
    const QModelIndex at = m_model->index(row, m_model->columnOf(LineTableModel::Name));
    // The entry row's number changes with the number of lines. The field is placed again when it
    // is not already the widget of that cell.
    if (m_table->indexWidget(at) != m_search) {
        m_search->setParent(nullptr);
        m_table->setIndexWidget(at, m_search);
    }
    m_table->setRowHeight(row, std::max(kWideRowHeight, m_search->sizeHint().height()));
}

void WideLineTable::fitHeight()
{
    // Adds the header, 2 pixels for the border and the rows. With 10 lines and an entry row of
    // normal height this is 36 + 2 + 12 * 40 = 518; with 12 lines it would be 598 and is held at
    // 560.
    int h = m_table->horizontalHeader()->height() + 2;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        h += m_table->rowHeight(r);
        if (h > kWideMaxHeight)
            break;
    }
    // A visible sideways scroll bar takes its room from the rows, so its height is added.
    h += m_table->horizontalScrollBar()->isVisible() ? m_table->horizontalScrollBar()->height() : 0;
    m_table->setFixedHeight(std::min(h, kWideMaxHeight));
}

void WideLineTable::refresh()
{
    // The model comes first, because the entry row's place and the table's height both follow from
    // the number of lines.
    m_model->sync();
    placeSearch();
    fitHeight();
    m_search->setText(QString());
    ListMakerState &s = m_maker.state();
    if (s.focusSearchOnBuild) {
        // The request for focus is valid once: it is cleared before use, so later refreshes leave
        // the focus where it is.
        s.focusSearchOnBuild = false;
        focusSearch();
    }
}

void WideLineTable::focusSearch()
{
    m_feeDrop->hide();
    // Making the entry row's cell current takes the table away from the cell being edited before
    // the field gets the keyboard.
    m_table->setCurrentIndex(m_model->index(m_model->entryRow(), m_model->columnOf(LineTableModel::Name)));
    m_table->scrollTo(m_table->currentIndex());
    if (QWidget *e = m_search->editor())
        e->setFocus(Qt::OtherFocusReason);
}

void WideLineTable::editCell(int row, LineTableModel::Column kind)
{
    const int column = m_model->columnOf(kind);
    // Refuses columns that do not exist in this document, such as the discount in a return, and
    // the two rows below the lines.
    if (column < 0 || row < 0 || row >= m_model->lineCount())
        return;
    const QModelIndex index = m_model->index(row, column);
    m_feeDrop->hide();
    // Setting the same index again would send no change and open no editor, so the current index
    // is cleared first.
    if (m_table->currentIndex() == index)
        m_table->setCurrentIndex(QModelIndex());
    m_table->setCurrentIndex(index); // opens the editor
    m_table->scrollTo(index);
    if (auto *edit = qobject_cast<QLineEdit *>(m_table->indexWidget(index)); edit)
        edit->selectAll();
    // The freshly opened editor is found as the focused line edit inside the table. When no editor
    // got the focus, the price choices are not built either.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()); edit && m_table->isAncestorOf(edit)) {
        edit->selectAll();
        if (kind == LineTableModel::Fee) {
            const auto line = m_model->lineAt(row);
            // Choice 0 stands for what is typed and is not listed. The list starts at choice 1, so
            // a list row is always its choice minus one.
            m_feeChoices = m_maker.state().priceChoices(*line, edit->text());
            m_feeChoice = 0;
            QStringList texts;
            for (int i = 1; i < m_feeChoices.size(); ++i)
                texts << m_feeChoices.at(i).label + QStringLiteral(": ") + Formater::formater(m_feeChoices.at(i).value);
            static_cast<QStringListModel *>(m_feeDrop->model())->setStringList(texts);
            if (!texts.isEmpty()) {
                // As a child of the window the list can reach beyond the table's edge instead of
                // being cut off there.
                m_feeDrop->setParent(window());
                const QRect cell = m_table->visualRect(index);
                const QPoint below = m_table->viewport()->mapTo(window(), cell.bottomLeft());
                // Each choice gets 30 pixels and the frame 4, so three choices make 94. The width
                // follows the cell but is at least 200.
                m_feeDrop->setGeometry(below.x(), below.y() + 1, std::max(cell.width(), 200),
                                       int(texts.size()) * 30 + 4);
                m_feeDrop->clearSelection();
                // No row is marked at first, which matches m_feeChoice being 0: Enter then keeps
                // the typed fee.
                m_feeDrop->setCurrentIndex(QModelIndex());
                m_feeDrop->show();
                m_feeDrop->raise();
            }
        }
    }
}

void WideLineTable::cellTyped(int row, LineTableModel::Column kind, const QString &text)
{
    const auto line = m_model->lineAt(row);
    if (!line)
        return; // the entry row's cells take typing that changes nothing
    // The text is stored before the line is redrawn, because both the cell and its stamp read it.
    // LineEntry::typed() then works on the line with the same text.
    wideController(*line, kind)->setText(text);
    LineEntry::typed(*line, wideCell(kind), text);
    // Choice 0 follows the typing, so going back up to it in the list means the fee as it is now.
    if (kind == LineTableModel::Fee && !m_feeChoices.isEmpty())
        m_feeChoices[0].value = line->fee;
    m_model->lineEdited(row);
    m_maker.state()._refreshParentTotals();
}

// Leads Enter through a line: count, fee, discount and then the search for the next item. Each
// step opens the next editor through editCell(); a return skips from the fee to the search.
void WideLineTable::cellEnter(int row, LineTableModel::Column kind)
{
    const auto line = m_model->lineAt(row);
    if (!line)
        return;
    switch (kind) {
    case LineTableModel::Count:
        editCell(row, LineTableModel::Fee);
        break;
    case LineTableModel::Fee:
        // The typed fee is already the line's; an untouched cell keeps the exact fee.
        if (m_feeChoice > 0 && m_feeChoice < m_feeChoices.size()) {
            // Runs for a listed price and not for choice 0. Setting feeText also brings the chosen
            // price into the editor that is still open.
            line->fee = m_feeChoices.at(m_feeChoice).value;
            line->is_edited = true;
            line->feeText->setText(Formater::formater(line->fee));
            m_model->lineEdited(row);
            m_maker.state()._refreshParentTotals();
        }
        m_feeDrop->hide();
        if (m_maker.state().isBack)
            focusSearch();
        else
            editCell(row, LineTableModel::Off);
        break;
    default:
        focusSearch();
        break;
    }
}

void WideLineTable::cellArrow(int row, bool up, const QString &text)
{
    const auto line = m_model->lineAt(row);
    if (!line)
        return;
    // Starts from the number in the editor and not from the stored count. When nothing changed,
    // the row and the totals are left alone.
    const bool changed =
        up ? LineEntry::countUp(*line, Test::tDouble(text)) : LineEntry::countDown(*line, Test::tDouble(text));
    if (!changed)
        return;
    m_model->lineEdited(row);
    m_maker.state()._refreshParentTotals();
}

void WideLineTable::runSearch()
{
    const QString text = m_search->text();
    // The field can have been emptied without the timer being stopped, and an empty text has no
    // suggestions.
    if (text.isEmpty())
        return;
    ++m_searchesRun;
    m_suggestions->setItems(m_maker.state().getSuggestions(text));
    // Set even when nothing was found, which tells a search without results from one that has not
    // run yet.
    m_searched = true;
    showDropDown(!m_suggestions->items().isEmpty());
}

void WideLineTable::showDropDown(bool show)
{
    if (!show) {
        m_drop->hide();
        return;
    }
    // The list lives in the window, so it can cover whatever is below the table. setParent() hides
    // a widget, hence the show() at the end.
    m_drop->setParent(window());
    // This is the field's lower right corner, and the list is aligned to the right: with the
    // corner at 900, a list 500 wide starts at 400. It shows up to 8 rows and scrolls beyond that.
    const QPoint at = m_search->mapTo(window(), QPoint(m_search->width(), m_search->height()));
    const int rows = std::min<int>(int(m_suggestions->items().size()), 8);
    m_drop->setGeometry(at.x() - kWideDropWidth, at.y(), kWideDropWidth, rows * LineSuggestionModel::rowHeight + 4);
    // The first suggestion is marked at once, so Enter takes it without an arrow key.
    m_drop->setCurrentIndex(m_suggestions->index(0));
    m_drop->show();
    m_drop->raise();
}

void WideLineTable::moveHighlight(int step)
{
    if (!m_drop->isVisible() || m_suggestions->items().isEmpty())
        return;
    const int n = int(m_suggestions->items().size());
    // The highlight stops at both ends instead of going round: one step up from row 0 stays at 0.
    const int row = std::clamp(highlighted() + step, 0, n - 1);
    m_drop->setCurrentIndex(m_suggestions->index(row));
    m_drop->scrollTo(m_suggestions->index(row), QAbstractItemView::PositionAtCenter);
}

void WideLineTable::searchEnter()
{
    // A search still waiting would open the suggestions after Enter has been dealt with.
    m_searchTimer->stop();
    const QString typed = m_search->text();
    ListMakerState &s = m_maker.state();
    // The text is tried as a barcode before anything else. The highlighted suggestion is
    // considered at the very end, when no item matched the code.
    const LineEntry::BarcodeMatch match = s.barcodeIndex().match(s.product_service_cost_array, typed);
    if (match.outcome == LineEntry::Outcome::Blank) {
        focusSearch();
        return;
    }
    if (match.outcome == LineEntry::Outcome::Found) {
        // Set before refresh(), which reads the flag and returns the focus to the search, ready
        // for the next scan.
        s.focusSearchOnBuild = true;
        const QString notice = LineEntry::checkSelectedItem(s, *match.found);
        m_search->setText(QString());
        refresh();
        showSnackBar(notice);
        LineEntry::barcodeFeedback(match.outcome, typed);
        return;
    }
    if (!match.choices.isEmpty()) {
        // Several items share the code: the user picks one.
        QList<BottomSheetStruct> rows;
        QPointer<WideLineTable> self(this);
        for (const AllStruct &a : match.choices) {
            BottomSheetStruct row;
            row.title = a.name;
            // The item is copied into the callback because the match is gone by the time the user
            // taps. The sheet is closed even when the table no longer exists.
            row.onClick = [self, a] {
                MyPopup::closeTopmost();
                if (!self)
                    return;
                ListMakerState &state = self->m_maker.state();
                state.focusSearchOnBuild = true;
                const QString notice = LineEntry::checkSelectedItem(state, a);
                self->refresh();
                self->showSnackBar(notice);
            };
            rows.append(row);
        }
        MyPopup::listAlert(rows, {.title = QStringLiteral("بارکد ") + typed, .title_icon = MyIcons::Kind::Barcode});
        return;
    }
    // The message box depends on the result of barcodeFeedback(), so a text without a match does
    // not always bring one up.
    if (LineEntry::barcodeFeedback(match.outcome, typed)) {
        MyPopup::MessageOptions o;
        o.desc = LineEntry::notFoundText(typed);
        o.yes = QStringLiteral("باشه");
        o.title_icon = MyIcons::Kind::Barcode;
        o.canselable = false;
        MyPopup::message(QStringLiteral("خطای بارکد"), o);
    }
    focusSearch();
    if (auto *e = qobject_cast<QLineEdit *>(m_search->editor()))
        e->selectAll();
    // With no matching barcode Enter takes the marked suggestion, if the list is visible. Without
    // one the text stays selected, so the next input replaces it.
    const int h = highlighted();
    if (h >= 0)
        chooseSuggestion(m_suggestions->items().at(h));
}

void WideLineTable::chooseSuggestion(const AllStruct &candidate)
{
    m_searchTimer->stop();
    showDropDown(false);
    const auto line = LineEntry::chooseCandidate(m_maker.state(), candidate);
    QPointer<WideLineTable> self(this);
    // The line can be removed before the timer fires, so it is held weakly. Its row is looked up
    // at that moment, as other lines may have changed places meanwhile.
    const std::weak_ptr<ListStruct> weak = line;
    QTimer::singleShot(countFocusDelayMs, this, [self, weak] {
        const auto l = weak.lock();
        if (self && l)
            self->editCell(self->m_model->rowOf(l), LineTableModel::Count);
    });
}

void WideLineTable::openSuggestionPopup(const AllStruct &a) { LineSuggestionModel::openPopup(m_maker.state(), a); }

void LineRowActions::openLinePopup(ListMakerState &s, const std::shared_ptr<ListStruct> &line)
{
    // The order of the tests matters: a return uses its own popup whatever the line holds.
    // Otherwise the first id that is set decides, and a line with no id goes to the last branch.
    if (s.isBack)
        s.loadProductInPopup_only_back_product(wideItemKey(*line), line->back_attach_id, line);
    else if (line->product_id >= 1)
        s.loadProductInPopup(wideItemKey(*line), line);
    else if (line->service_id >= 1)
        s.loadServiceInPopup(line->service_id, line);
    else if (line->invoice_cost_id >= 1)
        s.loadInvoiceCostInPopup(line->invoice_cost_id, line);
    else
        s.loadYehoiInPopup(line);
}

void WideLineTable::openLinePopup(const std::shared_ptr<ListStruct> &line)
{
    LineRowActions::openLinePopup(m_maker.state(), line);
}

void WideLineTable::showRowMenu(const std::shared_ptr<ListStruct> &line)
{
    QPointer<WideLineTable> self(this);
    const auto entry = [&](const QString &title, MyIcons::Kind icon, std::function<void()> work) {
        BottomSheetStruct row;
        row.title = title;
        row.icon = icon;
        // The menu is closed before the work runs. The other way round, closeTopmost() would close
        // the popup that the work has just opened. The work may use self freely, as it is tested
        // here.
        row.onClick = [self, work = std::move(work)] {
            MyPopup::closeTopmost();
            if (self)
                work();
        };
        return row;
    };
    QWidget *edit = MyBottomSheet::createRow(
        entry(QStringLiteral("ویرایش"), MyIcons::Kind::Edit, [self, line] { self->openLinePopup(line); }));
    QWidget *view = MyBottomSheet::createRow(
        entry(QStringLiteral("مشاهده کالا یا خدمت"), MyIcons::Kind::OpenInNew, [self, line] { self->viewItem(line); }));
    // A line that stands for no stored item has nothing to view, so the entry stays in the menu
    // but cannot be used.
    view->setEnabled(line->product_id > 0 || line->service_id > 0 || line->invoice_cost_id > 0);
    BottomSheetStruct removeRow =
        entry(QStringLiteral("حذف"), MyIcons::Kind::Delete, [self, line] { self->askRemove(line); });
    removeRow.barColor = MyColors::red();
    QWidget *remove = MyBottomSheet::createRow(removeRow);
    // The numbers tell the three menu rows apart without reading their titles.
    edit->setProperty("rowMenu", 1);
    view->setProperty("rowMenu", 2);
    remove->setProperty("rowMenu", 3);
    MyPopup::listAlert(QList<QWidget *>{edit, view, remove}, {.title = line->name});
}

void WideLineTable::viewItem(const std::shared_ptr<ListStruct> &line)
{
    // A variant is tested before its product, so a line with both ids opens the variant.
    if (line->sku_id >= 1)
        SKU::view(line->sku_id);
    else if (line->product_id >= 1)
        Product::view(line->product_id);
    else if (line->service_id >= 1)
        Service::view(line->service_id);
    else if (line->invoice_cost_id > 0)
        InvoiceCost::view(line->invoice_cost_id);
}

MyPopupDialog *WideLineTable::askRemove(const std::shared_ptr<ListStruct> &line)
{
    QPointer<WideLineTable> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف ردیف مطمئن هستید؟");
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("خیر");
    o.yes_work = [self, line] {
        if (!self)
            return;
        // Cleared first, so that the refresh() after the removal does not move the focus to the
        // search field.
        self->m_maker.state().focusSearchOnBuild = false;
        LineEntry::removeLine(self->m_maker, line);
        self->refresh();
    };
    o.no_work = [] {};
    return MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}

MyPopupDialog *LineRowActions::changeRowIdPopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line,
                                                std::function<void()> refresh)
{
    auto [body, v] = Boxes::namedColumn(QStringLiteral("changeRowIdPopup"), {12, 4, 12, 12});
    v->addWidget(new MyText(QStringLiteral("لطفا شماره ردیف را وارد کنید."), {.color = QColor(Qt::white)}));
    // The callbacks are made before the dialog exists. They share this holder, which is filled
    // when the panel is opened, and its QPointer turns null once the dialog is destroyed.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    MyEditText::Options fo;
    fo.labelText = QStringLiteral("شماره ردیف");
    fo.max_lenght = 11;
    fo.showCalculator = false;
    fo.textInputAction = MyEditText::EnterAction::Done;
    fo.onSubmitted = [dialog](const QString &) {
        if (*dialog)
            (*dialog)->dismiss();
    };
    auto *field = new MyEditText(fo);
    field->setObjectName(QStringLiteral("rowIdField"));
    field->setText(QString::number(line->invoice_row_id));
    v->addWidget(field);
    // Held weakly, so an open dialog does not keep the list's state alive; saving does nothing
    // once the state is gone.
    const std::weak_ptr<ListMakerState> state = maker.listMakerState;
    auto *save = new MyBtn(
        [state, dialog, field, line, refresh] {
            const auto s = state.lock();
            if (!s)
                return;
            ListMaker &m = s->widget();
            // Counted when the user saves and not when the dialog opens, as the number of lines
            // may have changed in between.
            const int shown = int(LineEntry::shownLines(m).size());
            const std::optional<int> n = LineEntry::readRowId(field->text(), shown);
            // A number that cannot be used brings a message with the valid range, and the dialog
            // stays open for another try.
            if (!n) {
                Common::showSnackBar(LineEntry::rowIdRangeMessage(shown), MyIcons::Kind::Warning);
                return;
            }
            // The user counts from 1 and the list from 0, so an entry of 3 moves the line to index
            // 2.
            LineEntry::moveLine(m, line, *n - 1);
            if (*dialog)
                (*dialog)->dismiss();
            if (refresh)
                refresh();
        },
        QStringLiteral("ذخیره"));
    save->setObjectName(QStringLiteral("rowIdSave"));
    v->addWidget(save);
    *dialog = MyPopup::panel(QStringLiteral("شماره ردیف"), body, 300, true, MyIcons::Kind::ListNumbered);
    return *dialog;
}

MyPopupDialog *WideLineTable::changeRowIdPopup(const std::shared_ptr<ListStruct> &line)
{
    QPointer<WideLineTable> self(this);
    return LineRowActions::changeRowIdPopup(m_maker, line, [self] {
        if (self)
            self->refresh();
    });
}

void WideLineTable::tapUnit(const std::shared_ptr<ListStruct> &line)
{
    // When the unit could not be switched, nothing is redrawn.
    if (!LineEntry::switchUnit(m_maker.state(), *line))
        return;
    afterChange(line);
}

void WideLineTable::countButton(const std::shared_ptr<ListStruct> &line, bool up)
{
    if (!(up ? LineEntry::countUp(*line) : LineEntry::countDown(*line)))
        return;
    afterChange(line);
}

void WideLineTable::afterChange(const std::shared_ptr<ListStruct> &line)
{
    // For changes to the values of one line; adding, removing or moving lines needs refresh()
    // instead.
    m_model->lineEdited(m_model->rowOf(line));
    m_maker.state()._refreshParentTotals();
}

void WideLineTable::showSnackBar(const QString &text)
{
    // A table that is not visible gives no notice.
    if (!isVisible())
        return;
    Common::showSnackBar(text, MyIcons::Kind::Check);
    // The bar is made once the events queued before now have run: its taps are watched then,
    // on the bar and on what it holds (its text takes the taps on it).
    QPointer<WideLineTable> self(this);
    QTimer::singleShot(0, this, [self] {
        QWidget *bar = Common::currentSnackBar();
        if (!self || !bar)
            return;
        bar->installEventFilter(self);
        for (QWidget *w : bar->findChildren<QWidget *>())
            w->installEventFilter(self);
    });
}

void WideLineTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QHeaderView *header = m_table->horizontalHeader();
    const int name = m_model->columnOf(LineTableModel::Name);
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (c != name)
            others += header->sectionSize(c);
    // The item column takes the rest of the width. With the starting widths the others add up to
    // 790, so 1200 with a frame of 1 leaves 408; at 900 just 108 would be left, so it stays at 220
    // and the table scrolls sideways.
    header->resizeSection(name, std::max(220, width() - 2 * m_table->frameWidth() - others));
    // The sideways scroll bar may have come or gone with the new width, and it counts in the
    // height.
    fitHeight();
    if (m_drop && m_drop->isVisible())
        showDropDown(true);
}

// One filter serves the search field, the cell editors, both lists, the notice and the table's
// viewport, told apart by the watched object. Returning true keeps the event from its receiver, so
// each branch decides whether the widget also acts on it.
bool WideLineTable::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys and the mouse are handled. A drop-down being destroyed still sends its last
    // events here (its viewport's Destroy, from inside the view's destructor), when the guarded
    // pointer to it is not yet cleared but no longer points to a list view: it is not read then.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    if (!m_drop || !m_feeDrop || !m_table)
        return QWidget::eventFilter(watched, event);
    // The search field's keys.
    if (m_search && watched == m_search->editor() && type == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            searchEnter();
            return true;
        }
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
            moveHighlight(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        return false;
    }
    // A cell editor's keys.
    if (auto *edit = qobject_cast<QLineEdit *>(watched);
        edit && m_table->isAncestorOf(edit) && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The open editor belongs to the current cell, so row and column are taken from there.
        const QModelIndex index = m_table->currentIndex();
        const LineTableModel::Column kind = m_model->columnKind(index.column());
        if (type == QEvent::KeyPress && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            cellEnter(index.row(), kind);
            return true;
        }
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const bool up = k->key() == Qt::Key_Up;
            if (kind == LineTableModel::Count) {
                // On release, and at every repeat while held.
                if ((type == QEvent::KeyRelease && !k->isAutoRepeat())
                    || (type == QEvent::KeyPress && k->isAutoRepeat()))
                    cellArrow(index.row(), up, edit->text());
                // Both the press and the release are taken in the count column, even when they do
                // not step, so the arrows never move to another cell.
                return true;
            }
            if (kind == LineTableModel::Fee && type == QEvent::KeyPress && m_feeDrop->isVisible()) {
                // Moves between 0, the typed fee, and the last choice. At 0 the list shows no
                // marked row; otherwise the row is the choice minus one.
                m_feeChoice = std::clamp(m_feeChoice + (up ? -1 : 1), 0, int(m_feeChoices.size()) - 1);
                m_feeDrop->setCurrentIndex(m_feeChoice > 0 ? m_feeDrop->model()->index(m_feeChoice - 1, 0)
                                                           : QModelIndex());
                return true;
            }
            return type == QEvent::KeyPress;
        }
        return false;
    }
    // A tap on the notice gives the search the focus.
    if (type == QEvent::MouseButtonRelease) {
        // Works for the bar and everything inside it. The event is passed on with false, so the
        // bar still handles the tap itself.
        QWidget *bar = Common::currentSnackBar();
        auto *w = qobject_cast<QWidget *>(watched);
        if (bar && w && (w == bar || bar->isAncestorOf(w))) {
            focusSearch();
            return false;
        }
    }
    // Suggestions and fee choices.
    if (watched == m_drop->viewport() && type == QEvent::MouseButtonRelease) {
        const LineSuggestionModel::Tap tap = m_suggestions->tapAt(m_drop, event);
        if (!tap.item)
            return true;
        if (tap.onMore)
            openSuggestionPopup(*tap.item);
        else
            chooseSuggestion(*tap.item);
        return true;
    }
    if (watched == m_feeDrop->viewport() && type == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_feeDrop->indexAt(m->position().toPoint());
        if (i.isValid()) {
            // List rows start at choice 1. The tap then does the same as Enter in the fee cell,
            // which stores the price and moves on.
            m_feeChoice = i.row() + 1;
            const QModelIndex cur = m_table->currentIndex();
            cellEnter(cur.row(), m_model->columnKind(cur.column()));
        }
        return true;
    }
    // Taps, double taps and drags on the table.
    if (watched == m_table->viewport()) {
        // Only mouse events are read as such: the viewport sees every other kind as well.
        if (type == QEvent::MouseMove)
            return m_drag->move(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return false;
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        // Below the last row the index is not valid and the line is null, so the branches that
        // need a line do nothing there.
        const QModelIndex index = m_table->indexAt(pos);
        const LineTableModel::Column kind = m_model->columnKind(index.column());
        const auto line = m_model->lineAt(index.row());
        // Every cell of the totals row is read only, its numbers too.
        const bool readOnly = !LineTableModel::editable(kind) || index.row() == m_model->totalsRow();
        if (type == QEvent::MouseButtonPress) {
            // A drag can start in the read-only cells up to the sum. Elsewhere -1 is passed, which
            // cancels a drag that was being prepared.
            m_drag->press(line && readOnly && kind <= LineTableModel::Sum ? index.row() : -1, pos);
            // A press on a read-only cell is kept from the view, so it does not become the current
            // cell. Editable cells get the press and open their editor.
            return readOnly && index.isValid();
        }
        if (type == QEvent::MouseButtonDblClick) {
            // Copies the text as it is shown. The name and the buttons are left out, since a tap
            // on them already does something else.
            if (readOnly && index.isValid() && kind != LineTableModel::Name && kind < LineTableModel::Plus)
                Common::copyToClipboard(index.data().toString());
            return readOnly && index.isValid();
        }
        // Release.
        if (m_drag->release(pos))
            return true;
        // Editable cells and the rows below the lines are left to the view.
        if (!line || !readOnly)
            return false;
        switch (kind) {
        case LineTableModel::RowId:
            changeRowIdPopup(line);
            break;
        case LineTableModel::Name:
            if (wideDotsRect(m_table->visualRect(index)).contains(pos))
                showRowMenu(line);
            else
                openLinePopup(line);
            break;
        case LineTableModel::Unit:
            tapUnit(line);
            break;
        case LineTableModel::Plus:
            countButton(line, true);
            break;
        case LineTableModel::Minus:
            countButton(line, false);
            break;
        case LineTableModel::Remove:
            askRemove(line);
            break;
        default:
            break;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- a row drag ------------------------------------------------------------------------------

LineRowDrag::LineRowDrag(QTableView *table, LineTableModel *model, std::function<void(int, int)> drop)
    : QObject(table), m_table(table), m_model(model), m_drop(std::move(drop)), m_timer(new QTimer(this))
{
    // A drag starts when a press lasts for delayMs. The order is press(), lift() from the timer,
    // move() and release(); cancel() returns to the start from any of these.
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &LineRowDrag::lift);
}

QLabel *LineRowDrag::label() const { return m_label; }

void LineRowDrag::press(int row, QPoint pos)
{
    // A new press ends whatever was left of the last one. A row outside the lines, such as -1,
    // therefore does nothing but cancel.
    cancel();
    if (row < 0 || row >= m_model->lineCount())
        return;
    m_pressRow = row;
    m_pressPos = pos;
    m_timer->start();
}

void LineRowDrag::lift()
{
    // The lines can change while the timer runs, so the row is tested again before it is lifted.
    const auto line = m_model->lineAt(m_pressRow);
    if (!line)
        return;
    m_source = m_pressRow;
    m_target = -1;
    QWidget *viewport = m_table->viewport();
    viewport->setCursor(Qt::ClosedHandCursor);
    // The label is made at the first drag and used again afterwards. Its colors and text are set
    // each time.
    if (!m_label) {
        m_label = new QLabel(viewport);
        m_label->setObjectName(QStringLiteral("lineDragLabel"));
        // The label lies close to the pointer. Without this it could receive the mouse events that
        // the viewport needs for the drag.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setLayoutDirection(Qt::RightToLeft);
    }
    m_label->setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:%2;border-radius:6px;padding:4px 10px;font-size:13px;}")
            .arg(MyColors::css(MyColors::color_primary()), MyColors::css(MyColors::textOn(MyColors::color_primary()))));
    m_label->setText(line->name);
    m_label->adjustSize();
    // Needs the label's size, so it comes after adjustSize().
    follow(m_pressPos);
    m_label->show();
    m_label->raise();
    viewport->update();
}

void LineRowDrag::follow(QPoint pos)
{
    if (!m_label)
        return;
    const QWidget *viewport = m_table->viewport();
    // Above the pointer, so the row under it stays in sight; below it at the top.
    const int x = std::clamp(pos.x() - m_label->width() / 2, 0, std::max(0, viewport->width() - m_label->width()));
    // With a label 30 high, a pointer at 100 puts it at 62. A pointer at 20 would give -18, so the
    // label goes below, to 36.
    const int above = pos.y() - m_label->height() - 8;
    const int y = above >= 0 ? above : pos.y() + 16;
    m_label->move(x, y);
}

int LineRowDrag::lineRowAt(QPoint pos) const
{
    const int row = m_table->rowAt(pos.y());
    // The entry and totals rows give -1, so a line cannot be dropped on them.
    return row >= 0 && row < m_model->lineCount() ? row : -1;
}

bool LineRowDrag::move(QPoint pos)
{
    // Before the row is lifted, moves are not taken and go on to the view.
    if (!dragging())
        return false;
    follow(pos);
    const int row = lineRowAt(pos);
    // The dragged row is no target for itself. The viewport is repainted when the target changes,
    // not at every move.
    const int target = row == m_source ? -1 : row;
    if (target != m_target) {
        m_target = target;
        m_table->viewport()->update();
    }
    return true;
}

bool LineRowDrag::release(QPoint pos)
{
    // Stopped first, so a short tap does not turn into a drag after the button is up. The false
    // below then lets the caller treat it as a tap.
    m_timer->stop();
    m_pressRow = -1;
    if (!dragging())
        return false;
    // Both rows are read before cancel() clears them, and the drag is over before m_drop changes
    // the lines.
    const int from = m_source;
    const int to = lineRowAt(pos);
    cancel();
    if (to >= 0 && to != from && m_drop)
        m_drop(from, to);
    // True even when the line was dropped in its old place, so the end of a drag is never taken
    // for a tap on the cell.
    return true;
}

void LineRowDrag::cancel()
{
    m_timer->stop();
    m_pressRow = -1;
    // When no row was lifted, there is no cursor, label or marking to undo.
    if (m_source < 0)
        return;
    m_source = m_target = -1;
    if (m_label)
        m_label->hide();
    m_table->viewport()->unsetCursor();
    m_table->viewport()->update();
}

void LineRowDrag::beforeCell(QPainter *p, int row) const
{
    // Fades the cells of the row being carried; the painter's state is restored by the calling
    // delegate.
    if (row == m_source)
        p->setOpacity(0.35);
}

void LineRowDrag::afterCell(QPainter *p, const QRect &rect, int row) const
{
    // The target is -1 when there is none, and it is never the lifted row. The tint goes over the
    // finished cell, so its text remains readable.
    if (row == m_target && m_target >= 0) {
        p->setOpacity(1);
        p->fillRect(rect, MyColors::withAlpha(MyColors::color_primary(), 0.22));
    }
}
