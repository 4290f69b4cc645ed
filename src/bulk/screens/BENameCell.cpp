/*
 * Draws the cells of a grid's name column and turns clicks on their small parts into hook calls.
 * One object is both the column's delegate and the event filter of its viewport. Painting and hit
 * testing take their rectangles from the same layoutOf(), so a part reacts where it is drawn. What
 * a row contains is asked from the partsOf hook each time and not stored here.
 */
#include "bulk/screens/BENameCell.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/GridModel.h"
#include "ui/MyCheckBox.h"
#include "ui/grid/GridView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

// The view is the parent and so owns the delegate. Mouse events go to the table's viewport, so the
// filter is installed there and not on the table itself.
BENameCell::BENameCell(GridView *view, Hooks hooks)
    : QStyledItemDelegate(view), m_view(view), m_hooks(std::move(hooks)), m_images(new BEImage(this))
{
    // Repaints the whole column, as the signal is not tied to a row here.
    QObject::connect(m_images, &BEImage::changed, view, [view] { view->names()->viewport()->update(); });
    view->names()->setItemDelegate(this);
    m_viewport = view->names()->viewport();
    view->names()->viewport()->installEventFilter(this);
    view->names()->viewport()->setMouseTracking(true);
}

// Places the parts from the right edge inwards; an absent part gets an empty rectangle and takes
// no room. For a cell at 0 that is 200 wide and 44 high, with check, add and more but no issue:
// check 172 to 197, add 146 to 169, picture 110 to 143, more 86 to 105, text 6 to 83. Collapsed
// cells leave out add, more and text.
BENameCell::Layout BENameCell::layoutOf(const QRect &cell, const Parts &parts, bool collapsed)
{
    // Right to left, padded 2 on both sides.
    Layout l;
    // QRect::right() is the last pixel inside the cell, hence the + 1 wherever a left edge is
    // worked out from it.
    int right = cell.right() - 2;
    if (parts.check) {
        l.check = QRect(right - 26 + 1, cell.top(), 26, cell.height());
        right -= 28;
    }
    if (parts.add && !collapsed) {
        l.add = QRect(right - 24 + 1, cell.center().y() - 12, 24, 24);
        right -= 26;
    }
    // Centred in tall cells but at least 5 below the top: a height of 60 gives 13, a height of 40
    // would give 3 and gets 5.
    l.picture = QRect(right - 34 + 1, cell.top() + std::max(5, (cell.height() - 34) / 2), 34, 34);
    right -= 34 + 4;
    if (parts.issue != Issue::None) {
        l.issue = QRect(right - 18 + 1, cell.center().y() - 9, 18, 18);
        right -= 20;
    }
    if (parts.more && !collapsed) {
        l.more = QRect(right - 20 + 1, cell.center().y() - 12, 20, 24);
        right -= 22;
    }
    if (!collapsed)
        l.text = QRect(cell.left() + 6, cell.top(), std::max(0, right - cell.left() - 6 + 1), cell.height());
    return l;
}

// Shortcut for when just the add button matters; the other parts keep the defaults of Parts.
BENameCell::Layout BENameCell::layoutOf(const QRect &cell, bool addButton, bool collapsed)
{
    Parts parts;
    parts.add = addButton;
    return layoutOf(cell, parts, collapsed);
}

// Without a hook, or when it refuses the row, the result has empty rectangles, which contain no
// point, so clicks there hit no part.
BENameCell::Layout BENameCell::layoutAt(int viewRow) const
{
    Parts parts;
    if (!m_hooks.partsOf || !m_hooks.partsOf(viewRow, parts))
        return {};
    QTableView *names = m_view->names();
    // visualRect() is in viewport coordinates, the same as the mouse positions this is compared
    // with.
    return layoutOf(names->visualRect(names->model()->index(viewRow, 0)), parts, m_view->collapsed());
}

