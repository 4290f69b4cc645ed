/*
 * Paints each grid cell from one CellView of the model and runs the cell editor from opening to
 * commit. Painting goes from row background to box, then focus frame, content and old value, and
 * takes boxes, small pictures and laid-out Latin texts from caches filled on first use. The
 * picture cache is emptied on a theme change, which colors() detects, so colors() has to run
 * before a lookup in it. An edit passes through createEditor, setEditorData and setModelData,
 * while eventFilter turns Enter, Tab and Escape into commit, move or revert.
 */
#include "ui/grid/GridCellDelegate.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BEStyle.h"
#include "core/grid/GridModel.h"
#include "ui/MyCheckBox.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridView.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTableView>
#include <QTextOption>

#include <cmath>

// Rows count from 0, so rows 1, 3, 5 get the tint and even rows keep what is under them; selection
// wins over both. QRect::bottom() is the last pixel row inside the rectangle, so the line stays
// within the row.
void GridCellDelegate::paintRowBackground(QPainter *p, const QRect &r, int viewRow, bool selected)
{
    if (selected)
        p->fillRect(r, BEStyle::bgRowSelected());
    else if (viewRow % 2 == 1)
        p->fillRect(r, MyColors::bg_light());
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::bg_gray());
}

GridCellDelegate::GridCellDelegate(GridView *view, GridModel *model)
    : QStyledItemDelegate(view), m_view(view), m_model(model)
{ }

void GridCellDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridModel::CellView cell = m_model->cellView(index.row(), index.column(), showOld);
    const Colors &c = colors();
    const QRect r = option.rect;
    if (cell.header) {
        // A header row is one strip over the whole width; its text stands in the name column.
        p->fillRect(r, c.light);
        return;
    }
    p->save();
    // A view row for which gridRow is negative is no row of the grid, so the callback is not asked
    // about it. An invalid colour from the callback leaves the background as it is.
    if (const auto &rowBackground = m_model->config().rowBackground;
        rowBackground && m_model->gridRow(index.row()) >= 0) {
        const QColor back = rowBackground(m_model->gridRow(index.row()));
        if (back.isValid())
            p->fillRect(r, back);
    }
    // The view's own background (the theme's white) is under the cell already.
    QFont f = option.font;
    f.setPixelSize(13);
    p->setFont(f);
    const bool selected = option.state & QStyle::State_Selected;
    // With the default insets a cell of 100 x 60 gets a box of 94 x 48. With showOld the bottom
    // gives up 20 px more, leaving 94 x 28 and room for the old value below.
    const QRectF box = QRectF(r).adjusted(insetX, insetY, -insetX, -insetY - (showOld ? 20 : 0));
    const bool locked = !cell.state.lockReason.isEmpty();
    const bool dash = cell.state.dash;

    // The later test wins: locked or dashed, then a cell with an entry, then an error, and last a
    // valid fill given by the model. So a changed cell with an error shows the error colour.
    QColor fill = c.light;
    if (locked || dash)
        fill = c.gray;
    if (cell.hasEntry)
        fill = c.changed;
    if (!cell.error.isEmpty())
        fill = c.error;
    if (cell.fill.isValid())
        fill = cell.fill;
    // An error hides a warning: the box gets one border, 1 for the error, 2 for the warning, 0 for
    // none.
    const int border = !cell.error.isEmpty() ? 1 : !cell.warning.isEmpty() ? 2 : 0;
    p->drawPixmap(box.topLeft(), this->box(fill, border, box.size().toSize(), p->device()->devicePixelRatioF()));
    p->setRenderHint(QPainter::Antialiasing); // the box itself comes pre-painted
    // Selection and focus are drawn over the copied box, not into it, so the cached boxes need no
    // variant for them.
    if (selected || (option.state & QStyle::State_HasFocus)) {
        p->setBrush(selected ? c.selected : Qt::transparent);
        p->setPen((option.state & QStyle::State_HasFocus) ? QPen(c.accent, 2) : QPen(Qt::NoPen));
        p->drawRoundedRect(box, 9, 9);
    }
    p->setBrush(Qt::NoBrush);

    QColor text = cell.textColor.isValid() ? cell.textColor : c.text;
    const QRectF inner = box.adjusted(8, 0, -8, 0);
    // Lock and dash come before the kind, so a locked check box or picker shows the lock alone.
    if (locked) {
        drawSign(p, int(MyIcons::Kind::Lock), QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16), c.textGray);
    } else if (dash) {
        p->setPen(c.textGray);
        p->drawText(box, Qt::AlignCenter, QStringLiteral("—"));
    } else if (cell.kind == GridKind::Boolean) {
        // A pending entry overrides the stored text, and anything other than "1" counts as off.
        const bool on = (cell.hasEntry ? cell.entry : cell.text) == QLatin1String("1");
        // The switch as the program's check box draws it.
        drawPicture(p, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16), {.what = on ? 1u : 0u},
                    [on](QPainter &q, const QRectF &square) {
                        MyCheckBoxOptions options;
                        options.value = on;
                        MyCheckBox::paintSquare(q, square, options);
                    });
    } else {
        QString s = cell.text;
        QRectF area = inner;
        const bool rtl = option.direction == Qt::RightToLeft;
        if (cell.kind == GridKind::Picker) {
            const int sign = m_model->column(index.column()).pickerIcon;
            if (sign >= 0) {
                const QRectF icon(rtl ? inner.left() : inner.right() - 14, inner.center().y() - 7, 14, 14);
                drawSign(p, sign, icon, c.textGray);
            } else {
                const QRectF arrow(rtl ? inner.left() : inner.right() - 18, inner.center().y() - 9, 18, 18);
                drawSign(p, int(MyIcons::Kind::ExpandMore), arrow, c.textGray);
            }
            // The sign stands at the text's trailing edge, left in a right-to-left view. The 20 px
            // taken there hold the 14 px sign or the 18 px arrow plus a gap.
            area.adjust(rtl ? 20 : 0, 0, rtl ? 0 : -20, 0);
            if (s.isEmpty()) {
                // The grid's own placeholder (a column title), else the plain word.
                s = cell.hint.isEmpty() ? QStringLiteral("انتخاب") : cell.hint;
                text = c.hint;
            }
        } else if (const int sign = m_model->column(index.column()).pickerIcon;
                   sign >= 0 && cell.kind != GridKind::Text) {
            const QRectF icon(rtl ? inner.left() : inner.right() - 14, inner.center().y() - 7, 14, 14);
            drawSign(p, sign, icon, c.textGray);
            area.adjust(rtl ? 18 : 0, 0, rtl ? 0 : -18, 0);
        }
        if (s.isEmpty()) {
            s = cell.hint;
            text = c.hint;
        }
        if (!s.isEmpty()) {
            p->setPen(text);
            // One line, plain text; a newline of a pasted cell shows as a space. Numbers and
            // phone numbers read left to right, so "-500" keeps its sign in front.
            s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            QTextOption opt(cell.align);
            opt.setWrapMode(QTextOption::NoWrap);
            if (cell.kind == GridKind::Number || cell.kind == GridKind::Price || cell.kind == GridKind::Phone)
                opt.setTextDirection(Qt::LeftToRight);
            // A text of Latin letters, digits and signs (the numbers) is laid out once and kept:
            // a keystroke repaints the same texts again and again. Other scripts go on through
            // drawText, whose placement of a fallback font's line a kept text misses by a pixel.
            const QStaticText *laid = laidOut(s, f, opt.textDirection());
            // A kept line is drawn whole, so it is used only if it fits; a wider one takes the
            // other branch.
            if (laid && laid->size().width() <= area.width()) {
                const QSizeF size = laid->size();
                // Turns leading and trailing into real left and right for the text's own
                // direction, which for numbers is left to right even in a right-to-left view.
                const Qt::Alignment a = QStyle::visualAlignment(opt.textDirection(), cell.align);
                const qreal x = (a & Qt::AlignHCenter) ? area.left() + (area.width() - size.width()) / 2
                                : (a & Qt::AlignRight) ? area.right() - size.width()
                                                       : area.left();
                // Centred as drawText centres a line: by the font's height, without the leading.
                p->drawStaticText(QPointF(x, area.top() + (area.height() - m_textHeight) / 2 - m_textLeading), *laid);
            } else {
                // Other scripts keep their width, their cut and their shaped line per text: the
                // rows of a screen often repeat a cut name, and a repaint shapes nothing again.
                m_cellTexts.drawFitted(p, area, s, opt, f);
            }
        }
    }
    // The line takes 16 px starting 2 px under the box, so it ends inside the 20 px that showOld
    // kept free.
    if (showOld && !cell.oldValue.isEmpty()) {
        QFont small = f;
        small.setPixelSize(11);
        p->setFont(small);
        p->setPen(c.textGray);
        const QRectF line(r.left() + 6, box.bottom() + 2, r.width() - 12, 16);
        p->drawText(line, Qt::AlignCenter,
                    QFontMetrics(small).elidedText(cell.oldValue, Qt::ElideRight, int(line.width())));
    }
    p->restore();
}

