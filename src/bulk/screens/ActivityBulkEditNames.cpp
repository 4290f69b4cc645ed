// The bulk editor's name column and headers: the rows' check boxes, their names in two or four
// lines with the second line under them, the corner's select-all box and chevron, the marks of
// the column headers, opening a row's record, and the cell menu from the keyboard.
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/screens/BEHeaderMarks.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BENameTexts.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BEStyle.h"
#include "core/grid/GridModel.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "ui/MyCheckBox.h"
#include "ui/TextLines.h"
#include "ui/grid/GridView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableView>

namespace {

// Opens a selected row's record on a click of its name and the product on a right click, and
// opens the cell menu from the Menu key and Shift+F10.
class ActivityBulkEditNamesPicks : public QObject
{
public:
    ActivityBulkEditNamesPicks(ActivityBulkEdit *page, GridView *view) : QObject(page), m_page(page), m_view(view)
    {
        // Mouse events of a table arrive at its viewport, while key events go to the focused table
        // itself. So the names are watched by viewport and the body as a whole, and
        // installRowPicks must install the filter on these same two objects.
        m_names = view->names()->viewport();
        m_body = view->body();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The body comes first because it has its own rules; anything else than the two watched
        // objects passes through untouched.
        if (m_body && watched == m_body.data())
            return bodyEvent(event);
        if (!m_names || watched != m_names.data())
            return false;
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::ContextMenu)
            return false;
        QPoint at;
        bool right = false;
        if (event->type() == QEvent::ContextMenu) {
            at = static_cast<QContextMenuEvent *>(event)->pos();
            right = true;
        } else {
            auto *me = static_cast<QMouseEvent *>(event);
            // A right click on the name comes as the context menu event that follows.
            if (me->button() != Qt::LeftButton)
                return false;
            at = me->position().toPoint();
        }
        // The point is relative to the names' viewport, which is what indexAt and the layout below
        // expect. A point under the last row gives no valid index and the event goes on.
        const QModelIndex index = m_view->names()->indexAt(at);
        if (!index.isValid() || !m_page->nameCell())
            return false;
        const BERow *row = m_page->rowAt(m_view->model()->gridRow(index.row()));
        if (!row)
            return false;
        // The cell's parts are asked for at the moment of the click, so the test uses the row's
        // present layout. Check box, add and issue marks keep their own clicks as the picture
        // does.
        const BENameCell::Layout l = m_page->nameCell()->layoutAt(index.row());
        // The picture's own gestures stay the picture's.
        if (l.picture.contains(at) || l.check.contains(at) || l.add.contains(at) || l.issue.contains(at))
            return false;
        const QRect cell = m_view->names()->visualRect(index);
        if (!cell.contains(at))
            return false;
        // The two buttons differ on a variant: the right one opens its product, the left one the
        // variant's own record through _openItem.
        if (right)
            Product::view(row->productId);
        else
            m_page->_openItem(*row);
        return true;
    }

private:
    // Turns the menu keys into the cell menu at the current cell, and takes back the platform's
    // second request for it. Other events go on to the table.
    bool bodyEvent(QEvent *event)
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool menuKey = key->key() == Qt::Key_Menu && mods == Qt::NoModifier;
            const bool shiftF10 = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
            if (!menuKey && !shiftF10)
                return false;
            // During an edit the key is taken but opens nothing, so the menu does not come up over
            // the open editor.
            if (!m_view->editing())
                m_menu = m_page->_cellMenuAtCurrent();
            return true;
        }
        // The platform may follow the Menu key with a context menu event of its own.
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard && m_menu
            && m_menu->isVisible())
            return true;
        return false;
    }

    // A bare pointer is enough here: the page is this object's parent and destroys it along with
    // itself.
    ActivityBulkEdit *m_page;
    GridView *m_view;
    // The watched objects and the menu belong to others and may go first; these pointers turn null
    // then, and the tests above fail quietly.
    QPointer<QObject> m_names;
    QPointer<QObject> m_body;
    QPointer<QMenu> m_menu;
};

} // namespace

