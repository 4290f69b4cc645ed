/*
 * Shows one grid model as two right-to-left tables, a frozen name column and the cells, with slim
 * scroll bars and a bulk strip under them. The tables' hidden scroll bars hold the real offsets;
 * slots with a guard flag copy a vertical move from one table to the other, and a sideways move
 * also decides whether the name column collapses. Keys and mouse events reach the cells through an
 * event filter, which opens editors, drags a block and scrolls at the edges. The block lives in
 * m_sel and is copied to the table's selection, which copy, paste and delete read back. Changes
 * made here go through the history, when there is one, in its Diff or its snapshot way.
 */
#include "ui/grid/GridView.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/BPText.h"
#include "core/grid/GridTsv.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridCellDelegate.h"
#include "ui/grid/GridColumnMenu.h"
#include "ui/grid/GridScrollBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// The frozen column's rows: the name of each visible row, or a header row's text.
class GridNameModel : public QAbstractTableModel
{
public:
    GridNameModel(GridModel *model, QObject *parent) : QAbstractTableModel(parent), m_model(model)
    {
        // The rows here are the other model's rows, so its reset is passed on as one of this
        // model; the name table then drops its old row count and indexes.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_model->rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // A grid without columns has no valid cell even where it has rows, so the header text is
        // read only after the check below.
        const QModelIndex cell = m_model->index(index.row(), 0);
        if (role == Qt::DisplayRole) {
            if (m_model->isHeaderRow(index.row()))
                return cell.isValid() ? cell.data(GridModel::HeaderTextRole) : QVariant();
            return m_model->headerData(index.row(), Qt::Vertical);
        }
        if (role == GridModel::HeaderRowRole)
            return m_model->isHeaderRow(index.row());
        // One text serves as the mark and as the tooltip. rowError is asked with the number
        // gridRow gives, not with the visible row, and header rows have no error.
        if ((role == GridModel::ErrorRole || role == Qt::ToolTipRole) && m_model->config().rowError
            && !m_model->isHeaderRow(index.row()))
            return m_model->config().rowError(m_model->gridRow(index.row()));
        return {};
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return title;
        return {};
    }
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }
    // Set directly by the view; nothing is emitted on a change, so whoever sets it has to announce
    // it for the header to repaint.
    QString title;

private:
    GridModel *m_model;
};

class GridNameDelegate : public QStyledItemDelegate
{
public:
    GridNameDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) { }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect;
        const bool header = index.data(GridModel::HeaderRowRole).toBool();
        p->fillRect(r, header ? MyColors::bg_light() : MyColors::bg_white());
        // The tint is translucent and goes over the base fill, but before the bottom line and the
        // text, which keep their own colours.
        if (index.row() == m_view->dropRow())
            p->fillRect(r, MyColors::withAlpha(MyColors::color_primary(), 0.12));
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::bg_gray());
        QFont f = option.font;
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(header ? MyColors::text_gray() : MyColors::text_black());
        QRect area = r.adjusted(10, 0, -10, 0);
        if (!header && !index.data(GridModel::ErrorRole).toString().isEmpty()) {
            // The sign at the name's end (on the left, right to left).
            const int size = 18;
            // In a cell 40 high that starts at x = 0, the sign stands at x 10 to 27 and 11 below
            // the top. QRect::right() is the last pixel inside, 27, so the text area then starts
            // at 33 and a long name is elided before it reaches the sign.
            const QRect sign(area.left(), r.top() + (r.height() - size) / 2, size, size);
            MyIcons::icon(MyIcons::Kind::Warning, MyColors::red(), size).paint(p, sign);
            area.setLeft(sign.right() + 6);
        }
        p->drawText(area, Qt::AlignLeading | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, area.width()));
        p->restore();
    }

private:
    GridView *m_view;
};

// Both tables go through here with the same heights, since their rows must line up. Scrolling per
// pixel makes a scroll bar's value a pixel offset, which the row and cell arithmetic of the view
// counts on; fixed sections keep each row at the default size. It may run again at any time, as it
// does after a change of theme.
void styleTable(QTableView *t, int rowHeight, int headerHeight)
{
    t->setLayoutDirection(Qt::RightToLeft);
    t->setShowGrid(false);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->horizontalHeader()->setFixedHeight(headerHeight);
    t->horizontalHeader()->setHighlightSections(false);
    t->setFrameShape(QFrame::NoFrame);
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, MyColors::bg_white());
    pal.setColor(QPalette::Window, MyColors::bg_light());
    pal.setColor(QPalette::Button, MyColors::bg_light());
    pal.setColor(QPalette::Text, MyColors::text_black());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    pal.setColor(QPalette::ButtonText, MyColors::text_black());
    t->setPalette(pal);
    t->horizontalHeader()->setPalette(pal);
}

} // namespace

