#include "bulk/screens/BENameCell.h"

#include "bulk/BERow.h"
#include "bulk/screens/BEImage.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

BENameCell::BENameCell(GridView *view, Hooks hooks)
    : QStyledItemDelegate(view), m_view(view), m_hooks(std::move(hooks)), m_images(new BEImage(this))
{
    QObject::connect(m_images, &BEImage::changed, view, [view] { view->names()->viewport()->update(); });
    view->names()->setItemDelegate(this);
    m_viewport = view->names()->viewport();
    view->names()->viewport()->installEventFilter(this);
    view->names()->viewport()->setMouseTracking(true);
}

bool BENameCell::hasAddButton(const BERow &row) { return !row.isSku && row.isAdvanced; }

BENameCell::Layout BENameCell::layoutOf(const QRect &cell, bool addButton, bool collapsed)
{
    // Right to left, padded 2 on both sides.
    Layout l;
    int right = cell.right() - 2;
    if (addButton && !collapsed) {
        l.add = QRect(right - 24 + 1, cell.center().y() - 12, 24, 24);
        right -= 26;
    }
    l.picture = QRect(right - 34 + 1, cell.top() + std::max(5, (cell.height() - 34) / 2), 34, 34);
    right -= 34 + 4;
    l.text = QRect(cell.left() + 6, cell.top(), std::max(0, right - cell.left() - 6 + 1), cell.height());
    return l;
}

void BENameCell::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect r = option.rect;
    const bool header = index.data(GridModel::HeaderRowRole).toBool();
    p->fillRect(r, header ? MyColors::bg_gray() : MyColors::bg_white());
    if (!header && index.row() % 2 == 1)
        p->fillRect(r, MyColors::bg_light());
    if (index.row() == m_view->dropRow())
        p->fillRect(r, MyColors::withAlpha(MyColors::color_primary(), 0.12));
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::bg_gray());
    const BERow *row = m_hooks.rowOf ? m_hooks.rowOf(index.row()) : nullptr;
    const bool collapsed = m_view->collapsed();
    const Layout l = layoutOf(r, row && hasAddButton(*row), collapsed);
    if (row) {
        BEImage::Input in;
        in.size = 100;
        in.icon = MyIcons::Kind::Camera;
        in.showAddText = false;
        in.canFetch = true;
        if (m_hooks.picture)
            m_hooks.picture(*row, in.bytes, in.path, in.version, in.highlight);
        m_images->paint(p, l.picture, row->key(), in);
        if (!l.add.isEmpty())
            MyIcons::paint(MyIcons::Kind::Add, *p, QRectF(l.add).adjusted(3.5, 3.5, -3.5, -3.5),
                           MyColors::color_attention());
    }
    if (!collapsed && l.text.width() > 8) {
        QFont f = option.font;
        f.setPixelSize(13);
        f.setBold(header);
        p->setFont(f);
        p->setPen(header ? MyColors::text_gray() : MyColors::text_black());
        p->drawText(l.text, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, l.text.width()));
    }
    p->restore();
}

bool BENameCell::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_viewport || watched != m_viewport.data())
        return QStyledItemDelegate::eventFilter(watched, event);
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
    const auto hit = [&](const QPoint &pos, const BERow **row) -> Layout {
        const QModelIndex index = names->indexAt(pos);
        *row = index.isValid() && m_hooks.rowOf ? m_hooks.rowOf(index.row()) : nullptr;
        if (!*row)
            return {};
        return layoutOf(names->visualRect(index), hasAddButton(**row), m_view->collapsed());
    };
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        const BERow *row = nullptr;
        const Layout l = hit(me->position().toPoint(), &row);
        if (!row)
            break;
        if (me->button() == Qt::LeftButton && l.add.contains(me->position().toPoint())) {
            if (m_hooks.onAdd)
                m_hooks.onAdd(*row);
            return true;
        }
        if (l.picture.contains(me->position().toPoint())) {
            if (me->button() == Qt::LeftButton && m_hooks.onPicture)
                m_hooks.onPicture(*row);
            else if (me->button() == Qt::RightButton && m_hooks.onPictureMenu)
                m_hooks.onPictureMenu(*row);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const BERow *row = nullptr;
        const Layout l = hit(me->position().toPoint(), &row);
        if (row && (l.picture.contains(me->position().toPoint()) || l.add.contains(me->position().toPoint())))
            return true;
        break;
    }
    case QEvent::ToolTip: {
        auto *he = static_cast<QHelpEvent *>(event);
        const BERow *row = nullptr;
        const Layout l = hit(he->pos(), &row);
        if (row && l.add.contains(he->pos())) {
            QToolTip::showText(he->globalPos(), QStringLiteral("افزودن تنوع به این کالا"), names->viewport(), l.add);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
