#include "ui/grid/GridCellDelegate.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BEStyle.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

GridCellDelegate::GridCellDelegate(GridView *view, GridModel *model)
    : QStyledItemDelegate(view), m_view(view), m_model(model)
{ }

void GridCellDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QColor bg = MyColors::bg_white();
    p->fillRect(r, bg);
    QFont f = option.font;
    f.setPixelSize(13);
    p->setFont(f);
    if (index.data(GridModel::HeaderRowRole).toBool()) {
        // A header row is one strip over the whole width; its text stands in the name column.
        p->fillRect(r, MyColors::bg_light());
        p->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QRectF box = QRectF(r).adjusted(insetX, insetY, -insetX, -insetY - (showOld ? 20 : 0));
    const QString error = index.data(GridModel::ErrorRole).toString();
    const QString warning = index.data(GridModel::WarningRole).toString();
    const bool hasEntry = index.data(GridModel::HasEntryRole).toBool();
    const bool dash = index.data(GridModel::DashRole).toBool();
    const QString lock = index.data(GridModel::LockReasonRole).toString();
    const auto kind = GridKind(index.data(GridModel::KindRole).toInt());

    QColor fill = MyColors::bg_light();
    if (!lock.isEmpty() || dash)
        fill = MyColors::bg_gray();
    if (hasEntry)
        fill = BEStyle::fieldChanged();
    if (!error.isEmpty())
        fill = BEStyle::bgCellError();
    const QVariant own = index.data(GridModel::FillRole);
    if (own.canConvert<QColor>() && own.value<QColor>().isValid())
        fill = own.value<QColor>();
    QPainterPath path;
    path.addRoundedRect(box, 9, 9);
    p->fillPath(path, MyColors::bg_white());
    p->fillPath(path, fill);
    if (!error.isEmpty())
        p->strokePath(path, QPen(MyColors::red(), 1.4));
    else if (!warning.isEmpty())
        p->strokePath(path, QPen(MyColors::color_attention_text(), 1.2));
    if (selected)
        p->fillPath(path, MyColors::withAlpha(MyColors::color_primary(), 0.16));
    if (option.state & QStyle::State_HasFocus)
        p->strokePath(path, QPen(MyColors::legibleOn(MyColors::color_primary(), bg), 2));

    QColor text = MyColors::text_black();
    const QVariant ownText = index.data(GridModel::TextColorRole);
    if (ownText.canConvert<QColor>() && ownText.value<QColor>().isValid())
        text = ownText.value<QColor>();
    const QRectF inner = box.adjusted(8, 0, -8, 0);
    if (!lock.isEmpty()) {
        MyIcons::paint(MyIcons::Kind::Lock, *p, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16),
                       MyColors::text_gray());
    } else if (dash) {
        p->setPen(MyColors::text_gray());
        p->drawText(box, Qt::AlignCenter, QStringLiteral("—"));
    } else if (kind == GridKind::Boolean) {
        const bool on = index.data(GridModel::EntryRole).toString() == QLatin1String("1");
        const QRectF tick(box.center().x() - 10, box.center().y() - 10, 20, 20);
        QPainterPath tp;
        tp.addRoundedRect(tick, 4, 4);
        const QColor accent = MyColors::legibleOn(MyColors::color_primary(), bg);
        if (on) {
            p->fillPath(tp, accent);
            MyIcons::paint(MyIcons::Kind::Check, *p, tick.adjusted(2, 2, -2, -2), MyColors::textOn(accent));
        } else {
            p->strokePath(tp, QPen(MyColors::text_gray(), 1.6));
        }
    } else {
        QString s = index.data(Qt::DisplayRole).toString();
        QRectF area = inner;
        if (kind == GridKind::Picker) {
            const QRectF arrow(inner.left(), inner.center().y() - 9, 18, 18);
            if (option.direction == Qt::RightToLeft)
                MyIcons::paint(MyIcons::Kind::ExpandMore, *p, arrow, MyColors::text_gray());
            else
                MyIcons::paint(MyIcons::Kind::ExpandMore, *p, arrow.translated(inner.width() - 18, 0),
                               MyColors::text_gray());
            area.adjust(option.direction == Qt::RightToLeft ? 20 : 0, 0, option.direction == Qt::RightToLeft ? 0 : -20,
                        0);
            if (s.isEmpty()) {
                s = QStringLiteral("انتخاب");
                text = MyColors::hint();
            }
        }
        if (s.isEmpty()) {
            s = index.data(GridModel::HintRole).toString();
            text = MyColors::hint();
        }
        p->setPen(text);
        // One line, plain text; a newline of a pasted cell shows as a space. Numbers and phone
        // numbers read left to right, so "-500" keeps its sign in front.
        s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        QTextOption opt(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        opt.setWrapMode(QTextOption::NoWrap);
        if (kind == GridKind::Number || kind == GridKind::Price || kind == GridKind::Phone)
            opt.setTextDirection(Qt::LeftToRight);
        p->drawText(area, QFontMetrics(f).elidedText(s, Qt::ElideRight, int(area.width())), opt);
    }
    if (showOld && hasEntry) {
        const QString old = index.data(GridModel::OldValueRole).toString();
        if (!old.isEmpty()) {
            QFont small = f;
            small.setPixelSize(11);
            p->setFont(small);
            p->setPen(MyColors::text_gray());
            const QRectF line(r.left() + 6, box.bottom() + 2, r.width() - 12, 16);
            p->drawText(line, Qt::AlignCenter, QFontMetrics(small).elidedText(old, Qt::ElideRight, int(line.width())));
        }
    }
    p->restore();
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new GridCellEditor(m_model->column(index.column()), parent);
    edit->installEventFilter(const_cast<GridCellDelegate *>(this));
    m_view->editorOpened(index);
    return edit;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<GridCellEditor *>(editor);
    if (!edit->property("opened").toBool()) {
        edit->setProperty("opened", true);
        const QString typed = m_view->takeTypedStart();
        edit->open(index.data(GridModel::EntryRole).toString());
        if (!typed.isNull())
            edit->clear(); // a key typed on a closed cell replaces the text
    }
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<GridCellEditor *>(editor);
    QString t = edit->text();
    if (m_model->column(index.column()).isNumeric())
        t.remove(QLatin1Char(',')); // stored as typed digits; shown regrouped
    model->setData(index, t.isEmpty() ? QVariant() : QVariant(t), Qt::EditRole);
}

void GridCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(insetX + 1, insetY + 1, -insetX - 1, -insetY - 1 - (showOld ? 20 : 0)));
}

bool GridCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<GridCellEditor *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool up = key->modifiers() & Qt::ShiftModifier;
            emit commitData(edit);
            emit closeEditor(edit, QAbstractItemDelegate::NoHint);
            m_view->focusNext(up);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Commits and moves to the next cell in reading order; no editor opens there.
            emit commitData(edit);
            emit closeEditor(edit, QAbstractItemDelegate::NoHint);
            m_view->moveCurrentColumn(key->key() == Qt::Key_Tab ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Back to the opening text, recording nothing.
            edit->setText(edit->openingText());
            emit closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