const GridCellDelegate::Colors &GridCellDelegate::colors() const
{
    // Several of the theme's colours are worked out for contrast at each call: read once per
    // theme, not once per cell.
    if (m_colorsTheme != G::selected_theme_id) {
        m_colorsTheme = G::selected_theme_id;
        m_colors.bg = MyColors::bg_white();
        m_colors.light = MyColors::bg_light();
        m_colors.gray = MyColors::bg_gray();
        m_colors.changed = BEStyle::fieldChanged();
        m_colors.error = BEStyle::bgCellError();
        m_colors.selected = MyColors::withAlpha(MyColors::color_primary(), 0.16);
        m_colors.accent = MyColors::legibleOn(MyColors::color_primary(), m_colors.bg);
        m_colors.onAccent = MyColors::textOn(m_colors.accent);
        m_colors.text = MyColors::text_black();
        m_colors.textGray = MyColors::text_gray();
        m_colors.hint = MyColors::hint();
        m_boxes.clear();
    }
    return m_colors;
}

// Returns a reference into the cache, good only until the next insert or clear, so the caller
// draws it at once.
const QPixmap &GridCellDelegate::box(const QColor &fill, int border, QSize size, qreal dpr) const
{
    // Boxes share m_boxes with the small pictures. The ratio here leaves the top bit clear, while
    // drawPicture sets it, so the two sorts of key cannot meet.
    const PictureKey key{.what = 0x100u | quint32(border),
                         .color = fill.rgba(),
                         .size = quint32(size.width()) << 16 | quint32(size.height()),
                         .ratio = quint32(qRound(dpr * 100)) << 1};
    auto it = m_boxes.find(key);
    if (it != m_boxes.end())
        return *it;
    // The whole cache is dropped once it holds more than 256 pictures; those still in use are
    // painted again when next asked for.
    if (m_boxes.size() > 256)
        m_boxes.clear();
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    // Half of the widest pen, 1.4 / 2 = 0.7, falls outside the outline; the inset keeps it within
    // the pixmap.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.7, 0.7, -0.7, -0.7);
    q.setPen(Qt::NoPen);
    // A translucent fill gets the theme's white beneath it, so that the row's tint does not show
    // through the box.
    if (fill.alpha() < 255) {
        q.setBrush(MyColors::bg_white());
        q.drawRoundedRect(r, 9, 9);
    }
    q.setBrush(fill);
    if (border == 1)
        q.setPen(QPen(MyColors::red(), 1.4));
    else if (border == 2)
        q.setPen(QPen(MyColors::color_attention_text(), 1.2));
    q.drawRoundedRect(r, 9, 9);
    q.end();
    return *m_boxes.insert(key, pm);
}

namespace {
constexpr int gridCellDelegatePicturePad = 2;
} // namespace

// Looks the picture up by look, size, pixel ratio and position within a pixel, calls draw on a
// miss, and copies the result to whole device pixels. What draw paints must depend on nothing
// outside the key, or a copy made for another cell would be shown.
void GridCellDelegate::drawPicture(QPainter *p, const QRectF &rect, PictureKey key,
                                   const std::function<void(QPainter &, const QRectF &)> &draw) const
{
    colors(); // a new theme drops the pictures of the old one
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Drawn at the rectangle's own fraction of a pixel, so that the copy matches the picture
    // drawn in place to the pixel.
    const QPointF at = p->transform().map(rect.topLeft()) * ratio;
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    const QPointF part = at - whole;
    // Sizes are kept in quarter pixels, so 16 becomes 64. The fractions are kept in eighths, 0 to
    // 8, which fits the 4 bits each has: 0.75 becomes 6.
    key.size = quint32(qRound(rect.width() * 4)) << 16 | quint32(qRound(rect.height() * 4));
    key.ratio = quint32(qRound(ratio * 100)) << 8 | quint32(qRound(part.x() * 8)) << 4 | quint32(qRound(part.y() * 8))
                | 1u << 31;
    auto it = m_boxes.find(key);
    if (it == m_boxes.end()) {
        if (m_boxes.size() > 256)
            m_boxes.clear();
        // With room around it for a pen that reaches over the rectangle's edge.
        QPixmap pixmap(int(std::ceil((rect.width() + 2 * gridCellDelegatePicturePad) * ratio + part.x())),
                       int(std::ceil((rect.height() + 2 * gridCellDelegatePicturePad) * ratio + part.y())));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter,
             QRectF(part / ratio + QPointF(gridCellDelegatePicturePad, gridCellDelegatePicturePad), rect.size()));
        painter.end();
        it = m_boxes.insert(key, pixmap);
    }
    if (p->transform().type() > QTransform::TxTranslate) {
        draw(*p, rect); // a scaled or turned painter draws in place
        return;
    }
    p->save();
    // The mapped point already holds the painter's translation; leaving the transform on would
    // apply it twice. Dividing by the ratio returns to logical units, and taking off the pad puts
    // the picture, not its margin, at the spot.
    p->resetTransform();
    p->drawPixmap(whole / ratio - QPointF(gridCellDelegatePicturePad, gridCellDelegatePicturePad), *it);
    p->restore();
}