GridView::GridView(GridModel *model, GridHistory *history, QWidget *parent)
    : QWidget(parent), m_model(model), m_history(history)
{
    setObjectName(QStringLiteral("gridView"));
    setLayoutDirection(Qt::RightToLeft);
    const GridConfig &cfg = model->config();
    // Right to left: the name column in the first grid column (on the right), the cells beside
    // it, the vertical bar at the left edge under the header; the horizontal bar under both,
    // then the bulk strip.
    auto *h = new QGridLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto *names = new GridNameModel(model, this);
    m_nameModel = names;
    m_names = new QTableView;
    m_names->setObjectName(QStringLiteral("gridNames"));
    m_names->setModel(names);
    m_names->setItemDelegate(new GridNameDelegate(this));
    styleTable(m_names, cfg.rowHeight, cfg.headerHeight);
    m_names->horizontalHeader()->setStretchLastSection(true);
    m_names->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_names->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_names->setSelectionMode(QAbstractItemView::NoSelection);
    // Without focus of its own, the name column leaves the keyboard with the cells, where the
    // shortcuts are bound.
    m_names->setFocusPolicy(Qt::NoFocus);
    m_names->horizontalHeader()->setSectionsClickable(true);
    connect(m_names->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { setCollapseByUser(!m_collapsed); });

    m_body = new QTableView;
    m_body->setObjectName(QStringLiteral("gridBody"));
    m_body->setModel(model);
    m_delegate = new GridCellDelegate(this, model);
    m_body->setItemDelegate(m_delegate);
    styleTable(m_body, cfg.rowHeight, cfg.headerHeight);
    m_body->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_body->setSelectionMode(QAbstractItemView::SingleSelection);
    m_body->setTabKeyNavigation(true);
    // A picker and a tick box do not edit text in the cell, so a double click on them is handled
    // here: the first goes through startEdit, which asks for the chooser, the second is made
    // current and flipped, because toggleCurrent works on the current cell.
    connect(m_body, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (m_model->column(i.column()).kind == GridKind::Picker)
            startEdit(i.row(), i.column());
        else if (m_model->column(i.column()).kind == GridKind::Boolean) {
            m_body->setCurrentIndex(i);
            toggleCurrent();
        }
    });
    m_body->installEventFilter(this);
    m_body->viewport()->installEventFilter(this);
    m_names->viewport()->installEventFilter(this);

    // The tables' own bars are hidden but still keep range, page step and value; the slim bars
    // read these and send drags to setV and setH.
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vBar = new GridScrollBar(Qt::Vertical, this);
    m_vBar->setController(m_body->verticalScrollBar());
    m_vBar->setJump([this](double v) { setV(v); });
    m_hBar = new GridScrollBar(Qt::Horizontal, this);
    m_hBar->setController(m_body->horizontalScrollBar());
    m_hBar->setJump([this](double v) { setH(v); });
    auto *vBox = new QWidget(this);
    auto *vLayout = new QVBoxLayout(vBox);
    // The top margin is the header's height, so the vertical bar starts level with the first row
    // and its track is as long as the rows' area.
    vLayout->setContentsMargins(0, cfg.headerHeight, 0, 0);
    vLayout->addWidget(m_vBar);
    m_bulk = new GridBulkStrip(this);

    h->addWidget(m_names, 0, 0);
    h->addWidget(m_body, 0, 1);
    h->addWidget(vBox, 0, 2);
    h->addWidget(m_hBar, 1, 0, 1, 2);
    h->addWidget(m_bulk, 2, 0, 1, 3);
    h->setColumnStretch(1, 1);
    h->setRowStretch(0, 1);

    m_nameAnim = new QVariantAnimation(this);
    m_nameAnim->setDuration(240);
    m_nameAnim->setEasingCurve(QEasingCurve::OutCubic);
    // The strip's head takes the same width at each step, so that its fields stay under their
    // columns while the name column moves.
    connect(m_nameAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_names->setFixedWidth(v.toInt());
        m_bulk->setHeadWidth(v.toInt());
    });

    // Each table follows the other: the cells are scrolled by the bar, the wheel and the keys,
    // while the name table can move by itself when it brings one of its rows into view.
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::syncV);
    connect(m_names->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::syncVName);
    // Only a sideways movement of the cells collapses or opens the name column; a change of
    // their extent (a new width) keeps the strip in step and nothing more.
    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::syncH);
    connect(m_body->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &GridView::followH);
    connect(m_bulk->controller(), &QScrollBar::rangeChanged, this, &GridView::followH);
    // A right-to-left table whose width changes can keep a header offset that no longer
    // matches its scroll value (the first column then stands cut off at the right); moving the
    // value there and back puts them together again.
    connect(m_body->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // Put off to the next turn of the event loop, when the layout that changed the range has
        // finished.
        QTimer::singleShot(0, this, [this] {
            QScrollBar *b = m_body->horizontalScrollBar();
            if (b->maximum() <= 0)
                return;
            const int v = b->value();
            // From 0 the value goes to 1 and back to 0, from a maximum of 500 to 499 and back. The
            // flag tells syncH that this is no movement of the user, so the name column neither
            // collapses nor opens by it; the rollback clears it on leaving.
            const QScopedValueRollback<bool> nudge(m_nudgingH, true);
            b->setValue(v < b->maximum() ? v + 1 : v - 1);
            b->setValue(v);
        });
    });
    // Connected after setModel, so on a reset the header has already taken up the new columns when
    // their widths are set.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyColumnWidths(); });
    // Closes the typing step that editorOpened began in Diff mode. The history is told first, then
    // the record of the open cell is cleared.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_history && m_history->mode() == GridHistory::Mode::Diff)
            m_history->commitTyping();
        m_editing = QPersistentModelIndex();
        m_editingKey.clear();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        // In snapshot mode opening an editor only arms an undo. The first change that covers the
        // open cell makes it a real one, so an editor opened and closed without a change leaves no
        // undo step.
        if (m_history && m_history->mode() == GridHistory::Mode::Snapshot && m_editing.isValid()
            && m_editing.row() >= tl.row() && m_editing.row() <= br.row() && m_editing.column() >= tl.column()
            && m_editing.column() <= br.column())
            m_history->commitArmedUndo(m_editingKey);
        // Only the changed rows' names (their marks may follow their cells), not the column.
        const QRect first = m_names->visualRect(m_nameModel->index(tl.row(), 0));
        const QRect last = m_names->visualRect(m_nameModel->index(br.row(), 0));
        // For changed rows 3 to 5 of 40 pixels in an unscrolled table this is the band from 120 to
        // 239. Rows out of sight leave nothing after the cut with the viewport and cost no
        // repaint; if a row has no rectangle, the whole viewport is taken.
        const QRect rows = (first.isValid() && last.isValid() ? first.united(last) : m_names->viewport()->rect())
                           & m_names->viewport()->rect();
        if (!rows.isEmpty())
            m_names->viewport()->update(QRect(0, rows.top(), m_names->viewport()->width(), rows.height()));
    });
    if (m_history)
        connect(m_history, &GridHistory::notice, this, &GridView::notice);

    action(QStringLiteral("undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &GridView::undo);
    action(QStringLiteral("redo"), {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
           &GridView::redo);
    action(QStringLiteral("copy"), {QKeySequence::Copy}, &GridView::copySelection);
    action(QStringLiteral("paste"), {QKeySequence::Paste}, &GridView::pasteAtSelection);
    action(QStringLiteral("delete"), {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)},
           &GridView::deleteInBlock);
    m_body->setAutoScroll(false); // the grid's own edge scroll runs while a block is dragged
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(GridSelection::kAutoScrollTickMs);
    connect(m_autoScroll, &QTimer::timeout, this, &GridView::autoScrollTick);
    // The block is kept as row and column numbers, which may mean other cells after a reset.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_sel.clear(); });

    applyColumnWidths();
    updateCollapse();
}

GridView::~GridView() = default;

// Binds extra keys to the cells' table. The function is not run while a cell editor is open, so
// the callers need no such check of their own.
QAction *GridView::addKey(const QList<QKeySequence> &keys, std::function<void()> fn)
{
    auto *a = new QAction(this);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, [this, fn = std::move(fn)] {
        if (!editing())
            fn();
    });
    m_body->addAction(a);
    return a;
}

