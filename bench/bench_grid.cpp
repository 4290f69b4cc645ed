// The bulk-grid kit on its demo host at 30,000 rows × 20 columns, 1280 × 900, right to left,
// against a bare QTableView over a QAbstractTableModel on a vector of texts with the default
// delegate, each step ending with the same forced repaint of the visible cells:
//   grid_fill           the grid made, shown and painted once (the host fills its rows);
//   grid_paint          a screenful painted after a page scroll;
//   grid_keystroke      one digit typed into an open number editor: the formatter, the store,
//                       the change, the row's marks, the repaint;
//   grid_paste_1000x10  a 1,000 × 10 clipboard block parsed and pasted as one undo step;
//   grid_undo_paste     that step undone.
#include "common/Measure.h"

#include "core/grid/GridCellStore.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "core/grid/GridValidationMarks.h"
#include "screens/GridKitHost.h"
#include "ui/grid/GridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Drives the grid kit and a plain QTableView through the same steps and times each pair with
// measure::compare. The fill figure makes and destroys its own grids; after it, one long-lived
// pair of grids serves painting, typing, pasting and undoing in that order. Scroll position,
// current cell and undo history therefore carry over from one figure to the next, and the steps
// between figures set up what the next one needs. A last figure times the cell store alone, with
// no bare side.
constexpr int kRows = 30000;
constexpr int kCols = 20;

class BareModel : public QAbstractTableModel
{
public:
    // The cells lie row after row in one vector of 600,000 texts; cell (2, 2) is at 2 * 20 + 2 =
    // 42.
    BareModel() : cells(size_t(kRows) * kCols) { }
    // A valid parent has no rows: the model is a flat table, not a tree.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : kCols; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return cells[size_t(i.row()) * kCols + size_t(i.column())];
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        cells[size_t(i.row()) * kCols + size_t(i.column())] = v.toString();
        // The view learns of a changed cell only through this signal.
        emit dataChanged(i, i);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    // Writes a block with its first cell at (row, col) and drops what falls past the last row or
    // column. Lines may differ in length, so the far corner is tracked as cells are written, and
    // one signal covers the whole rectangle: a 1,000 × 10 block at (1, 0) reports (1, 0) to (1000,
    // 9).
    void setBlock(int row, int col, const QList<QStringList> &rows)
    {
        int lastRow = row, lastCol = col;
        for (int r = 0; r < rows.size() && row + r < kRows; ++r)
            for (int c = 0; c < rows[r].size() && col + c < kCols; ++c) {
                cells[size_t(row + r) * kCols + size_t(col + c)] = rows[r][c];
                lastRow = qMax(lastRow, row + r);
                lastCol = qMax(lastCol, col + c);
            }
        emit dataChanged(index(row, col), index(lastRow, lastCol));
    }
    // Open to the benchmark, which also writes here directly; such a write has to be followed by
    // dataChanged.
    std::vector<QString> cells;
};

struct Bare
{
    std::unique_ptr<QTableView> view;
    BareModel *model = nullptr;
    Bare()
    {
        view = std::make_unique<QTableView>();
        view->setLayoutDirection(Qt::RightToLeft);
        model = new BareModel;
        // A view does not own the model set on it, so the parent link is what deletes the model
        // along with the view.
        model->setParent(view.get());
        view->setModel(model);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(48);
        view->horizontalHeader()->setDefaultSectionSize(120);
        view->resize(1280, 900);
    }
    // repaint() paints before it returns, whereas update() would leave the painting to the event
    // loop, outside the timed step.
    void repaint() { view->viewport()->repaint(); }
};

void repaintHost(GridKitHost &h)
{
    // The host shows its grid as two views, body and names, each with a viewport to be painted.
    h.view()->body()->viewport()->repaint();
    h.view()->names()->viewport()->repaint();
}

