// The wide line table on its host at 1280 × 900 with 500 lines of a 2,000-product account,
// each step to the painted frame:
//   (a) a line added by choosing a suggestion,
//   (b) one digit typed into a count cell,
//   (c) sortByPrice after the confirmation,
// then the same at 700 × 900 in the narrow layout (a line added by finalizeAddToList, a count
// changed as the count popup saves it, the sort),
// against a bare QTableView over a plain QAbstractTableModel of the same 500 × 9 texts and a
// totals row, each with the same forced repaint: an add reads the chosen product's row from
// the account with plain SQLite and inserts its row (insertRows); a count sets the row's count
// and sum (setData with dataChanged of the row and the totals); a sort with layoutChanged.
// Every change renews the totals from all rows. "To the painted frame" is, on both sides, the
// change, one turn of the event loop (where a view lays out and paints rows inserted or
// reordered) and the forced repaint; the row a count is typed into is on screen on both sides.
#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Formater.h"
#include "db/LOAD_DB.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/NarrowLineTable.h"
#include "lineitems/screens/WideLineTable.h"
#include "screens/LineItemsHost.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QAbstractTableModel>
#include <QEventLoop>
#include <QHash>
#include <QStyledItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLines = 500;
constexpr int kColumns = 9;

// The baseline: plain texts, a totals row at the end. Each row keeps its count, fee and
// discount beside its texts; every change renews the row's sum and the three totals from all
// rows, as the line table's totals follow every change.
struct BareRow
{
    QStringList texts;
    double count = 0, fee = 0, off = 0;
};

class BareLines : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(rows.size()) + 1; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (i.row() == int(rows.size()))
            return i.column() == 0   ? QStringLiteral("*")
                   : i.column() == 1 ? QStringLiteral("مجموع")
                                     : totals.value(i.column());
        return rows.at(i.row()).texts.at(i.column());
    }
    // A count typed: the row's count and sum, then the totals.
    bool setData(const QModelIndex &i, const QVariant &v, int) override
    {
        BareRow &r = rows[i.row()];
        r.texts[2] = v.toString();
        r.count = v.toString().toDouble();
        r.texts[6] = Formater::formater((r.fee - r.off) * r.count);
        renewTotals();
        emit dataChanged(index(i.row(), 0), index(i.row(), kColumns - 1));
        emit dataChanged(index(int(rows.size()), 0), index(int(rows.size()), kColumns - 1));
        return true;
    }
    void add(BareRow row)
    {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.append(std::move(row));
        endInsertRows();
        renewTotals();
        emit dataChanged(index(int(rows.size()), 0), index(int(rows.size()), kColumns - 1));
    }
    void sortByFee()
    {
        emit layoutAboutToBeChanged();
        std::stable_sort(rows.begin(), rows.end(), [](const BareRow &a, const BareRow &b) { return a.fee > b.fee; });
        emit layoutChanged();
    }
    void renewTotals()
    {
        double count = 0, off = 0, sum = 0;
        for (const BareRow &r : std::as_const(rows)) {
            count += r.count;
            off += r.off * r.count;
            sum += (r.fee - r.off) * r.count;
        }
        totals = {{2, Formater::formater(count)}, {5, Formater::formater(off)}, {6, Formater::formater(sum)}};
    }
    QList<BareRow> rows;
    QHash<int, QString> totals;
};

BareRow bareRow(const ListStruct &l)
{
    return {{QString::number(l.invoice_row_id), l.name, Formater::formater(l.count), l.unit, Formater::formater(l.fee),
             Formater::formater(l.off), Formater::formater((l.fee - l.off) * l.count), l.invoice_info, QString()},
            l.count,
            l.fee,
            l.off};
}

QString bareText(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t) : QString();
}

// A suggestion chosen, plainly: the product's row read by its id (name, unit, remark, sale
// price, tax), its texts made with count 1 and the next row number, the row inserted.
BareRow bareChosen(bench::BareDb &db, qint64 productId, int rowNumber)
{
    sqlite3_stmt *s =
        db.st("SELECT name, unit, invoice_info, sell_price, tax FROM product WHERE product_id = ?1 LIMIT 1");
    sqlite3_bind_int64(s, 1, productId);
    if (sqlite3_step(s) != SQLITE_ROW)
        throw std::runtime_error("no product row");
    BareRow r;
    r.count = 1;
    r.fee = sqlite3_column_double(s, 3);
    const double tax = sqlite3_column_double(s, 4);
    r.texts = {QString::number(rowNumber),
               bareText(s, 0),
               QStringLiteral("1"),
               bareText(s, 1),
               Formater::formater(r.fee),
               Formater::formater(0),
               Formater::formater(r.fee + r.fee * tax / 100),
               bareText(s, 2),
               QString()};
    sqlite3_reset(s);
    return r;
}