// Binds one of the grid's own commands and keeps the action under its name. Unlike addKey it does
// not look for an open editor: a slot that must not run beside one, such as undo or deleteInBlock,
// tests that itself.
QAction *GridView::action(const QString &name, const QList<QKeySequence> &keys, void (GridView::*slot)())
{
    auto *a = new QAction(this);
    m_actions.insert(name, a);
    a->setShortcuts(keys);
    // Only while the grid has the focus; an open editor takes its own keys first.
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, slot);
    m_body->addAction(a);
    return a;
}

// Runs at construction and after each model reset, since the new columns may differ in number and
// width. The corner title is handed to the name model here as well.
void GridView::applyColumnWidths()
{
    QHeaderView *header = m_body->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, m_model->column(c).width);
    }
    static_cast<GridNameModel *>(m_nameModel)->title = m_cornerTitle;
}

// Besides the table's selection mode, the flag turns on the mouse handling in eventFilter that
// builds a block by press and drag.
void GridView::setBlockSelection(bool on)
{
    m_blockSelection = on;
    m_body->setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

void GridView::setCornerTitle(const QString &title)
{
    m_cornerTitle = title;
    auto *names = static_cast<GridNameModel *>(m_nameModel);
    names->title = title;
    // The name model does not notice that its title has changed, so the signal is sent on its
    // behalf and the header repaints.
    emit names->headerDataChanged(Qt::Horizontal, 0, 0);
}

void GridView::setShowOld(bool on)
{
    m_delegate->showOld = on;
    const GridConfig &cfg = m_model->config();
    // Both tables must get the same height: the vertical sync copies pixel offsets, and with
    // different heights the same offset would show different rows side by side.
    const int h = on ? cfg.rowHeightWithOld : cfg.rowHeight;
    m_body->verticalHeader()->setDefaultSectionSize(h);
    m_names->verticalHeader()->setDefaultSectionSize(h);
}

bool GridView::narrow() const { return width() < 500; }

int GridView::nameColumnWidth() const
{
    const GridConfig &cfg = m_model->config();
    // Collapsed goes before narrow, so a collapsed column has the same width in a small and in a
    // large grid.
    if (m_collapsed)
        return cfg.nameWidthCollapsed;
    return narrow() ? cfg.nameWidthNarrow : cfg.nameWidth;
}

// From this call on updateCollapse and resizeEvent take the user's choice, and the sideways offset
// and the width of the grid no longer decide.
void GridView::setCollapseByUser(bool collapsed)
{
    m_userSetCollapse = true;
    m_collapseByUser = collapsed;
    updateCollapse();
}

void GridView::updateCollapse()
{
    const int offset = m_body->horizontalScrollBar()->value();
    if (m_userSetCollapse)
        m_collapsed = m_collapseByUser;
    else
        m_collapsed = narrow() && offset > m_model->config().collapseAbove; // a wide grid expands
    animateNameWidth();
}

void GridView::animateNameWidth()
{
    const int to = nameColumnWidth();
    // Each sideways scroll step comes here. An animation already on its way to the same width is
    // left alone, or it would start over at each step and hardly move.
    if (m_nameAnim->state() == QAbstractAnimation::Running && m_nameAnim->endValue().toInt() == to)
        return;
    m_nameAnim->stop();
    // The minimum width is compared too, because setFixedWidth sets it: a column that merely
    // happens to have the right width is not yet held there by the layout.
    if (m_names->width() == to && m_names->minimumWidth() == to)
        return;
    // A hidden grid takes the width at once, so it does not open with a column still moving.
    if (!isVisible()) {
        m_names->setFixedWidth(to);
        m_bulk->setHeadWidth(to);
        return;
    }
    // Starts from the width of this moment, so a change of direction halfway goes on without a
    // jump.
    m_nameAnim->setStartValue(m_names->width());
    m_nameAnim->setEndValue(to);
    m_nameAnim->start();
}

void GridView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of theme restyles the application: the tables take the theme's colours again.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::ApplicationPaletteChange) && !m_restyling) {
        // The flag keeps a style or palette event that arises from this work from starting it
        // again. The row height follows showOld, otherwise a new theme would put rows with old
        // values back to the plain height.
        m_restyling = true;
        const GridConfig &cfg = m_model->config();
        const int h = m_delegate->showOld ? cfg.rowHeightWithOld : cfg.rowHeight;
        styleTable(m_body, h, cfg.headerHeight);
        styleTable(m_names, h, cfg.headerHeight);
        m_restyling = false;
    }
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size only opens a column collapsed by itself once the grid is wide again: one made
    // narrow while the cells already stand past the collapse offset waits for their next
    // sideways movement, and the user's choice stays.
    if (m_userSetCollapse)
        m_collapsed = m_collapseByUser;
    else if (!narrow())
        m_collapsed = false;
    // Needed even where the collapse state stays the same, because an open column has one width in
    // a narrow grid and another in a wide one.
    animateNameWidth();
}