// Works from back to front: background, drop tint, parts, then text. The painter is saved and
// restored because fonts, pens and hints change on the way and the next cell shares it.
void BENameCell::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect r = option.rect;
    const bool header = index.data(GridModel::HeaderRowRole).toBool();
    // Header rows keep the built-in background even when a hook is set.
    if (m_hooks.paintBackground && !header) {
        m_hooks.paintBackground(p, r, index.row());
    } else {
        p->fillRect(r, header ? MyColors::bg_gray() : MyColors::bg_white());
        if (!header && index.row() % 2 == 1)
            p->fillRect(r, MyColors::bg_light());
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::bg_gray());
    }
    // Laid over either background with low opacity, so the stripes or the hook's drawing stay
    // visible.
    if (index.row() == m_view->dropRow())
        p->fillRect(r, MyColors::withAlpha(MyColors::color_primary(), 0.12));
    Parts parts;
    // The hook is not asked about header rows. Their layout is still computed from default parts,
    // because the text rectangle comes from it.
    const bool row = !header && m_hooks.partsOf && m_hooks.partsOf(index.row(), parts);
    const bool collapsed = m_view->collapsed();
    const Layout l = layoutOf(r, parts, collapsed);
    if (row) {
        if (!l.check.isEmpty()) {
            // Over the row's number when there is one, else in the middle.
            const qreal top = parts.number > 0 ? l.check.top() + 7 : l.check.center().y() - 8;
            // With a number, a cell starting at 0 has the box from 7 to 23 and the number in the
            // 14 pixels from 24 on.
            const QRectF box(l.check.center().x() - 8, top, 16, 16);
            p->setRenderHint(QPainter::Antialiasing);
            MyCheckBoxOptions square;
            square.value = parts.checked;
            if (!parts.checked)
                square.color = MyColors::text_gray();
            // Every row's box looks like one of two: copied, not drawn again on each row.
            const QString look = QStringLiteral("check|") + QString::number(int(parts.checked)) + u'|'
                                 + QString::number(square.color.value_or(MyColors::text_black()).rgba()) + u'|'
                                 + QString::number(square.color.value_or(MyColors::color_attention()).rgba()) + u'|'
                                 + QString::number(MyColors::bg_white().rgba());
            // The key has to hold everything that changes the look, here the state and the
            // colours; a theme change then leads to a new picture instead of a stale one.
            m_pictures.draw(p, box, look,
                            [&square](QPainter &q, const QRectF &r) { MyCheckBox::paintSquare(q, r, square); });
            if (parts.number > 0) {
                QFont f = option.font;
                f.setPixelSize(10);
                p->setFont(f);
                p->setPen(MyColors::text_gray());
                p->drawText(QRect(l.check.left(), int(box.bottom()) + 1, l.check.width(), 14), Qt::AlignCenter,
                            QString::number(parts.number));
            }
        }
        m_images->paint(p, l.picture, parts.key, parts.picture);
        if (!l.add.isEmpty())
            MyIcons::paint(MyIcons::Kind::Add, *p, QRectF(l.add).adjusted(3.5, 3.5, -3.5, -3.5),
                           MyColors::color_attention());
        if (!l.issue.isEmpty())
            MyIcons::paint(parts.issue == Issue::Error ? MyIcons::Kind::Info : MyIcons::Kind::Warning, *p,
                           QRectF(l.issue),
                           parts.issue == Issue::Error ? MyColors::red() : MyColors::color_attention());
        if (!l.more.isEmpty())
            MyIcons::paint(MyIcons::Kind::More, *p, QRectF(l.more).adjusted(1, 3, -1, -3), MyColors::text_gray());
    }
    // The header hook gets the full cell and draws it alone. Without it, a header falls through to
    // the plain text below, in bold grey.
    if (header && m_hooks.paintHeader) {
        m_hooks.paintHeader(p, r, option, index);
    } else if (!l.text.isEmpty() && l.text.width() > 8) {
        if (row && m_hooks.paintText) {
            m_hooks.paintText(p, l.text, option, index);
        } else {
            QFont f = option.font;
            f.setPixelSize(13);
            f.setBold(header);
            p->setFont(f);
            p->setPen(header ? MyColors::text_gray() : MyColors::text_black());
            p->drawText(l.text, Qt::AlignRight | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, l.text.width()));
        }
    }
    p->restore();
}