void GridCellDelegate::drawSign(QPainter *p, int kind, const QRectF &rect, const QColor &color) const
{
    drawPicture(p, rect, {.what = 0x200u | quint32(kind), .color = color.rgba()},
                [kind, color](QPainter &q, const QRectF &r) { MyIcons::paint(MyIcons::Kind(kind), q, r, color); });
}

const QStaticText *GridCellDelegate::laidOut(const QString &text, const QFont &font,
                                             Qt::LayoutDirection direction) const
{
    // One character from U+0590 on, where the Hebrew block starts, refuses the whole text. So
    // "1,250" is kept, while Persian digits or a long dash are not.
    for (const QChar ch : text)
        if (ch.unicode() >= 0x0590)
            return nullptr;
    // The keys hold no font, so a new font has to empty the texts of all three directions. The
    // metrics change with it, which paint relies on after the call.
    if (!(font == m_textFont)) {
        m_textFont = font;
        const QFontMetricsF fm(font);
        m_textLeading = fm.leading();
        m_textHeight = fm.height();
        for (auto &texts : m_texts)
            texts.clear();
    }
    // One table for each value of Qt::LayoutDirection: left to right 0, right to left 1, automatic
    // 2.
    QHash<QString, QStaticText> &texts = m_texts[qBound(0, int(direction), 2)];
    auto it = texts.find(text);
    if (it == texts.end()) {
        if (texts.size() > 4096)
            texts.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        QTextOption o;
        o.setWrapMode(QTextOption::NoWrap);
        o.setTextDirection(direction);
        laid.setTextOption(o);
        // paint reads size() before it draws, so the text is laid out here with the font it will
        // be drawn in, after its format and options are set.
        laid.prepare(QTransform(), font);
        it = texts.insert(text, laid);
    }
    // The pointer leads into the table and holds until the next call that inserts or clears; paint
    // uses it straight away.
    return &*it;
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new GridCellEditor(m_model->column(index.column()), parent);
    // The keys of the open editor reach eventFilter through this. The cast is needed because
    // createEditor is const and a filter object is not.
    edit->installEventFilter(const_cast<GridCellDelegate *>(this));
    m_view->editorOpened(index);
    return edit;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<GridCellEditor *>(editor);
    // The view can call this again while the editor is open, when the cell's data changes. The
    // flag lets the first call alone fill the editor, so text being typed is not overwritten.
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
    // A numeric "1,250" is stored as "1250". An editor left empty stores an invalid QVariant
    // rather than an empty string.
    QString t = edit->text();
    if (m_model->column(index.column()).isNumeric())
        t.remove(QLatin1Char(',')); // stored as typed digits; shown regrouped
    model->setData(index, t.isEmpty() ? QVariant() : QVariant(t), Qt::EditRole);
}

void GridCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    // One pixel inside the painted box on each side, so its border stays visible: a 100 x 60 cell
    // gives an editor of 92 x 46, or 92 x 26 with showOld.
    editor->setGeometry(option.rect.adjusted(insetX + 1, insetY + 1, -insetX - 1, -insetY - 1 - (showOld ? 20 : 0)));
}

bool GridCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<GridCellEditor *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool up = key->modifiers() & Qt::ShiftModifier;
            // The cell and whether it is the last open one are read before the commit, since
            // closing and focusNext may change the current index. A negative nextOpenRow means no
            // open cell is left below.
            const QModelIndex c = m_view->body()->currentIndex();
            const bool last = continueBelow && !up && c.isValid() && m_model->nextOpenRow(c.row(), c.column()) < 0;
            emit commitData(edit);
            emit closeEditor(edit, QAbstractItemDelegate::NoHint);
            // The order matters: the value is written, the editor closes, the focus moves, and
            // only then may continueBelow add to the grid.
            m_view->focusNext(up);
            if (last)
                continueBelow(c.row(), c.column());
            // Returning true stops the key here, so the base delegate does not handle it a second
            // time.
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
            // No commitData is emitted on this path, so setModelData is not asked to write
            // anything.
            emit closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