namespace {

// Jumps the target to the source's offset, clamped to the target's range, unless they differ
// by the threshold or less.
void gridViewFollow(QScrollBar *source, QScrollBar *target, double threshold)
{
    // A source at 500 and a target that ends at 480 give 480. Since the clamped value is the one
    // compared, a target already at its end is not set again.
    const double to = std::clamp(double(source->value()), double(target->minimum()), double(target->maximum()));
    if (std::abs(target->value() - to) > threshold)
        target->setValue(int(std::lround(to)));
}

} // namespace

// The steps of the row animation come through here as well, with m_rowAnimating set, so that the
// animation does not stop itself. The offset may lie outside the range, as a drag of the bar can
// ask for it; it is clamped before rounding.
void GridView::setV(double offset)
{
    // A row on its way into view stops where anything else moves the rows.
    if (m_rowAnim && !m_rowAnimating)
        m_rowAnim->stop();
    QScrollBar *v = m_body->verticalScrollBar();
    v->setValue(int(std::lround(std::clamp(offset, 0.0, double(v->maximum())))));
}

void GridView::setH(double offset)
{
    QScrollBar *b = m_body->horizontalScrollBar();
    b->setValue(int(std::lround(std::clamp(offset, 0.0, double(b->maximum())))));
}

// Also runs when either range changes: a strip whose range was too short for the offset stops at
// its end and catches up here once it has grown.
void GridView::followH()
{
    // The header row is the cells' own header and moves with them.
    gridViewFollow(m_body->horizontalScrollBar(), m_bulk->controller(), m_model->config().syncThreshold);
}

void GridView::syncH()
{
    followH();
    // Without this check the one-pixel nudge could cross collapseAbove for a moment and start the
    // name column moving.
    if (!m_nudgingH)
        updateCollapse();
}

void GridView::syncV()
{
    // Setting the other bar emits its valueChanged, which calls syncVName. The shared flag ends
    // that loop; otherwise a value clamped to the other table's range would be written back to the
    // one that moved first.
    if (m_syncingV)
        return;
    m_syncingV = true;
    gridViewFollow(m_body->verticalScrollBar(), m_names->verticalScrollBar(), m_model->config().syncThreshold);
    m_syncingV = false;
}

void GridView::syncVName()
{
    if (m_syncingV)
        return;
    m_syncingV = true;
    gridViewFollow(m_names->verticalScrollBar(), m_body->verticalScrollBar(), m_model->config().syncThreshold);
    m_syncingV = false;
}

// Takes a point in this widget's coordinates and gives the row only over the name column's rows.
// Its header, the cells and the empty space below the last row all give -1.
int GridView::rowAt(const QPoint &pos) const
{
    const QPoint inNames = m_names->viewport()->mapFrom(this, pos);
    if (!m_names->viewport()->rect().contains(inNames))
        return -1;
    return m_names->rowAt(inNames.y());
}

// The name delegate reads the row while painting, so only that viewport is repainted. A number
// that is no row, such as the -1 of rowAt, takes the mark away.
void GridView::setDropRow(int row)
{
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    m_names->viewport()->update();
}

QModelIndex GridView::currentIndex() const { return m_body->currentIndex(); }

void GridView::setCurrentCell(int row, int col)
{
    const QModelIndex i = m_model->index(row, col);
    if (!i.isValid())
        return;
    m_body->setCurrentIndex(i);
    m_body->scrollTo(i);
}