// Extends the hooks of the name cell with the editor's selection, errors and painting.
// hooks.partsOf must be filled before this call, since the new version builds on it; without it no
// row gets any parts.
void ActivityBulkEdit::installNameParts(BENameCell::Hooks &hooks)
{
    _ActivityBulkEditState *st = m_state.get();
    QPointer<ActivityBulkEdit> self(this);
    // The earlier function is copied out before the hook is replaced; otherwise the new one would
    // end up calling itself.
    std::function<bool(int, BENameCell::Parts &)> base = hooks.partsOf;
    hooks.partsOf = [this, st, base](int viewRow, BENameCell::Parts &parts) {
        if (!base || !base(viewRow, parts))
            return false;
        const BERow *row = rowAt(m_model->gridRow(viewRow));
        if (!row)
            return false;
        parts.check = !row->isHeader;
        // parts.key is filled by the base function, which is why that one runs first.
        parts.checked = st->_selRows.contains(parts.key);
        parts.issue = st->_rowHasError(*row) ? BENameCell::Issue::Error : BENameCell::Issue::None;
        return true;
    };
    hooks.onCheck = [self](int viewRow) {
        if (!self)
            return;
        const BERow *row = self->rowAt(self->m_model->gridRow(viewRow));
        if (!row)
            return;
        // The new value is the opposite of what the state holds now, and _rowPicksChanged then
        // brings the select-all box, both halves of the grid and the bulk bar in line.
        self->m_state->_setRowSelected(*row, !self->m_state->_selRows.contains(row->key()));
        self->_rowPicksChanged();
    };
    hooks.issueText = [self](int viewRow) {
        const BERow *row = self ? self->rowAt(self->m_model->gridRow(viewRow)) : nullptr;
        return row ? self->m_state->_rowErrorText(*row) : QString();
    };
    hooks.paintBackground = [self](QPainter *p, const QRect &cell, int viewRow) {
        const BERow *row = self ? self->rowAt(self->m_model->gridRow(viewRow)) : nullptr;
        // Selection wins over the stripes. Stripes go by view row, so they stay even after a sort:
        // row 0 is white, row 1 light, row 2 white.
        if (row && self->m_state->_selRows.contains(row->key()))
            p->fillRect(cell, BEStyle::bgRowSelected());
        else
            p->fillRect(cell, viewRow % 2 == 1 ? MyColors::bg_light() : MyColors::bg_white());
        // The dividing line is drawn after the fill, on the cell's lowest pixel row, or the fill
        // would cover it.
        p->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), MyColors::bg_gray());
    };
    hooks.paintText = [self](QPainter *p, const QRect &text, const QStyleOptionViewItem &option,
                             const QModelIndex &index) {
        const BERow *row = self ? self->rowAt(self->m_model->gridRow(index.row())) : nullptr;
        if (row)
            self->_paintNameText(p, text.adjusted(0, 0, -4, 0), option.font, *row);
    };
    hooks.paintHeader = [self](QPainter *p, const QRect &cell, const QStyleOptionViewItem &option,
                               const QModelIndex &index) {
        const BERow *row = self ? self->rowAt(self->m_model->gridRow(index.row())) : nullptr;
        if (!row)
            return;
        // The folder in the check box's place; the picture's place stays empty.
        const QRect box(cell.right() - 2 - 26 + 1, cell.top(), 26, cell.height());
        // The box is 26 wide and ends 2 before the cell's right edge: with cell.right() at 199 it
        // spans 172 to 197. Half of the icon's 15 is taken from the centre on both axes.
        MyIcons::paint(MyIcons::Kind::Folder, *p, QRectF(box.center().x() - 7.5, box.center().y() - 7.5, 15, 15),
                       MyColors::text_gray());
        // A collapsed name column has room for the folder alone.
        if (self->m_view->collapsed())
            return;
        const BENameCell::Layout l = BENameCell::layoutOf(cell, false, false);
        // The title runs from the layout's text edge to 4 before the folder box: from 10 with the
        // box at 172, the width is 158.
        self->_paintNameText(p, QRect(l.text.left(), cell.top(), box.left() - 4 - l.text.left(), cell.height()),
                             option.font, *row);
    };
}