// To the painted frame: what the change left for the event loop (a view lays its rows out
// again on its next turn after rows are inserted or reordered, and paints them then), then the
// forced repaint of the window.
void paintedFrame(QWidget &window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

// The event loop run for a while: what a change started for later (the count cell's focus
// after an add) happens here, outside the timed steps of either side.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void typeDigit(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    try {
        bench::openAccount(QStringLiteral("line_table"));
        fixture::Options o;
        o.products = 2000;
        o.persons = 10;
        o.invoices = 0;
        fixture::write(o);

        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);
        StackedPageNavigator nav(stack);
        Common::setHost(&window, &nav);
        nav.push(new QWidget);
        window.show();
        auto *page = new LineItemsHost({.mode = 2});
        Common::openActivity(page);
        QCoreApplication::processEvents();
        ListMaker &maker = page->maker();
        ListMakerState &state = maker.state();
        WideLineTable *table = page->view()->wideTable();
        if (!table)
            throw std::runtime_error("no wide table");
        QList<AllStruct> products;
        for (const AllStruct &a : std::as_const(state.product_service_cost_array))
            if (a.type == QLatin1String("product"))
                products.append(a);
        for (int i = 0; i < kLines; ++i)
            LineEntry::chooseCandidate(state, products.at(i % products.size()));
        QCoreApplication::processEvents();

        QWidget bareWindow;
        bareWindow.resize(1280, 900);
        auto *bareLayout = new QVBoxLayout(&bareWindow);
        auto *bareView = new QTableView;
        auto *bare = new BareLines;
        // The rows are in the model before the view is given it.
        for (const auto &l : std::as_const(maker.lines))
            bare->rows.append(bareRow(*l));
        bare->renewTotals();
        bareView->setModel(bare);
        bareView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        bareLayout->addWidget(bareView);
        bench::BareDb bareDb(LOAD_DB::dbFilePath(QStringLiteral("line_table")), true);
        bareWindow.show();
        QCoreApplication::processEvents();
        // The bare table as large as ours on its page, so both paint the same visible cells
        // (the page's own bars and fields around our table are painted on our side only).
        const auto sameSize = [&](QTableView *oursView) {
            bareView->setFixedSize(oursView->size());
            QCoreApplication::processEvents();
        };
        sameSize(table->tableView());

        int next = kLines;
        int bareNext = kLines;
        measure::compare(
            "line_table_add", 15, [] { settle(WideLineTable::countFocusDelayMs + 10); },
            [&] {
                table->chooseSuggestion(products.at(next++ % products.size()));
                paintedFrame(window);
            },
            [&] {
                bare->add(bareChosen(bareDb, products.at(bareNext++ % products.size()).id, int(bare->rows.size()) + 1));
                paintedFrame(bareWindow);
            });

        const int row = 250;
        QLineEdit *edit = nullptr;
        measure::compare(
            "line_table_count", 25,
            [&] {
                QCoreApplication::processEvents();
                if (!edit) {
                    table->editCell(row, LineTableModel::Count);
                    // The cell's editor itself: the focus may be in the other window.
                    edit = qobject_cast<QLineEdit *>(table->tableView()->indexWidget(
                        table->model()->index(row, table->model()->columnOf(LineTableModel::Count))));
                    if (!edit)
                        throw std::runtime_error("no count editor");
                    // The bare row typed into is on screen, as ours is.
                    bareView->scrollTo(bare->index(row, 2));
                    QCoreApplication::processEvents();
                }
            },
            [&] {
                typeDigit(edit);
                paintedFrame(window);
            },
            [&] {
                bare->setData(bare->index(row, 2), QStringLiteral("5"), Qt::EditRole);
                paintedFrame(bareWindow);
            });

        QRandomGenerator rng(7);
        // The sort after "بله", from shuffled lines.
        const auto sortFigure = [&](const char *name) {
            measure::compare(
                name, 9,
                [&] {
                    std::shuffle(maker.lines.begin(), maker.lines.end(), rng);
                    maker.refresh();
                    emit bare->layoutAboutToBeChanged();
                    std::shuffle(bare->rows.begin(), bare->rows.end(), rng);
                    emit bare->layoutChanged();
                    QCoreApplication::processEvents();
                },
                [&] {
                    maker.sortLines(ListMaker::SortBy::Price);
                    paintedFrame(window);
                },
                [&] {
                    bare->sortByFee();
                    paintedFrame(bareWindow);
                });
        };
        sortFigure("line_table_sort");
        std::printf("line_table_lines %lld count\n", qint64(table->model()->lineCount()));

        // The narrow layout at 700 × 900 over the same lines.
        window.resize(700, 900);
        bareWindow.resize(700, 900);
        QCoreApplication::processEvents();
        NarrowLineTable *narrow = page->view()->narrowTable();
        if (!narrow)
            throw std::runtime_error("no narrow table");
        sameSize(narrow->tableView());
        measure::compare(
            "narrow_table_add", 15,
            [&] {
                QCoreApplication::processEvents();
                LineEntry::chooseMobile(state, products.at(next++ % products.size()));
            },
            [&] {
                LineEntry::finalizeAddToList(state);
                paintedFrame(window);
            },
            [&] {
                bare->add(bareChosen(bareDb, products.at(bareNext++ % products.size()).id, int(bare->rows.size()) + 1));
                paintedFrame(bareWindow);
            });
        double count = 1;
        // The count popup opens from a tap on the row: the row is on screen, on both sides.
        narrow->tableView()->scrollTo(narrow->model()->index(row, 0));
        bareView->scrollTo(bare->index(row, 2));
        measure::compare(
            "narrow_table_count", 25, [] { QCoreApplication::processEvents(); },
            [&] {
                // What the count popup's save does.
                const auto l = narrow->model()->lineAt(row);
                l->count = ++count;
                state.checkRowIds();
                ListMaker::loadControllers(*l);
                maker.refresh();
                paintedFrame(window);
            },
            [&] {
                bare->setData(bare->index(row, 2), QString::number(count), Qt::EditRole);
                paintedFrame(bareWindow);
            });
        sortFigure("narrow_table_sort");
        Common::setHost(nullptr, nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