// Returning true keeps an event from the table, so a click on a part does not also select or edit;
// anything else goes on to the base class.
bool BENameCell::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_viewport || watched != m_viewport.data())
        return QStyledItemDelegate::eventFilter(watched, event);
    // Sorts out the frequent events, such as mouse moves, before any row lookup is done.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ToolTip:
        break;
    default:
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    QTableView *names = m_view->names();
    // The empty area below the last row has no valid index; it gives row -1 and an empty layout.
    const auto hit = [&](const QPoint &pos, int *viewRow) -> Layout {
        const QModelIndex index = names->indexAt(pos);
        *viewRow = index.isValid() ? index.row() : -1;
        return *viewRow >= 0 ? layoutAt(*viewRow) : Layout();
    };
    // Reports the event as handled even when the hook is unset, so a part without an action still
    // shields the table from the click.
    const auto run = [](const std::function<void(int)> &fn, int viewRow) {
        if (fn)
            fn(viewRow);
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint at = me->position().toPoint();
        int viewRow = -1;
        const Layout l = hit(at, &viewRow);
        if (viewRow < 0)
            break;
        const bool left = me->button() == Qt::LeftButton;
        // A click with another button is swallowed without calling the hook; the same holds for
        // add and more.
        if (l.check.contains(at))
            return !left || run(m_hooks.onCheck, viewRow);
        if (l.add.contains(at))
            return !left || run(m_hooks.onAdd, viewRow);
        if (l.more.contains(at))
            return !left || run(m_hooks.onMore, viewRow);
        // The picture is the part with a second action: any button other than the left one asks
        // for its menu.
        if (l.picture.contains(at))
            return run(left ? m_hooks.onPicture : m_hooks.onPictureMenu, viewRow);
        // Shows at once, on a click, the text that hovering would bring up after a delay.
        if (l.issue.contains(at)) {
            if (m_hooks.issueText)
                QToolTip::showText(me->globalPosition().toPoint(), m_hooks.issueText(viewRow), names->viewport(),
                                   l.issue, kIssueTipMs);
            return true;
        }
        break;
    }
    // Swallows the press on a part, while the action waits for the release. Qt sends a double
    // click as press, release, double click, release, so the hook runs twice for it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint at = me->position().toPoint();
        int viewRow = -1;
        const Layout l = hit(at, &viewRow);
        if (viewRow >= 0)
            for (const QRect &part : {l.check, l.add, l.picture, l.issue, l.more})
                if (part.contains(at))
                    return true;
        break;
    }
    // Check box and picture have no tip here and, like the text, are left to the base class. An
    // issue without an issueText hook goes the same way.
    case QEvent::ToolTip: {
        auto *he = static_cast<QHelpEvent *>(event);
        int viewRow = -1;
        const Layout l = hit(he->pos(), &viewRow);
        if (viewRow < 0)
            break;
        if (l.add.contains(he->pos())) {
            QToolTip::showText(he->globalPos(), QStringLiteral("افزودن تنوع به این کالا"), names->viewport(), l.add);
            return true;
        }
        if (l.issue.contains(he->pos()) && m_hooks.issueText) {
            QToolTip::showText(he->globalPos(), m_hooks.issueText(viewRow), names->viewport(), l.issue, kIssueTipMs);
            return true;
        }
        if (l.more.contains(he->pos())) {
            QToolTip::showText(he->globalPos(), QStringLiteral("عملیات ردیف"), names->viewport(), l.more);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