// Paints the name, wrapped and centred in height, with the second line beneath it. Shared by
// paintText and paintHeader, so product, variant and header rows keep the same measures.
void ActivityBulkEdit::_paintNameText(QPainter *p, const QRect &area, const QFont &base, const BERow &row)
{
    if (area.width() <= 8)
        return;
    QFont nameFont = base;
    nameFont.setPixelSize(12);
    nameFont.setWeight(row.isHeader ? QFont::Bold : QFont::Medium);
    QFont subFont = base;
    subFont.setPixelSize(10);
    const QString sub = m_state->_subTitle(row);
    const int nameLine = QFontMetrics(nameFont).lineSpacing();
    const int subLine = sub.isEmpty() ? 0 : QFontMetrics(subFont).lineSpacing();
    // Two lines on a variant, four on any other row, as many as the row's height holds.
    const int room = std::max(1, (area.height() - 4 - subLine) / nameLine);
    // At least one line is kept however low the row is. With a height of 80, name lines of 15 and
    // a second line of 12, (80 - 4 - 12) / 15 gives room for 4: a variant still takes 2, another
    // row 4.
    const int maxLines = std::min(row.isSku ? 2 : 4, room);
    QString prefix = row.isSku ? QStringLiteral("↳ ") : QString();
    QFont prefixFont = base;
    prefixFont.setPixelSize(11);
    // The variant mark is the same on every screen: laid out once for the program (its arrow
    // comes from a fallback font, whose search is the dearest part of it).
    static BENameTexts *const marks = new BENameTexts;
    // The mark's width is taken off the wrapping width below, so it is part of what the cached
    // lines depend on.
    const int prefixWidth = prefix.isEmpty() ? 0 : marks->width(prefixFont, prefix);
    // Laid out once per name, width and line count: the column repaints often, the names stay.
    const QString cacheKey = row.name + u'\x1f' + QString::number(area.width() - prefixWidth) + u'\x1f'
                             + QString::number(maxLines) + u'\x1f' + QString::number(nameFont.pixelSize());
    auto cached = m_nameLines.constFind(cacheKey);
    if (cached == m_nameLines.constEnd()) {
        // The whole cache is dropped once it has passed 4096 entries, which bounds its memory; the
        // names on screen are simply wrapped again as they repaint.
        if (m_nameLines.size() > 4096)
            m_nameLines.clear();
        cached =
            m_nameLines.insert(cacheKey, TextLines::wrap(row.name, nameFont, area.width() - prefixWidth, maxLines));
    }
    const QStringList lines = *cached;
    const int total = int(lines.size()) * nameLine + subLine;
    // Two name lines of 15 and a second line of 12 make 42; in a height of 60 they start 9 below
    // the top. A text taller than the area starts at its top.
    int y = area.top() + std::max(0, (area.height() - total) / 2);
    p->save();
    // What does not fit is cut at the area's edge and cannot paint over the neighbouring row;
    // restore lifts the clip again.
    p->setClipRect(area);
    for (int i = 0; i < lines.size(); ++i) {
        QRect lineRect(area.left(), y, area.width(), nameLine);
        if (i == 0 && prefixWidth > 0) {
            p->setPen(MyColors::text_gray());
            marks->drawRight(p, lineRect, prefixFont, prefix);
        }
        p->setPen(row.isHeader ? MyColors::text_gray() : MyColors::text_black());
        // Every line is moved in by the mark's width, not just the first, so wrapped lines of a
        // variant align under its name and not under the arrow.
        m_nameTexts->drawRight(p, lineRect.adjusted(0, 0, -prefixWidth, 0), nameFont, lines[i]);
        y += nameLine;
    }
    if (!sub.isEmpty()) {
        p->setPen(MyColors::text_gray());
        // The loop has left y just below the last name line. This line is shortened to fit instead
        // of wrapped, as its height was counted as one line.
        m_nameTexts->drawRightElided(p, QRect(area.left(), y, area.width(), subLine), subFont, sub);
    }
    p->restore();
}