// Numbers run on across the lines, r * 10 + c + 1, from 1 to 10,000 in the last cell.
QList<QStringList> block()
{
    QList<QStringList> rows;
    for (int r = 0; r < 1000; ++r) {
        QStringList line;
        for (int c = 0; c < 10; ++c)
            line.append(QString::number(r * 10 + c + 1));
        rows.append(line);
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    int repeats = 7;
    // --only <name> runs one figure (the fill is always made), for profiling; --repeats <n>
    // takes n samples a side (under callgrind a few are enough).
    QString only;
    int keystrokes = 3000;
    // Stops one short of the end because each option needs a value after it; an option given last
    // is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]);
        // Text that is not a number gives 0, which is raised to 1. The keystroke count changes
        // too, but it counts only together with --only.
        if (qstrcmp(argv[i], "--repeats") == 0)
            repeats = keystrokes = qMax(1, atoi(argv[i + 1]));
    }
    // A figure left out by --only skips its preparation as well, so nothing that a later step
    // needs may rest on it.
    const auto figure = [&](const char *name, int n, const std::function<void()> &prepare,
                            const std::function<void()> &ours, const std::function<void()> &bare) {
        if (only.isEmpty() || only == QLatin1String(name))
            measure::compare(name, n, prepare, ours, bare);
    };

    {
        std::unique_ptr<GridKitHost> host;
        std::unique_ptr<Bare> bare;
        figure(
            "grid_fill", repeats,
            [&] {
                // The old grids are destroyed here so that the assignments below do not include
                // tearing down a previous one.
                host.reset();
                bare.reset();
            },
            [&] {
                host = std::make_unique<GridKitHost>(GridKitHost::Options{.rows = kRows, .columns = kCols});
                host->resize(1280, 900);
                host->show();
                repaintHost(*host);
            },
            [&] {
                bare = std::make_unique<Bare>();
                bare->view->show();
                bare->repaint();
            });
    }

    // This pair is made whatever --only says, since the figures below share it.
    GridKitHost host(GridKitHost::Options{.rows = kRows, .columns = kCols});
    host.resize(1280, 900);
    host.show();
    Bare bare;
    bare.view->show();
    // Lets the events pending after show() run now and not inside the first sample.
    QApplication::processEvents();

    figure(
        "grid_paint", repeats * 3, [] {},
        [&] {
            QScrollBar *v = host.view()->body()->verticalScrollBar();
            // Moves on one page per sample and wraps near the end: with a maximum of 1,000 and a
            // page of 300, position 900 goes to 200. The maximum must be above 0 for the remainder
            // to exist.
            v->setValue((v->value() + v->pageStep()) % v->maximum());
            repaintHost(host);
        },
        [&] {
            QScrollBar *v = bare.view->verticalScrollBar();
            v->setValue((v->value() + v->pageStep()) % v->maximum());
            bare.repaint();
        });

    // An open editor on a price cell of a row in view, on both sides.
    host.view()->body()->verticalScrollBar()->setValue(0);
    // The paint figure leaves the views scrolled away; row 2 has to be in sight for its editor to
    // be painted.
    bare.view->verticalScrollBar()->setValue(0);
    host.view()->setCurrentCell(2, 2);
    host.view()->startEdit(2, 2);
    // Gives null when no editor is open on the cell or it is not a QLineEdit, which the check
    // below turns into exit code 1.
    auto *ours = qobject_cast<QLineEdit *>(host.view()->body()->indexWidget(host.view()->currentIndex()));
    bare.view->setCurrentIndex(bare.model->index(2, 2));
    bare.view->edit(bare.model->index(2, 2));
    auto *theirs = qobject_cast<QLineEdit *>(bare.view->indexWidget(bare.model->index(2, 2)));
    if (!ours || !theirs) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    // Sends one "5" straight to the editor; sendEvent returns once the key has been handled. Text
    // over 12 characters, separators included, is cleared first, so the length stays bounded over
    // thousands of keys.
    const auto typeDigit = [](QLineEdit *e) {
        if (e->text().size() > 12)
            e->clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(e, &press);
    };
    figure(
        "grid_keystroke", only.isEmpty() ? repeats * 3 : keystrokes, [] {},
        [&] {
            typeDigit(ours);
            // The store takes the typed digits as the model's entry; the marks re-check later.
            QString t = ours->text();
            // The grouping commas are taken out of a copy, so "5,555" is stored as "5555" while
            // the editor keeps its text.
            host.model()->setEntry(2, 2, t.remove(QLatin1Char(',')));
            host.view()->body()->viewport()->repaint();
        },
        [&] {
            typeDigit(theirs);
            // The default delegate commits when editing ends, so the text is stored by hand after
            // each key to match our side.
            bare.model->setData(bare.model->index(2, 2), theirs->text(), Qt::EditRole);
            bare.repaint();
        });
    // Leaves the edited cell. The two editor pointers may be dead from here on and must not be
    // used.
    host.view()->setCurrentCell(2, 1);
    host.view()->body()->setFocus();
    bare.view->setCurrentIndex(bare.model->index(2, 1));

    // The clipboard text is built once, outside the samples; both sides parse it inside theirs.
    const QString clip = BATsv::build(block());
    std::vector<QString> saved;
    figure(
        "grid_paste_1000x10", repeats,
        [&] {
            // Empties the whole undo history, so the block is pasted over unpasted cells and steps
            // do not pile up.
            while (host.history()->canUndo())
                host.history()->undoOnce();
            saved.assign(bare.model->cells.begin(), bare.model->cells.end());
        },
        [&] {
            // The limits are the room left from cell (1, 0): 29,999 rows and 20 columns.
            GridTsv::Table t = GridTsv::parse(clip, kRows - 1, kCols);
            host.history()->history(QStringLiteral("چسباندن"), [&] { host.model()->pasteBlock(1, 0, t.rows); });
            repaintHost(host);
        },
        [&] {
            const QList<QStringList> rows = BATsv::parse(clip);
            bare.model->setBlock(1, 0, rows);
            bare.repaint();
        });

    figure(
        "grid_undo_paste", repeats,
        [&] {
            // There must be a step to undo. The paste figure leaves one for the first sample;
            // after that, or when it was skipped, the block is pasted again here.
            if (!host.history()->canUndo()) {
                GridTsv::Table t = GridTsv::parse(clip, kRows - 1, kCols);
                host.history()->history(QStringLiteral("چسباندن"), [&] { host.model()->pasteBlock(1, 0, t.rows); });
            }
            bare.model->setBlock(1, 0, BATsv::parse(clip));
        },
        [&] {
            // One call takes back the whole block, because the paste was wrapped in a single
            // history() step.
            host.history()->undoOnce();
            repaintHost(host);
        },
        [&] {
            // The cells as they were before the paste, written back, as an undo does.
            for (int r = 1; r <= 1000; ++r)
                for (int c = 0; c < 10; ++c)
                    bare.model->cells[size_t(r) * kCols + size_t(c)] = saved[size_t(r) * kCols + size_t(c)];
            // The loop wrote past the model, so the change is announced by hand for rows 1 to 1000
            // and columns 0 to 9.
            emit bare.model->dataChanged(bare.model->index(1, 0), bare.model->index(1000, 9));
            bare.repaint();
        });
    // The cell store alone: 50,000 typed entries written into 2,500 rows × 20 columns.
    if (only.isEmpty() || only == QLatin1String("store_writes_50000")) {
        // Always nine samples, whatever --repeats says.
        std::vector<double> samples;
        const QString value = QStringLiteral("125,000");
        for (int k = 0; k < 9; ++k) {
            // Each sample starts with a new store, and its rows and columns are interned before
            // the clock starts, so only the 2,500 × 20 setTyped calls are timed.
            GridCellStore store;
            for (int r = 0; r < 2500; ++r)
                store.internRow(QStringLiteral("sku") + QString::number(r));
            for (int c = 0; c < 20; ++c)
                store.internColumn(QStringLiteral("col") + QString::number(c));
            samples.push_back(measure::timeMs([&] {
                for (int r = 0; r < 2500; ++r)
                    for (int c = 0; c < 20; ++c)
                        store.setTyped(r, c, value);
            }));
        }
        std::printf("store_writes_50000 %.3f ms\n", measure::median(samples));
    }
    return 0;
}