// Columns are x and rows are y: rows 2 to 4 in columns 1 to 3 give left 1, top 2, width 3 and
// height 3. With nothing selected the current cell counts as a block of one. Without a current
// cell the rectangle is invalid, which callers test before they use it.
QRect GridView::selectedBlock() const
{
    const QModelIndexList sel = m_body->selectionModel()->selectedIndexes();
    if (sel.isEmpty()) {
        const QModelIndex c = m_body->currentIndex();
        return c.isValid() ? QRect(c.column(), c.row(), 1, 1) : QRect();
    }
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const QModelIndex &i : sel) {
        top = qMin(top, i.row());
        bottom = qMax(bottom, i.row());
        left = qMin(left, i.column());
        right = qMax(right, i.column());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A recorded index alone is not enough: the cell must still have its widget, so an index left over
// from an editor that has gone does not block the keys.
bool GridView::editing() const { return m_editing.isValid() && m_body->indexWidget(m_editing) != nullptr; }

// The single way into a cell from code and keys. A cell that does not exist or is not enterable is
// refused; a picker only emits its request, a tick box does nothing, and the other kinds open the
// table's editor.
void GridView::startEdit(int row, int col)
{
    const QModelIndex i = m_model->index(row, col);
    if (!i.isValid() || !m_model->cellState(row, col).enterable())
        return;
    const GridKind kind = m_model->column(col).kind;
    if (kind == GridKind::Picker) {
        m_body->setCurrentIndex(i);
        emit pickerRequested(row, col); // the chooser is the grid's own
        return;
    }
    if (kind == GridKind::Boolean)
        return; // ticked with Space
    m_body->setCurrentIndex(i);
    ensureRowVisible(row);
    // ensureRowVisible may just have started an animation, and scrollTo would jump the rows to the
    // end of it. The old value is therefore put back, directly on the bar and not through setV,
    // which would stop the animation.
    const int down = m_body->verticalScrollBar()->value();
    m_body->scrollTo(i, QAbstractItemView::EnsureVisible); // sideways only: the row is in view
    if (m_rowAnim && m_rowAnim->state() == QAbstractAnimation::Running)
        m_body->verticalScrollBar()->setValue(down); // the row is on its way there
    m_body->edit(i);
}

void GridView::startNameEdit(int row)
{
    const QModelIndex i = m_names->model()->index(row, 0);
    if (!i.isValid())
        return;
    ensureRowVisible(row);
    m_names->setCurrentIndex(i);
    m_names->edit(i);
}

// Waits one turn of the event loop, so that the editor being left can close first. A negative
// column means the name column. The row count and the next open row are asked only then, since
// closing an editor may change them.
void GridView::editBelowLater(int row, int col)
{
    QTimer::singleShot(0, this, [this, row, col] {
        if (m_model->rowCount() <= row + 1)
            return;
        if (col < 0)
            startNameEdit(row + 1);
        else if (m_model->nextOpenRow(row, col) >= 0)
            startEdit(m_model->nextOpenRow(row, col), col);
    });
}

void GridView::closeEditors()
{
    for (QTableView *t : {m_body, m_names}) {
        // closeEditor is a protected slot of the item view, hence the call by name. Each table is
        // asked only for the editor on its current cell.
        const QModelIndex c = t->currentIndex();
        if (QWidget *editor = c.isValid() ? t->indexWidget(c) : nullptr)
            QMetaObject::invokeMethod(t, "closeEditor", Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

// The configured rule, Top or the third one, computes the offset from pixel values; no result
// means that the row can stay where it is. A grid that is hidden or has no duration set goes there
// at once.
void GridView::ensureRowVisible(int row)
{
    QScrollBar *v = m_body->verticalScrollBar();
    const int h = m_body->verticalHeader()->defaultSectionSize();
    const int vh = m_body->viewport()->height();
    const auto to = m_model->config().rowIntoView == GridConfig::RowIntoView::Top
                        ? GridSelection::rowIntoViewTop(row, h, v->value(), vh, v->maximum())
                        : GridSelection::rowIntoViewThird(row, h, v->value(), vh, v->maximum());
    if (!to)
        return;
    const int ms = m_model->config().rowIntoViewMs;
    if (ms <= 0 || !isVisible()) {
        setV(*to);
        return;
    }
    // Made at the first need and kept. The flag around setV marks the steps as the animation's
    // own. A user's action on the scroll bar stops it through actionTriggered, a signal that plain
    // setValue calls do not send.
    if (!m_rowAnim) {
        m_rowAnim = new QVariantAnimation(this);
        m_rowAnim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_rowAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const QScopedValueRollback<bool> own(m_rowAnimating, true);
            setV(v.toDouble());
        });
        // The user's wheel or drag takes over from it too.
        connect(m_body->verticalScrollBar(), &QAbstractSlider::actionTriggered, m_rowAnim, &QAbstractAnimation::stop);
    }
    // A second row asked for on the way stops the first run and starts from the offset reached,
    // not from the old start.
    m_rowAnim->stop();
    m_rowAnim->setDuration(ms);
    m_rowAnim->setStartValue(double(v->value()));
    m_rowAnim->setEndValue(double(*to));
    m_rowAnim->start();
}

// Records the open cell and its key, which the handlers for a changed cell and a closed editor
// read. In Diff mode typing begins here and is committed on closing; otherwise an undo is armed
// under the key and committed only when the cell changes.
void GridView::editorOpened(const QModelIndex &index)
{
    m_editing = index;
    m_editingKey = m_model->cellKey(index.row(), index.column());
    if (!m_history)
        return;
    if (m_history->mode() == GridHistory::Mode::Diff)
        m_history->beginTyping();
    else
        m_history->armUndo(m_editingKey);
}

// Hands the start text over once: the exchange clears it, so the next editor does not begin with
// it.
QString GridView::takeTypedStart() { return std::exchange(m_typedStart, QString()); }

QRect GridView::bodyViewportRect() const { return m_body->viewport()->rect(); }

// Stays in the column and goes to the nearest open row the model gives below, or above with up.
// The table's current cell is the starting point, not the editor.
void GridView::focusNext(bool up)
{
    const QModelIndex c = m_body->currentIndex();
    if (!c.isValid())
        return;
    const int next = up ? m_model->previousOpenRow(c.row(), c.column()) : m_model->nextOpenRow(c.row(), c.column());
    if (next < 0)
        return; // the editor closes where it was
    startEdit(next, c.column());
}

void GridView::moveCurrentColumn(int step)
{
    const QModelIndex c = m_body->currentIndex();
    if (!c.isValid())
        return;
    // Stops at the edges and does not wrap: in a grid of six columns a step of +1 from column 5
    // stays at 5. The row is not changed.
    setCurrentCell(c.row(), qBound(0, c.column() + step, m_model->columnCount() - 1));
    m_body->setFocus();
}

void GridView::undo()
{
    if (m_history && !editing())
        m_history->undoOnce();
}

void GridView::redo()
{
    if (m_history && !editing())
        m_history->redoOnce();
}

void GridView::copySelection()
{
    const QRect b = selectedBlock();
    if (!b.isValid() || m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    // A grid with its own handler gets the block and does all the rest, the notice included.
    if (copyHandler) {
        copyHandler(b);
        return;
    }
    QApplication::clipboard()->setText(BETsv::build(m_model->exportBlock(b.top(), b.bottom(), b.left(), b.right())));
    emit notice(QString::number(b.height()) + QStringLiteral(" ردیف × ") + QString::number(b.width())
                + QStringLiteral(" ستون کپی شد. در اکسل، Ctrl+V را بزنید."));
}

// Pastes from the top left corner of the block down and onwards, whatever the size of the block;
// the clipboard decides how much is filled.
void GridView::pasteAtSelection()
{
    const QRect b = selectedBlock();
    if (!b.isValid())
        return;
    if (pasteHandler) {
        pasteHandler(b.top(), b.left());
        return;
    }
    const QString text = QApplication::clipboard()->text();
    if (text.trimmed().isEmpty()) {
        emit notice(QStringLiteral("کلیپ‌بورد خالی است"));
        return;
    }
    // Only what fits is kept: the rows and cells from the block's corner to the grid's edge.
    const qsizetype rows = m_model->rowCount() - b.top();
    // With 100 rows and 8 columns, a corner at row 90 and column 5 leaves room for 10 rows and 3
    // columns, and the parser is given these as limits.
    const qsizetype cols = m_model->columnCount() - b.left();
    GridTsv::Table t = GridTsv::parse(text, rows, cols);
    // Cut to the count the parser reports. If no row is left, the method ends here, before the
    // history gets a step that changes nothing.
    t.rows.resize(qMin(t.rows.size(), t.filledRowCount));
    if (t.rows.isEmpty())
        return;
    GridModel::PasteCount n;
    // Captures locals by reference and fills the count used in the notice, so it has to run before
    // this method returns. Diff mode wraps it in a named step; in snapshot mode pushUndo must come
    // first, to hold the state before the paste.
    const auto apply = [&] { n = m_model->pasteBlock(b.top(), b.left(), t.rows); };
    if (m_history && m_history->mode() == GridHistory::Mode::Diff) {
        m_history->history(stepLabels.paste, apply);
    } else {
        if (m_history)
            m_history->pushUndo();
        apply();
    }
    if (n.skipped > 0)
        emit notice(QString::number(n.filled) + QStringLiteral(" سلول تکمیل شد و ") + QString::number(n.skipped)
                    + QStringLiteral(" سلول نادیده گرفته شد."));
    else
        emit notice(QString::number(n.filled) + QStringLiteral(" سلول تکمیل شد."));
}

// Tells deleteInBlock which of its two ways to take. In a typed column an entry of blanks alone
// does not count as input; in other columns an entry counts as soon as it is there. An invalid
// block has its bottom above its top, so the loops do not run and the answer is false.
bool GridView::blockHasInput() const
{
    const QRect b = selectedBlock();
    for (int r = b.top(); r <= b.bottom(); ++r)
        for (int c = b.left(); c <= b.right(); ++c) {
            const QModelIndex i = m_model->index(r, c);
            if (i.data(GridModel::HasEntryRole).toBool()
                && (!m_model->column(c).isTyped() || !m_model->entry(r, c).trimmed().isEmpty()))
                return true;
        }
    return false;
}

// Delete works in two stages: while the block holds input, a press removes that input; when it
// holds none, the press asks for the stored values to be emptied.
void GridView::deleteInBlock()
{
    if (editing() || !selectedBlock().isValid())
        return;
    if (blockHasInput())
        clearSelectionInputs();
    else
        emptySelection();
}

void GridView::clearSelectionInputs()
{
    const QRect b = selectedBlock();
    if (!b.isValid() || editing())
        return;
    // Removes what was entered, whatever the cell's lock: the stored values show again.
    const auto apply = [&] {
        for (int r = b.top(); r <= b.bottom(); ++r)
            for (int c = b.left(); c <= b.right(); ++c)
                m_model->setEntry(r, c, std::nullopt);
    };
    // The whole block is one step, so a single undo brings all its entries back.
    if (m_history && m_history->mode() == GridHistory::Mode::Diff) {
        m_history->history(stepLabels.clearRange, apply);
    } else {
        if (m_history)
            m_history->pushUndo();
        apply();
    }
}

void GridView::emptySelection()
{
    const QRect b = selectedBlock();
    if (!b.isValid() || editing())
        return;
    // Asks the save to empty the stored values of the block's text and number cells.
    const auto apply = [&] {
        for (int r = b.top(); r <= b.bottom(); ++r)
            for (int c = b.left(); c <= b.right(); ++c) {
                // The entry written is a single backslash, doubled here only as an escape in the
                // source. Ticks, pickers and cells that are not enterable are passed over and keep
                // what they have.
                const GridKind k = m_model->column(c).kind;
                if (m_model->cellState(r, c).enterable()
                    && (k == GridKind::Text || k == GridKind::Number || k == GridKind::Price))
                    m_model->setEntry(r, c, QStringLiteral("\\"));
            }
    };
    if (m_history && m_history->mode() == GridHistory::Mode::Diff) {
        m_history->history(stepLabels.emptyRange, apply);
    } else {
        if (m_history)
            m_history->pushUndo();
        apply();
    }
    emit notice(QStringLiteral("مقادیر محدوده انتخاب‌شده خالی می‌شوند"));
}

// Without rows there is no cell to select, so an empty grid is left alone.
void GridView::selectWholeColumn(int col)
{
    if (m_model->rowCount() == 0)
        return;
    m_sel.selectColumn(col, m_model->rowCount());
    applyBlock();
}

// Both records of the selection are cleared, m_sel and the table's. The current cell stays, so
// selectedBlock then gives that one cell.
void GridView::clearBlock()
{
    m_sel.clear();
    m_body->selectionModel()->clearSelection();
}

// Opens without waiting and gives the menu back, or null for a cell that does not exist. The menu
// deletes itself on closing, so a caller must not keep the pointer beyond that.
QMenu *GridView::cellMenu(int row, int col, const QPoint &globalPos)
{
    if (!m_model->index(row, col).isValid())
        return nullptr;
    // A click inside the block keeps it, one outside moves the selection to that cell. The second
    // test is needed because selectedBlock falls back to the current cell, which would pass as a
    // block though nothing is selected. Contains takes x first, so the column goes before the row.
    if (!selectedBlock().contains(col, row) || !m_body->selectionModel()->hasSelection()) {
        m_sel.select(row, col);
        applyBlock();
    }
    const QRect b = selectedBlock();
    const bool multi = b.width() > 1 || b.height() > 1;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QAction *title = menu->addAction(multi ? BPText::importRowsCols(b.height(), b.width())
                                           : m_model->headerData(row, Qt::Vertical).toString() + QStringLiteral("  •  ")
                                                 + m_model->column(col).title);
    title->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("کپی"), QKeySequence::Copy, this, &GridView::copySelection);
    menu->addAction(QStringLiteral("چسباندن از این سلول به ردیف‌های پایین‌تر"),
                    QKeySequence::Paste, this, [this, row, col] {
                        // Selects the clicked cell first, because pasting starts at the block's
                        // corner: with rows 2 to 5 selected and the menu opened on row 4, the
                        // paste begins at row 4.
                        m_sel.select(row, col);
                        applyBlock();
                        pasteAtSelection();
                    });
    menu->addAction(QStringLiteral("انتخاب همه این ستون"), this, [this, col] { selectWholeColumn(col); });
    menu->addAction(QStringLiteral("خالی کردن مقدار"), this, &GridView::emptySelection);
    menu->addAction(QStringLiteral("پاک‌کردن ورودی"), QKeySequence(Qt::Key_Delete), this,
                    &GridView::clearSelectionInputs);
    menu->addAction(QStringLiteral("لغو انتخاب"), QKeySequence(Qt::Key_Escape), this, &GridView::clearBlock);
    menu->popup(globalPos);
    return menu;
}

// Copies m_sel to the table, the one place where the two are brought together. The current cell
// becomes the end that moves, not the anchor, and NoUpdate keeps that step from changing the
// selection just made.
void GridView::applyBlock()
{
    const QRect b = m_sel.block();
    if (b.isNull()) {
        m_body->selectionModel()->clearSelection();
        return;
    }
    const QItemSelection sel(m_model->index(b.top(), b.left()), m_model->index(b.bottom(), b.right()));
    m_body->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_body->selectionModel()->setCurrentIndex(m_model->index(m_sel.endRow(), m_sel.endCol()),
                                              QItemSelectionModel::NoUpdate);
}

std::optional<GridSelection::Cell> GridView::cellAt(const QPoint &p) const
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return std::nullopt;
    // Rows by the row height from the top, past the edges too (the auto-scroll brings them in);
    // columns by the header, which knows the right-to-left order and the sideways scroll.
    QList<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths.append(m_body->columnWidth(c));
    auto cell = GridSelection::cellAt(p.x(), p.y(), m_body->viewport()->width(), m_body->verticalScrollBar()->value(),
                                      m_body->horizontalScrollBar()->value(),
                                      m_body->verticalHeader()->defaultSectionSize(), m_model->rowCount(), widths);
    // A pointer dragged past the side of the viewport still gives a column, the one at that edge.
    // Where columnAt finds none, as beside columns narrower than the viewport, the column computed
    // above is kept.
    const int x = std::clamp(p.x(), 0, m_body->viewport()->width() - 1);
    const int col = m_body->columnAt(x);
    if (cell && col >= 0)
        cell->col = col;
    return cell;
}

// The selection is rebuilt only when the pointer reaches another cell, not at each pixel. The
// position is kept for the scroll timer, and the edge check runs in each case, since the pointer
// can enter the edge zone without leaving its cell.
void GridView::dragTo(const QPoint &p)
{
    m_dragPos = p;
    const auto cell = cellAt(p);
    if (cell && (cell->row != m_sel.endRow() || cell->col != m_sel.endCol())) {
        m_sel.extendTo(cell->row, cell->col);
        applyBlock();
    }
    autoScrollCheck(p);
}

void GridView::autoScrollCheck(const QPoint &p)
{
    if (!m_sel.selecting) {
        stopAutoScroll();
        return;
    }
    const double speed = GridSelection::autoScrollSpeed(p.y(), m_body->viewport()->height());
    if (speed == 0) {
        stopAutoScroll();
        return;
    }
    // The speed is renewed with each move, but the position is read from the bar only when the
    // timer starts; a running scroll keeps its fraction of a pixel.
    m_autoScrollSpeed = speed;
    if (!m_autoScroll->isActive()) {
        m_autoScrollPos = m_body->verticalScrollBar()->value();
        m_autoScroll->start();
    }
}

void GridView::autoScrollTick()
{
    if (!m_sel.selecting) {
        stopAutoScroll();
        return;
    }
    QScrollBar *v = m_body->verticalScrollBar();
    const int old = v->value();
    // The exact position is kept apart from the bar's whole number. At a speed of 0.4 from 100 it
    // runs 100.4, 100.8, 101.2 and the bar shows 100, 101, 101; read back from the bar each time,
    // it would stay at 100.
    m_autoScrollPos = std::clamp(m_autoScrollPos + m_autoScrollSpeed, 0.0, double(v->maximum()));
    v->setValue(int(std::lround(m_autoScrollPos)));
    // An unchanged value alone does not mean the end, since a slow speed can leave it the same for
    // a tick. The position must also have reached a limit.
    if (v->value() == old && (m_autoScrollPos <= 0 || m_autoScrollPos >= v->maximum())) {
        stopAutoScroll(); // an end of the rows is reached
        return;
    }
    // The rows have moved under a pointer that may be still, so the cell at its last position is
    // looked up again and the block grows without a mouse event.
    const auto cell = cellAt(m_dragPos);
    if (cell && (cell->row != m_sel.endRow() || cell->col != m_sel.endCol())) {
        m_sel.extendTo(cell->row, cell->col);
        applyBlock();
    }
}

void GridView::stopAutoScroll()
{
    m_autoScroll->stop();
    m_autoScrollSpeed = 0;
}

bool GridView::autoScrolling() const { return m_autoScroll->isActive(); }

// Flips the current cell only, even when a larger block is selected. A shown "1" becomes "0"; any
// other text, an empty one included, becomes "1".
void GridView::toggleCurrent()
{
    const QModelIndex c = m_body->currentIndex();
    if (!c.isValid() || m_model->column(c.column()).kind != GridKind::Boolean
        || !m_model->cellState(c.row(), c.column()).enterable())
        return;
    // The value shown: the entry, or where the grid shows the stored value under no entry, that.
    const bool on = c.data(Qt::DisplayRole).toString() == QLatin1String("1");
    const auto apply = [&] { m_model->setEntry(c.row(), c.column(), on ? QStringLiteral("0") : QStringLiteral("1")); };
    if (m_history && m_history->mode() == GridHistory::Mode::Diff) {
        m_history->history(stepLabels.toggle, apply);
    } else {
        if (m_history)
            m_history->pushUndo();
        apply();
    }
}

// Gets the events of the cells' table, its viewport and the name column's viewport before they do.
// Returning true ends an event here, so the table does not act on it as well; what no branch takes
// goes on as usual. The key branches are skipped while a cell is being edited.
bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::KeyPress && !editing()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex c = m_body->currentIndex();
        // The keypad flag is taken out because the tests below compare the whole set of modifiers,
        // and arrow keys carry that flag on some platforms.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool altDown = key->key() == Qt::Key_Down && mods == Qt::AltModifier;
        if ((key->key() == Qt::Key_F4 || altDown) && c.isValid()) {
            // A picker's chooser, or a number cell's keypad where the grid has one.
            if (m_model->column(c.column()).kind == GridKind::Picker)
                startEdit(c.row(), c.column());
            else if (m_model->column(c.column()).isNumeric() && m_model->cellState(c.row(), c.column()).enterable())
                emit numPadRequested(c.row(), c.column());
            // Both keys are consumed even where nothing opens, so that the table does not use
            // Alt+Down to move the current cell.
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && c.isValid()) {
            startEdit(c.row(), c.column());
            return true;
        }
        if (key->key() == Qt::Key_Space && mods == Qt::NoModifier && c.isValid()
            && m_model->column(c.column()).kind == GridKind::Boolean) {
            toggleCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            clearBlock();
            return true;
        }
        const QString t = key->text();
        // Shift is allowed, as it belongs to typing capitals; a key with Ctrl, Meta or Alt is left
        // to shortcuts.
        if (c.isValid() && !t.isEmpty() && t.at(0).isPrint()
            && !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
            // A typed key opens the editor with that key in place of the text.
            if (m_model->cellState(c.row(), c.column()).enterable() && m_model->column(c.column()).isTyped()) {
                m_typedStart = QStringLiteral(""); // opens empty; the key itself is typed into it
                // The start text has to be set before the editor opens and is cleared right after,
                // in case none opened to take it. The same key event is then sent to the editor,
                // if there is one, which types it as it would any other key.
                startEdit(c.row(), c.column());
                m_typedStart = QString();
                if (QWidget *editor = m_body->indexWidget(c))
                    QApplication::sendEvent(editor, event);
            }
            return true;
        }
    }
    if (watched == m_body->viewport() && m_blockSelection) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QModelIndex i = m_body->indexAt(m->position().toPoint());
            // With an editor open the press is not taken and goes on to the table.
            if (m->button() == Qt::LeftButton && i.isValid() && !editing()) {
                // Press and drag makes a block; the grid scrolls by itself near its edges.
                m_body->setFocus();
                m_sel.select(i.row(), i.column());
                m_sel.selecting = true;
                m_dragPos = m->position().toPoint();
                applyBlock();
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_sel.selecting) {
            dragTo(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_sel.selecting) {
            // Ends the drag but keeps the block. The timer is stopped here, or the rows would run
            // on with no button held.
            m_sel.selecting = false;
            stopAutoScroll();
            return true;
        }
    }
    if ((watched == m_body || watched == m_body->viewport()) && event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        QModelIndex i = m_body->currentIndex();
        QPoint global = e->globalPos();
        // With the mouse the cell under the pointer counts, mapped from global coordinates because
        // the event can come from the table or from its viewport. From the keyboard it is the
        // current cell, and the menu opens at its centre.
        if (e->reason() == QContextMenuEvent::Mouse) {
            i = m_body->indexAt(m_body->viewport()->mapFromGlobal(e->globalPos()));
        } else if (i.isValid()) {
            const QRect r = m_body->visualRect(i);
            global = m_body->viewport()->mapToGlobal(r.center());
        }
        if (i.isValid() && !editing())
            cellMenu(i.row(), i.column(), global);
        return true;
    }
    if (watched == m_names->viewport() && event->type() == QEvent::Wheel) {
        // The wheel over the names scrolls the cells instead, and syncV then brings the names
        // along, so both ways of scrolling take one path.
        QApplication::sendEvent(m_body->viewport(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GridView::setHeaderMenu(std::function<void(int section, const QPoint &globalBelow)> open)
{
    QHeaderView *header = m_body->horizontalHeader();
    header->setToolTip(QStringLiteral("ابزارهای ستون"));
    GridColumnMenu::install(header, this, [this, header, open = std::move(open)](int section) {
        // The section is checked against the model at the time of the call, as the columns may
        // have changed since the menu was installed; a number outside them opens nothing.
        if (section < 0 || section >= m_model->columnCount() || !open)
            return;
        open(section, GridColumnMenu::anchorUnder(header, section));
    });
}