void ActivityBulkEdit::installRowPicks()
{
    _ActivityBulkEditState *st = m_state.get();
    // The corner's box at its right edge, then the title; the chevron at the left edge.
    QHeaderView *corner = m_view->names()->horizontalHeader();
    MyCheckBox::Options all;
    // The box's new value is ignored: the state decides what toggling means, and _rowPicksChanged
    // then sets the box to the result.
    all.onChanged = [this, st](bool) {
        st->_toggleSelectAll();
        _rowPicksChanged();
    };
    m_selectAll = new MyCheckBox(all, corner);
    m_selectAll->setObjectName(QStringLiteral("bulkEditSelectAll"));
    m_selectAll->setToolTip(QStringLiteral("انتخاب همه / لغو انتخاب"));
    // In a right-to-left header 200 wide, a box 20 wide goes to x = 176, which leaves 4 at the
    // right edge; otherwise it starts at 4.
    const auto place = [this, corner] {
        const QSize size = m_selectAll->sizeHint();
        const int x = corner->isRightToLeft() ? corner->width() - size.width() - 4 : 4;
        m_selectAll->setGeometry(x, (corner->height() - size.height()) / 2, size.width(), size.height());
    };
    connect(corner, &QHeaderView::geometriesChanged, this, place);
    connect(corner, &QHeaderView::sectionResized, this, place);
    // The signals tell of later changes only, so the first placing is done by hand.
    place();
    m_cornerMarks = new BEHeaderMarks(corner, [this] { return m_view && m_view->collapsed(); });
    connect(corner, &QHeaderView::sectionResized, m_cornerMarks, qOverload<>(&QWidget::update));

    QHeaderView *header = m_view->body()->horizontalHeader();
    m_headerMarks = new BEHeaderMarks(
        header,
        [st]() -> std::optional<BEHeaderMarks::Sort> {
            // The sort is read from the state when the marks ask for it, so sortBy and _sortNone
            // need not pass it on. No sort key means no mark.
            if (!st->_sortKey)
                return std::nullopt;
            return BEHeaderMarks::Sort{*st->_sortKey, st->_sortAsc};
        },
        [this](int section) {
            // A section outside the model's columns gets an empty key instead of a lookup past the
            // end.
            return section >= 0 && section < m_model->columnCount() ? m_model->column(section).key : QString();
        });
    connect(m_model, &QAbstractItemModel::modelReset, m_headerMarks, qOverload<>(&QWidget::update));

    auto *picks = new ActivityBulkEditNamesPicks(this, m_view);
    m_view->names()->viewport()->installEventFilter(picks);
    m_view->body()->installEventFilter(picks);
    // Copies go through the editor's own copy, whose notice names the block.
    m_view->copyHandler = [this](const QRect &block) {
        // A QRect's bottom and right belong to it, so a block at rows 2 to 4 is passed as 2 and 4
        // with nothing to subtract.
        _copyRange(block.top(), block.bottom(), block.left(), block.right());
    };
}

// To be called after a change of the selected rows. The names' backgrounds read the selection
// while painting, so a repaint is enough to show it.
void ActivityBulkEdit::_rowPicksChanged()
{
    // The box is set only when it differs from the state, so a call that came from the box itself
    // does not set it again without need.
    if (m_selectAll && m_selectAll->value() != m_state->_allSelected())
        m_selectAll->setValue(m_state->_allSelected());
    m_view->names()->viewport()->update();
    m_view->body()->viewport()->update();
    _syncBulkBar();
}

void ActivityBulkEdit::_openItem(const BERow &row)
{
    // A variant opens by its own id. A header row is no record of its own, so its productId is
    // used; a plain product row opens by id.
    if (row.isSku)
        SKU::view(row.id);
    else
        Product::view(row.isHeader ? row.productId : row.id);
}

QMenu *ActivityBulkEdit::_cellMenuAtCurrent()
{
    const QModelIndex current = m_view->body()->currentIndex();
    // With no current cell the menu falls back to the first one. In an empty grid row 0 is already
    // past the end, and the result is null.
    const int row = current.isValid() ? current.row() : 0;
    const int col = current.isValid() ? current.column() : 0;
    if (row >= m_model->rowCount() || col >= m_model->columnCount())
        return nullptr;
    const QRect r = m_view->body()->visualRect(m_model->index(row, col));
    // The menu opens at the middle of the cell, since a key press brings no pointer position; the
    // rectangle is in viewport coordinates and has to be mapped to the screen.
    return m_view->cellMenu(row, col, m_view->body()->viewport()->mapToGlobal(r.center()));
}
