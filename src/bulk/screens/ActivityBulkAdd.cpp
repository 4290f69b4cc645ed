/*
 * Builds and drives the grid page on which many products are entered at once. A state object holds
 * the rows, columns, selection and findings; the grid model reads it through callbacks, two
 * delegates paint it, and open editors write each change of text straight into it. The state
 * reports back by signals, which the page turns into repaints, row refreshes and a new counter
 * line. Dialogs and editors remember a row by its key and look it up again when they answer,
 * because the row may be gone by then. Without permission the page stops before the grid is built.
 */
#include "bulk/screens/ActivityBulkAdd.h"

#include "account/Access.h"
#include "bulk/BAText.h"
#include "bulk/screens/BASkuDialogs.h"
#include "bulk/screens/BACornerCell.h"
#include "bulk/screens/BAHeaderView.h"
#include "bulk/screens/BANameCell.h"
#include "bulk/screens/BASaveFlow.h"
#include "bulk/screens/BAScroll.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkAddColumnSelector.h"
#include "bulk/screens/BulkAddImportUi.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridNameEntryModel.h"
#include "core/grid/GridNoticeQueue.h"
#include "core/grid/GridPictures.h"
#include "core/grid/GridValidationMarks.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/grid/GridPage.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridCellDelegate.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The two column types are matched by key alone. A key that BAColumns does not know gives nullopt,
// so callers test the result before using it.
std::optional<BAColumn> baColumnOf(const GridColumn &c) { return BAColumns::byKey(c.key); }
bool baIsUnitColumn(const BAColumn &c) { return c.key == QLatin1String("unit") || c.key == QLatin1String("unit_sub"); }

// The frozen name column: one editable name per shown row, after the grid model's rows.
GridNameEntryModel::Source baNameSource(_ActivityBulkAddState *s)
{
    GridNameEntryModel::Source source;
    source.rowCount = [s] { return s->rowCount(); };
    source.name = [s](int r) { return s->_raw(*s->row(r), s->_nameColumn); };
    source.rowKey = [s](int r) { return s->row(r)->key(); };
    source.title = [s] { return s->_nameColumn.title; };
    return source;
}

// The number pad's sign that the kit paints in a number or price cell, at its far (left) end.
QRect baNumPadIcon(const QRect &cell) { return QRect(cell.left() + 11, cell.center().y() - 7, 14, 14); }

// Paints and edits the frozen name cell. Painting and the mouse tests in the page's eventFilter
// take their rectangles from the same parts() and skuButton(), so a click lands on what was drawn;
// a change of layout belongs there and not in one of the two users.
class BANameDelegate : public QStyledItemDelegate
{
public:
    BANameDelegate(ActivityBulkAdd *page, GridView *view) : QStyledItemDelegate(view), m_page(page), m_view(view) { }

    // The name cell from its leading edge: the number, a variant's indent and arrow, the
    // thumbnail, the issue mark, the more button, and the name's tile in the rest.
    using Parts = BANameCell;
    static Parts parts(const QRect &r, bool sku, bool collapsed) { return BANameCell::parts(r, sku, collapsed); }
    // The row is looked up by key because the layout of a variant differs from that of a product.
    // A key that is no longer found is laid out as a product.
    Parts partsOf(const QRect &r, const QModelIndex &index) const
    {
        const BARow *row = m_page->state()->rowByKey(index.data(GridModel::RowKeyRole).toString());
        return parts(r, row && row->isSku, m_view->collapsed());
    }
    static QRect tile(const QRect &r) { return parts(r, false, false).tile; }
    // The button is drawn and hit only on a product row in an uncollapsed column, so the tile is
    // asked for with both flags false. With a tile that starts at x 100, the button covers 105 to
    // 126.
    static QRect skuButton(const QRect &r)
    {
        const QRect t = tile(r);
        return QRect(t.left() + 5, t.center().y() - 11, 22, 22);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect;
        const QString key = index.data(GridModel::RowKeyRole).toString();
        const BARow *row = m_page->state()->rowByKey(key);
        GridCellDelegate::paintRowBackground(p, r, index.row(), m_page->state()->_selected.contains(key));
        if (index.row() == m_view->dropRow())
            p->fillRect(r, MyColors::withAlpha(MyColors::color_attention(), 0.25));
        const Parts at = parts(r, row && row->isSku, m_view->collapsed());
        QFont f = option.font;
        f.setPixelSize(11);
        p->setFont(f);
        p->setPen(MyColors::text_gray());
        // The number of the row in the whole grid, at the leading edge.
        const int gridRow = m_page->gridModel()->gridRow(index.row());
        p->drawText(at.number, Qt::AlignCenter, QString::number(gridRow + 1));
        p->setRenderHint(QPainter::Antialiasing);
        paintCheck(p, at.check, m_page->state()->_selected.contains(key));
        if (!at.arrow.isNull()) {
            // The diagonal arrow turned to point down and to the left, towards the variant.
            p->save();
            // The origin moves to the arrow's centre first, so the half turn spins the icon in
            // place; the 10 by 10 rectangle is centred on that origin.
            p->translate(QRectF(at.arrow).center());
            p->rotate(180);
            MyIcons::paint(MyIcons::Kind::ArrowDiagonal, *p, QRectF(-5, -5, 10, 10), MyColors::text_gray());
            p->restore();
        }
        if (row)
            paintThumb(p, at.thumb, *row, m_page->dragRowKey() == key);
        if (row) {
            const int issue = issueOf(*row);
            if (issue == 2)
                MyIcons::paint(MyIcons::Kind::Info, *p, QRectF(at.mark), MyColors::red());
            else if (issue == 1)
                MyIcons::paint(MyIcons::Kind::Warning, *p, QRectF(at.mark), MyColors::color_attention());
        }
        // A collapsed column keeps the number, check, thumbnail and issue mark and drops the more
        // button, the tile and the name. This early way out needs its own restore to match the
        // save at the top.
        if (m_view->collapsed()) {
            p->restore();
            return;
        }
        MyIcons::paint(MyIcons::Kind::More, *p, QRectF(at.more).adjusted(1, 2, -1, -2), MyColors::text_gray());
        const QString text = index.data().toString().trimmed();
        const QRect t = at.tile;
        // White is laid down first, so a tile colour with some transparency blends with white and
        // not with the row's selection or drop tint.
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_white());
        p->drawRoundedRect(t, 9, 9);
        p->setBrush(text.isEmpty() ? MyColors::bg_gray() : BEStyle::fieldChanged());
        p->drawRoundedRect(t, 9, 9);
        // A finding of the check on the name: red for an error, the accent for a warning.
        const QString nameKey = key + QStringLiteral("|name");
        if (m_page->state()->_errors.contains(nameKey) || m_page->state()->_warnings.contains(nameKey)) {
            p->setBrush(Qt::NoBrush);
            p->setPen(
                QPen(m_page->state()->_errors.contains(nameKey) ? MyColors::red() : MyColors::color_attention(), 1.5));
            // A pen is centred on its path, so the 1.5 wide outline is drawn 0.75 inside the
            // tile's edge; on the edge itself, half of it would fall outside.
            p->drawRoundedRect(QRectF(t).adjusted(0.75, 0.75, -0.75, -0.75), 9, 9);
        }
        f.setPixelSize(13);
        f.setBold(!text.isEmpty());
        p->setFont(f);
        p->setPen(text.isEmpty() ? MyColors::hint() : MyColors::text_black());
        // Emptiness is judged on the trimmed text, so a name of spaces only also shows the column
        // title as a hint. A real name is shown untrimmed.
        const QString shown = text.isEmpty() ? m_page->state()->_nameColumn.title : index.data().toString();
        QRect area = t.adjusted(8, 0, -8, 0);
        if (row && !row->isSku && row->advanced) {
            // The add button of an advanced product opens its variant menu.
            const QRect plus = skuButton(r);
            p->setPen(Qt::NoPen);
            p->setBrush(MyColors::color_attention());
            p->drawEllipse(plus);
            MyIcons::paint(MyIcons::Kind::Add, *p, QRectF(plus).adjusted(3, 3, -3, -3),
                           MyColors::textOn(MyColors::color_attention()));
            // The text gives way to the button: with the tile at x 100 the button ends at 126 and
            // the text area begins at 132 instead of 108.
            area.setLeft(plus.right() + 6);
            // Drawing the circle switched the pen off, so the text colour has to be set again
            // before the name is drawn.
            p->setPen(text.isEmpty() ? MyColors::hint() : MyColors::text_black());
        }
        p->drawText(area, Qt::AlignLeading | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(shown, Qt::ElideRight, area.width()));
        p->restore();
    }

    // 2: the row has errors, 1: warnings only, 0: neither.
    int issueOf(const BARow &row) const
    {
        // Findings are kept in sorted maps under "row key|column key", so lowerBound on the row's
        // prefix lands on its first finding, if it has one, without a walk over the whole map. The
        // bar closes the key: the prefix "r1|" does not match "r12|name".
        const QString prefix = row.key() + QLatin1Char('|');
        const auto has = [&prefix](const QMap<QString, QString> &map) {
            const auto it = map.lowerBound(prefix);
            return it != map.end() && it.key().startsWith(prefix);
        };
        if (has(m_page->state()->_errors))
            return 2;
        return has(m_page->state()->_warnings) ? 1 : 0;
    }
    // The row's findings, errors first, one a line.
    QString issueText(const BARow &row) const
    {
        const QString prefix = row.key() + QLatin1Char('|');
        QStringList lines;
        // The keys are sorted, so the findings of one row lie next to each other and the walk can
        // stop at the first key with another prefix.
        for (const QMap<QString, QString> *map : {&m_page->state()->_errors, &m_page->state()->_warnings})
            for (auto it = map->lowerBound(prefix); it != map->end() && it.key().startsWith(prefix); ++it)
                lines << it.value();
        return lines.join(QLatin1Char('\n'));
    }

    static void paintCheck(QPainter *p, const QRect &box, bool on)
    {
        p->save();
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(MyColors::color_attention());
        } else {
            p->setPen(QPen(MyColors::text_gray(), 1.3));
            p->setBrush(Qt::NoBrush);
        }
        // Half of the 1.3 pen width comes off each side to keep the frame inside the box. The
        // filled box has no pen but uses the same rectangle, so both states share one outline.
        p->drawRoundedRect(QRectF(box).adjusted(0.65, 0.65, -0.65, -0.65), 3, 3);
        if (on)
            MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5), Qt::black);
        p->restore();
    }

    void paintThumb(QPainter *p, const QRect &box, const BARow &row, bool dragged) const
    {
        p->setPen(Qt::NoPen);
        p->setBrush(dragged ? MyColors::color_attention() : MyColors::withAlpha(MyColors::color_primary(), 0.3));
        p->drawRoundedRect(box, 6, 6);
        QPixmap pic;
        // The row's bytes, else (a row that has a picture without its bytes here) the file at
        // its picture address.
        if (!row.image.isEmpty() || row.hasImage) {
            // The version is part of the cache key, such as "r1#3", so a new picture shows only if
            // imageVersion changes with it. Replacing the bytes alone would leave the old
            // thumbnail in place.
            const QString cacheKey = row.key() + QLatin1Char('#') + QString::number(row.imageVersion);
            // A few screenfuls of thumbnails are kept; older ones are made again when shown.
            if (m_thumbs.size() > 200 && !m_thumbs.contains(cacheKey))
                m_thumbs.clear();
            auto it = m_thumbs.find(cacheKey);
            if (it == m_thumbs.end()) {
                QImage img;
                if (!row.image.isEmpty()) {
                    img = QImage::fromData(row.image);
                } else {
                    // The size is asked for before decoding, so a large photo can be delivered
                    // small. With a 30 by 30 box, a 4000 by 3000 picture is requested at 60 by 45.
                    // If the reader cannot tell the size, the picture is read in full and scaled
                    // below.
                    QImageReader reader(m_page->state()->_imgAddress(row));
                    if (reader.size().isValid())
                        reader.setScaledSize(reader.size().scaled(box.size() * 2, Qt::KeepAspectRatio));
                    img = reader.read();
                }
                QPixmap made;
                if (!img.isNull())
                    made =
                        QPixmap::fromImage(img.scaled(box.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                // A picture that could not be read is stored too, as a null pixmap. The
                // placeholder is then painted without trying the file again on each repaint, until
                // the version changes or the cache is emptied.
                it = m_thumbs.insert(cacheKey, made);
            }
            pic = it.value();
        }
        if (!pic.isNull()) {
            // The cached pixmap is up to twice the box, so it is fitted once more here and
            // centred: 60 by 45 is drawn as 30 by 22 in a 30 by 30 box.
            const QSize s = pic.size().scaled(box.size(), Qt::KeepAspectRatio);
            const QRect target(QPoint(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2), s);
            p->drawPixmap(target, pic);
            return;
        }
        // The placeholder: an add-a-photo sign over "افزودن تصویر".
        MyIcons::paint(MyIcons::Kind::AddPhoto, *p, QRectF(box.center().x() - 7, box.top() + 3, 14, 14),
                       MyColors::text_gray());
        QFont f = p->font();
        f.setPixelSize(6);
        p->setFont(f);
        p->setPen(MyColors::text_gray());
        p->drawText(QRect(box.left() - 2, box.top() + 18, box.width() + 4, 14), Qt::AlignCenter | Qt::TextWordWrap,
                    QStringLiteral("افزودن تصویر"));
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The editor is tied to the row's key and not to its position, so typing still reaches the
        // same row if rows are added or hidden while the editor is open.
        auto *edit = new GridCellEditor(m_page->state()->_nameColumn.toGrid(), parent);
        edit->installEventFilter(const_cast<BANameDelegate *>(this));
        m_page->attachEditor(edit, index.data(GridModel::RowKeyRole).toString(), m_page->state()->_nameColumn);
        return edit;
    }
    // The view may call this again when the model reports the cell as changed, which typing itself
    // can cause. The text therefore goes in through openOnce and not through a plain setText.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<GridCellEditor *>(editor)->openOnce(index.data(Qt::EditRole).toString());
    }
    // Nothing is stored when the editor commits: the connections made in attachEditor have written
    // each change already, and a second write here could only repeat it.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        editor->setGeometry(partsOf(option.rect, index).tile.adjusted(1, 1, -1, -1));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<GridCellEditor *>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            // Taken before the key is handled, so the callback continues from the row that was
            // being edited even if the current index has moved by then. The column -1 stands for
            // the name column.
            const int row = m_view->names()->currentIndex().row();
            if (GridCellEditor::nameEditorKey(this, edit, static_cast<QKeyEvent *>(event),
                                              [this, row] { m_page->continueBelow(row, -1); }))
                return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    ActivityBulkAdd *m_page;
    GridView *m_view;
    mutable QHash<QString, QPixmap> m_thumbs;
};

// The kit's cell painter, with the typed text in bold; editors write into the state while they
// are typed into, so closing one has nothing left to store.
class BACellDelegate : public GridCellDelegate
{
public:
    BACellDelegate(ActivityBulkAdd *page, GridView *view, GridModel *model)
        : GridCellDelegate(view, model), m_page(page), m_grid(model)
    {
        insetY = 7;
        // Moving on from an editor goes through the page and not straight to the view, because the
        // page may first have to add a row at the end.
        continueBelow = [page](int row, int col) { page->continueBelow(row, col); };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString key = index.data(GridModel::RowKeyRole).toString();
        GridCellDelegate::paintRowBackground(p, option.rect, index.row(), m_page->state()->_selected.contains(key));
        // The option is const, so the bold font is set on a copy; the signs painted afterwards
        // still use the untouched rectangle.
        QStyleOptionViewItem o = option;
        // Bold when the cell shows something of its own: a chosen value whose summary is
        // empty (a removed store) shows the column title in regular weight.
        if (!index.data(Qt::DisplayRole).toString().trimmed().isEmpty())
            o.font.setBold(true);
        GridCellDelegate::paint(p, o, index);
        // The kit paints first, so the sign lies on top of its cell. A locked or dashed cell is
        // not enterable and gets no sign, in line with the click handler, which opens nothing for
        // it.
        if (const std::optional<BAColumn> bc = baColumnOf(m_grid->column(index.column()));
            bc && baIsUnitColumn(*bc) && m_grid->cellState(index.row(), index.column()).enterable()) {
            // The unit sheet's button at the cell's end, in the accent colour.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            MyIcons::paint(MyIcons::Kind::BalanceScale, *p, QRectF(unitButton(option.rect)),
                           MyColors::color_attention());
            p->restore();
        }
        if (m_grid->column(index.column()).kind == GridKind::Multiline
            && m_grid->cellState(index.row(), index.column()).enterable()) {
            // The notes sign after the preview.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            MyIcons::paint(MyIcons::Kind::ListLines, *p, QRectF(unitButton(option.rect)).adjusted(2, 2, -2, -2),
                           MyColors::text_gray());
            p->restore();
        }
    }
    // The one place that fixes the sign's position: the page widens this rectangle to test clicks
    // on the unit button, and the notes sign is drawn in it too. In a cell that starts at x 200 it
    // covers 208 to 223.
    static QRect unitButton(const QRect &r) { return QRect(r.left() + 8, r.center().y() - 8, 16, 16); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only text, number and price cells are typed in place; the others have their dialogs.
        const std::optional<BAColumn> bc = baColumnOf(m_grid->column(index.column()));
        // A null editor tells the view to open nothing. A grid column without a matching BAColumn
        // is treated the same way, since there would be no cell of the state to write to.
        if (!bc || !bc->isTextInput())
            return nullptr;
        QWidget *w = GridCellDelegate::createEditor(parent, option, index);
        // The cast gives null for a missing editor as well as for another kind of widget, and both
        // are passed on as they came. Only a line edit is connected to the state.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            QFont f = edit->font();
            f.setBold(true);
            edit->setFont(f);
            edit->setPlaceholderText(m_grid->column(index.column()).title);
            if (const auto column = baColumnOf(m_grid->column(index.column())))
                m_page->attachEditor(edit, index.data(GridModel::RowKeyRole).toString(), *column);
        }
        return w;
    }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    ActivityBulkAdd *m_page;
    GridModel *m_grid;
};

// Describes the state to the grid kit as a set of callbacks. They hold a plain pointer and read
// the state at the moment of the call, so nothing has to be copied after an edit, but the state
// must outlive any use of the model. Row numbers must lie within 0 and rowCount() - 1, since the
// row is used at once.
GridConfig baGridConfig(_ActivityBulkAddState *s)
{
    GridConfig cfg;
    for (const BAColumn &c : BAColumns::all())
        cfg.catalogue.append(c.toGrid());
    cfg.rowCount = [s] { return s->rowCount(); };
    cfg.rowKey = [s](int r) { return s->row(r)->key(); };
    cfg.rowName = [s](int r) { return s->_raw(*s->row(r), s->_nameColumn); };
    cfg.matches = [s](int r, const QString &q) {
        return s->matches(*s->row(r), _ActivityBulkAddState::normaliseQuery(q));
    };
    // Decides whether a cell can be entered. Where the column does not apply to the row, a variant
    // gets a lock with a reason if the field comes from its product, and any other cell gets a
    // dash. Where it does apply, the state may still lock it. The reason set here is the text a
    // click on the cell shows.
    cfg.cellState = [s](int r, const GridColumn &gc) {
        GridCellState st;
        const std::optional<BAColumn> c = baColumnOf(gc);
        if (!c)
            return st;
        const BARow &row = *s->row(r);
        if (!_ActivityBulkAddState::appliesTo(row, *c)) {
            if (row.isSku && c->inheritedBySku())
                st.lockReason = QStringLiteral("این فیلد از کالای اصلی به ارث می‌رسد.");
            else
                st.dash = true;
            return st;
        }
        if (const std::optional<QString> reason = s->_lockReason(row, *c))
            st.lockReason = *reason;
        return st;
    };
    cfg.hint = [](int, const GridColumn &c) { return c.title; };
    // Turns the stored entry into the shown one. Long text is reduced to one line, text values and
    // unknown columns pass unchanged, and the remaining types go through the state's _display, so
    // what is stored and what is seen can differ.
    cfg.text = [s](int, const GridColumn &gc, const QString &entry) {
        const std::optional<BAColumn> c = baColumnOf(gc);
        if (c && c->type == BAType::multiline)
            return BulkAddLongText::oneLine(entry);
        if (!c || c->isTextValue())
            return entry;
        return s->_display(*c, entry);
    };
    // The order of the tests is the priority of the colours: a cell that cannot be entered is
    // light even if it has an error, an error beats a filled cell, and only then does the content
    // decide. An entry of spaces only counts as empty. An unknown column gets an invalid colour.
    cfg.fill = [s](int r, const GridColumn &gc) {
        const std::optional<BAColumn> c = baColumnOf(gc);
        if (!c)
            return QColor();
        const BARow &row = *s->row(r);
        if (!_ActivityBulkAddState::appliesTo(row, *c) || s->_lockReason(row, *c))
            return MyColors::bg_light();
        if (s->_errors.contains(_ActivityBulkAddState::_ck(row, *c)))
            return BEStyle::bgCellError();
        return s->_raw(row, *c).trimmed().isEmpty() ? MyColors::bg_gray() : BEStyle::fieldChanged();
    };
    cfg.useEntrySizes();
    cfg.rowIntoViewMs = 160;
    cfg.syncThreshold = 0.5;
    return cfg;
}

// Both modifiers count because Qt by default swaps them on macOS, where Command arrives as Control
// and the Control key as Meta.
bool baIsCtrl(const QKeyEvent *e) { return e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier); }

} // namespace

// The steps build on each other: the state is initialised before its columns feed the grid, the
// grid exists before delegates, keys and connections are attached to it, and the draft check waits
// for the event loop, when the connections are in place. With permission denied, the page ends
// after the app bar and a note, which is why methods reached early or from outside test m_view or
// m_denied.
ActivityBulkAdd::ActivityBulkAdd(int startRows, QWidget *parent)
    : GridEntryPage({.title = QStringLiteral("ثبت گروهی کالا"),
                     .searchHint = QStringLiteral("جست‌وجو در نام، کد یا بارکد…"),
                     .saveTip = QStringLiteral("ثبت کالاها"),
                     .saveKey = false},
                    parent),
      m_state(new _ActivityBulkAddState(startRows, this))
{
    setObjectName(QStringLiteral("ActivityBulkAdd"));
    setLayoutDirection(Qt::RightToLeft);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_white());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    setPalette(pal);
    setAutoFillBackground(true);

    // The callbacks below can be called after the page has been deleted. The QPointer turns null
    // then, while a captured this would dangle.
    QPointer<ActivityBulkAdd> self(this);
    setLeaveGuard([self](std::function<void()>) {
        if (self)
            self->_back();
    });
    m_denied = Access::isDeny(QStringLiteral("add_product"), 0);
    _appBar();
    if (m_denied) {
        showNoPermission();
        return;
    }

    m_state->initState();
    // The state gets its variant dialogs as functions, so it need not know the page. The shown
    // function lets it ask whether the page is still there and not already closing.
    _ActivityBulkAddState::SkuDialogs skuDialogs;
    skuDialogs.pickVariables = [self](const QString &variables, _ActivityBulkAddState::SkuDialogs::VariablesAnswer a) {
        if (self)
            BASkuTools::pickVariables(self, variables, std::move(a));
    };
    skuDialogs.generate = [self](const QString &variables, qint64 limit,
                                 _ActivityBulkAddState::SkuDialogs::CombosAnswer a) {
        if (self)
            BASkuTools::generate(self, variables, limit, std::move(a));
    };
    skuDialogs.shown = [self] { return self && !self->m_leaving; };
    m_state->setSkuDialogs(std::move(skuDialogs));
    BulkAddImportUi::install(this);
    _installDefaults();
    auto *model = new GridModel(baGridConfig(m_state), m_state->store(), this);
    model->setMarks(m_state->marks());
    buildGrid(QStringLiteral("bulkAddBody"), model, columnKeys(m_state->_columns));
    BAHeaderView::install(m_view->body()->horizontalHeader());

    QTableView *body = m_view->body();
    body->setItemDelegate(new BACellDelegate(this, m_view, m_model));
    QTableView *names = m_view->names();
    names->setModel(new GridNameEntryModel(m_model, baNameSource(m_state), this));
    names->setItemDelegate(new BANameDelegate(this, m_view));
    BACornerCell::install(names->horizontalHeader(), [this] { return m_view && m_view->collapsed(); });
    // The table itself starts no edit. A click is sorted out in eventFilter first, so one on the
    // check, the thumbnail or a button does not open the name editor as well.
    names->setEditTriggers(QAbstractItemView::NoEditTriggers);
    names->horizontalHeader()->setStretchLastSection(true);
    // This grid has no blocks: Ctrl+V is the table import, Delete empties the current cell, and
    // undo, redo and save are the grid's own.
    standDownKeys({"paste", "delete", "undo", "redo"});
    m_view->addKey({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::META | Qt::Key_V)},
                   [this] { m_state->_pasteFromExcel(); });
    m_view->addKey({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                    QKeySequence(Qt::META | Qt::Key_Z), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z)},
                   [this] { m_state->_undoOnce(); });
    m_view->addKey({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::META | Qt::Key_Y)},
                   [this] { m_state->_redoOnce(); });
    m_view->addKey({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)},
                   [this] { m_state->_save(); });
    // Selected rows come first: while there is a selection, Delete asks about those rows and
    // leaves the current cell alone, even if that cell has text.
    m_view->addKey({QKeySequence(Qt::Key_Delete)}, [this] {
        if (!m_state->_selected.isEmpty()) {
            _askDeleteSelected();
            return;
        }
        const QModelIndex c = m_view->body()->currentIndex();
        if (c.isValid())
            clearTypedCell(c.row(), c.column());
    });
    watchTables();
    watchNames();
    // The tests run from what forbids an action down to plain typing, and the first match ends the
    // handler. The unit button has to be tested before the typed kinds at the end, or a click on
    // it could open the text editor instead of the unit sheet.
    connect(body, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const GridColumn &gc = m_model->column(i.column());
        const GridCellState st = m_model->cellState(i.row(), i.column());
        if (!st.lockReason.isEmpty()) {
            // A locked cell says why for five seconds.
            QTableView *t = m_view->body();
            const QRect r = t->visualRect(i);
            QToolTip::showText(t->viewport()->mapToGlobal(r.center()), st.lockReason, t->viewport(), r, 5000);
            return;
        }
        if (!st.enterable())
            return;
        if (const std::optional<BAColumn> bc = baColumnOf(gc); bc && gc.kind == GridKind::Picker) {
            _openPicker(rowOfView(i.row()), *bc);
            return;
        } else if (bc && gc.isNumeric() && m_state->_numPad) {
            // With the state's _numPad on, a click anywhere in a numeric cell opens the pad. With
            // it off, only the small sign does, and eventFilter catches that at the press.
            _openNumPad(rowOfView(i.row()), *bc);
            return;
        }
        // The clicked signal carries an index but no position, so the point comes from the press
        // that eventFilter recorded. The 16 by 16 button is widened by 6 at the sides and 8 above
        // and below, which makes a target of 28 by 32.
        if (const std::optional<BAColumn> bc = baColumnOf(gc);
            bc && baIsUnitColumn(*bc)
            && BACellDelegate::unitButton(m_view->body()->visualRect(i)).adjusted(-6, -8, 6, 8).contains(m_bodyPress)) {
            _pickUnit(rowOfView(i.row()), *bc);
            return;
        }
        if (gc.kind == GridKind::Multiline) {
            if (const std::optional<BAColumn> bc = baColumnOf(gc))
                _openLongText(rowOfView(i.row()), *bc);
            return;
        }
        if (gc.kind == GridKind::Boolean)
            toggleBool(i.row(), i.column());
        else if (gc.isTyped() && gc.kind != GridKind::Multiline)
            m_view->startEdit(i.row(), i.column());
    });

    connect(m_view, &GridView::pickerRequested, this, [this](int viewRow, int viewCol) {
        if (const std::optional<BAColumn> bc = baColumnOf(m_model->column(viewCol)))
            _openPicker(rowOfView(viewRow), *bc);
    });
    connect(m_view, &GridView::numPadRequested, this, [this](int viewRow, int viewCol) {
        if (const std::optional<BAColumn> bc = baColumnOf(m_model->column(viewCol)))
            _openNumPad(rowOfView(viewRow), *bc);
    });

    m_notices = new GridNoticeQueue(this);
    connect(m_notices, &GridNoticeQueue::shown, this, [](const QString &text) { Common::showSnackBar(text); });
    // Files dragged over the page but over no row's name tint the page.
    m_tint = new QWidget(m_body);
    m_tint->setObjectName(QStringLiteral("bulkAddDropTint"));
    // The tint is raised above the other widgets of the page, so it must not take the mouse from
    // the grid beneath it.
    m_tint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tint->setAutoFillBackground(true);
    QPalette tp = m_tint->palette();
    tp.setColor(QPalette::Window, MyColors::withAlpha(MyColors::color_attention(), 0.12));
    m_tint->setPalette(tp);
    m_tint->hide();
    setAcceptDrops(true);
    setFileDrags([this](const QPoint &posInPage) { _hover(posInPage); }, [this] { clearDrag(); });

    addEmptyNote(
        QStringLiteral(
            "ردیف‌ها را تکمیل کنید یا داده‌ها را از اکسل وارد کنید."),
        QStringLiteral("bulkAddEmpty"));
    addAddRowButton([this] { m_state->_addRows(1); });

    connect(m_state, &_ActivityBulkAddState::filledCountChanged, this, [this] { updateBar(); });
    connect(m_state, &_ActivityBulkAddState::rowsChanged, this, [this] {
        refreshRows();
        updateBar();
        placeOverlays();
    });
    // Rows added at the end join the view without closing an open editor.
    connect(m_state, &_ActivityBulkAddState::rowsAppended, this, [this](int n) {
        m_model->rowsAppended(n);
        updateBar();
        placeOverlays();
    });
    connect(m_state, &_ActivityBulkAddState::columnsChanged, this,
            [this] { m_model->setColumns(columnKeys(m_state->_columns)); });
    // The row that feeds the bulk input is a BARow like the others but is not shown in the grid.
    // It is told apart by its address, and a write to it refreshes the input and not a cell.
    connect(m_state, &_ActivityBulkAddState::cellWritten, this, [this](BARow *row, const QString &key) {
        if (row == &m_state->_bulkRow)
            refreshBulkInput(key);
        else
            repaintCell(row, key);
    });
    connect(m_state, &_ActivityBulkAddState::notice, this, [this](const QString &t) { _toast(t); });
    connect(m_state, &_ActivityBulkAddState::saveAsked, this, [this] { BASaveFlow::_save(this); });
    connect(m_state, &_ActivityBulkAddState::findingsChanged, this, [this] { repaintTables(); });
    // The first rows come after the first frame.
    QTimer::singleShot(0, this, [this] { _checkDraft(); });
    setupSelection();
    updateBar();
}

ActivityBulkAdd::~ActivityBulkAdd()
{
    // Set before the tables are released: repaintCell and the answers of open dialogs test this
    // flag and return, so an editor that closes on the way down does not reach into a
    // half-destroyed page.
    m_leaving = true;
    // The page's own frame goes before the state (its child made after it): an open cell
    // editor, destroyed with the frame, must then call nothing of this page.
    releaseTables(m_state);
}

void ActivityBulkAdd::open(std::function<void()> onClose)
{
    // The 5 is the number of empty rows _checkDraft adds when the page starts without a stored
    // draft or the user gives the draft up.
    Common::openActivity(new ActivityBulkAdd(5), std::move(onClose));
}

// Decides what the grid starts with. Without a draft it adds the empty start rows. With one it
// asks; a no leads to a second question, and only a yes to that one deletes the draft. Declining
// the deletion loads the draft after all, so a single wrong answer does not lose the stored rows.
void ActivityBulkAdd::_checkDraft()
{
    // This runs from a timer, so the page may be hidden by now. If it also has no parent, neither
    // rows nor a question are brought up.
    if (!isVisible() && !parentWidget())
        return;
    const std::optional<BADraftData> draft = BADraft::load();
    if (!draft) {
        m_state->_addRows(m_state->startRows());
        return;
    }
    QPointer<ActivityBulkAdd> self(this);
    // The lambda holds its own copy of the draft, so it does not depend on the local variable when
    // the answer comes. It serves twice, as the yes of the first question and the no of the
    // second.
    const auto load = [self, data = *draft] {
        if (!self)
            return;
        self->m_state->_loadFrom(data, true);
        self->_toast(QStringLiteral("پیش‌نویس بارگذاری شد"));
    };
    MyPopup::AlertOptions o;
    o.desc = BAText::draftFoundDesc(int(draft->r.size()), draft->dateForHuman());
    o.yes = QStringLiteral("بارگذاری");
    o.no = QStringLiteral("شروع از نو");
    o.title_icon = MyIcons::Kind::History;
    o.yes_work = load;
    o.no_work = [self, load] {
        if (!self)
            return;
        MyPopup::AlertOptions again;
        again.desc = QStringLiteral(
            "آیا پیش‌نویس ذخیره‌شده حذف و فرایند از نو آغاز شود؟");
        again.yes = QStringLiteral("بله");
        again.no = QStringLiteral("انصراف");
        again.title_icon = MyIcons::Kind::Delete;
        again.yes_work = [self] {
            if (!self)
                return;
            BADraft::remove();
            self->m_state->_addRows(self->m_state->startRows());
        };
        again.no_work = load;
        MyPopup::dialogAlert(QStringLiteral("حذف پیش‌نویس"), again);
    };
    MyPopup::dialogAlert(QStringLiteral("پیش‌نویس ذخیره‌شده"), o);
}

void ActivityBulkAdd::refreshRows()
{
    m_state->_visible();
    m_model->rowsChanged();
}

// Rebuilds the counter line from the state and brings the save count, the overlays and the bulk
// bar into line with it. With 12 rows, 3 of them filled and none selected, the line has the total
// and the ready part but no selected part. The entry overlays are shown only while nothing is
// selected.
void ActivityBulkAdd::updateBar()
{
    if (!m_state || m_denied)
        return;
    QString line = BPText::bulkSelectedCount(m_state->rowCount());
    if (m_state->filledCount() > 0)
        line += BAText::appBarReady(m_state->filledCount());
    if (!m_state->_selected.isEmpty())
        line += BAText::appBarSelected(int(m_state->_selected.size()));
    setCounters(line.trimmed());
    setSaveCount(m_state->filledCount());
    showEntryOverlays(m_state->_selected.isEmpty());
    _syncBulkBar();
}

void ActivityBulkAdd::placeOverlays() { placeEntryOverlays(m_tint); }

void ActivityBulkAdd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit itself is not narrow: a page of 499 pixels is, one of 500 is not.
    if (m_state)
        m_state->_narrow = width() < 500;
    placeOverlays();
}

int ActivityBulkAdd::nameColumnWidth() const { return m_view ? m_view->nameColumnWidth() : 0; }

// A search can hide rows, so a row number of the view has to be mapped to the grid's before the
// state is asked. A number out of range gives null, which callers have to expect. The pointer is
// for use at once; whatever waits for an answer should keep the key.
BARow *ActivityBulkAdd::rowOfView(int viewRow) const
{
    const int r = m_model->gridRow(viewRow);
    return r >= 0 && r < m_state->rowCount() ? m_state->row(r) : nullptr;
}

// Takes a point in page coordinates and maps it to the view before asking for the row. Null means
// that the point is over no row, which the drag code treats as a drop on the page as a whole.
BARow *ActivityBulkAdd::_rowAt(const QPoint &posInPage) const
{
    // The name column's list must have a position to find a row in.
    if (!m_view || !BAScroll::pos(m_view->names()->verticalScrollBar()))
        return nullptr;
    const int viewRow = m_view->rowAt(m_view->mapFrom(this, posInPage));
    return viewRow >= 0 ? rowOfView(viewRow) : nullptr;
}

// The open editor is closed before the selector appears, so the columns are not changed underneath
// it. Without a choice the columns stay as they are.
void ActivityBulkAdd::_askColumns()
{
    _stopEdit();
    const std::optional<QList<BAColumn>> chosen = BulkAddColumnSelector::show(this, columnKeys(m_state->_columns));
    if (chosen)
        _applyColumns(*chosen);
}

// The editor goes first, while its column still exists. The state's list is replaced before the
// model's, so both agree when the model reads cells again, and the new set of columns counts as a
// change for the draft.
void ActivityBulkAdd::_applyColumns(const QList<BAColumn> &columns)
{
    _stopEdit();
    m_state->_columns = columns;
    m_model->setColumns(columnKeys(columns));
    m_state->markVisibleStale();
    m_state->_scheduleDraft();
}

// _editing names the cell being edited. It is cleared here by hand, because the editor object may
// be destroyed only later and its handler would leave the name standing until then.
void ActivityBulkAdd::_stopEdit()
{
    if (!m_view)
        return;
    m_view->closeEditors();
    m_state->_editing.clear();
}

// A page that is not visible posts nothing, so a late message does not pop up over whatever is
// shown instead.
void ActivityBulkAdd::_toast(const QString &text)
{
    if (isVisible())
        m_notices->post(text);
}

// Shows where dropped files would go: over a row its name cell is marked, elsewhere the whole page
// is tinted. Drag moves come in quick succession, so nothing is touched while the target stays the
// same. The first move over no row still gets through: its key is empty like the stored one, but
// m_dragOver is false until then.
void ActivityBulkAdd::_hover(const QPoint &posInPage)
{
    BARow *row = _rowAt(posInPage);
    const QString key = row ? row->key() : QString();
    const bool over = row == nullptr;
    if (key == m_dragRowKey && over == m_dragOver)
        return;
    m_dragRowKey = key;
    m_dragOver = over;
    // The state counts all rows and the view only the shown ones, so the index is converted before
    // it is marked; -1 takes the mark away.
    m_view->setDropRow(row ? m_model->viewRowOfGridRow(m_state->indexOf(row)) : -1);
    m_tint->setVisible(m_dragOver);
    m_tint->raise();
}

// Both remembered values are reset along with the marks. If they kept the old target, the next
// drag over the same place would be taken for unchanged and show nothing.
void ActivityBulkAdd::clearDrag()
{
    m_dragRowKey.clear();
    m_dragOver = false;
    if (m_view)
        m_view->setDropRow(-1);
    if (m_tint)
        m_tint->hide();
}

void ActivityBulkAdd::dropEvent(QDropEvent *event)
{
    // The row is found first and the marks are cleared next, before the files are looked at, so a
    // refused drop leaves no tint behind. A null row is passed on with the files and means that
    // they fell on no particular row.
    BARow *row = m_view ? _rowAt(event->position().toPoint()) : nullptr;
    clearDrag();
    const QStringList files = GridPictures::localFiles(event->mimeData());
    if (!m_view || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_state->_onDropFiles(files, row);
}

// The way out for Escape and for the page's leave guard. A page without filled rows closes at
// once; otherwise the user is asked about the draft. The flag keeps a second call from closing the
// page twice.
void ActivityBulkAdd::_back()
{
    if (m_leaving)
        return;
    // The denied test comes first because the state of a denied page was never initialised and
    // should not be asked about its rows.
    if (m_denied || !m_state->anyRowFilled()) {
        m_leaving = true;
        Common::closePage(this);
        return;
    }
    _askExit();
}

// Gives the kit three steps to run according to the answer: store the draft, throw it away, and
// leave. The storing step reports false when the draft was too large or could not be written. Each
// step tests the page first, since it may be gone by the time the answer comes.
void ActivityBulkAdd::_askExit()
{
    QPointer<ActivityBulkAdd> self(this);
    const auto leave = [self] {
        if (!self)
            return;
        self->m_leaving = true;
        Common::closePage(self);
    };
    GridPage::askExitWithDraft(
        [self] {
            if (!self)
                return false;
            // A delayed save that is still waiting is dropped, as the save on the next line stores
            // the current rows right away.
            self->m_state->keeper()->cancelPending();
            const GridDraftKeeper::Result r = self->m_state->_saveDraft(true);
            // Rows that could not be kept are not thrown away: the page stays and says why.
            if (r == GridDraftKeeper::Result::TooLarge)
                self->_toast(BAText::draftTooLarge());
            else if (r == GridDraftKeeper::Result::Failed)
                self->_toast(BAText::draftNotWritten());
            return r != GridDraftKeeper::Result::TooLarge && r != GridDraftKeeper::Result::Failed;
        },
        [self] {
            if (!self)
                return;
            self->m_state->keeper()->cancelPending();
            // Automatic drafts are switched off before the file is removed. A change during
            // closing could otherwise write the discarded draft again, and the next start would
            // offer it.
            self->m_state->setAutoDraft(false);
            BADraft::remove();
        },
        leave);
}

void ActivityBulkAdd::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape leaves the page; with a modifier it goes on to the kit. While the grid's
    // body has the focus, eventFilter handles the same key earlier.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        _back();
        return;
    }
    GridPage::keyPressEvent(event);
}

// Makes an open line edit the live input of one cell of the state. Both delegates call it when
// they create an editor. The cell is remembered as row key and column, and the row is looked up at
// each signal, so an edit whose row has been removed simply writes nothing.
void ActivityBulkAdd::attachEditor(QLineEdit *editor, const QString &rowKey, const BAColumn &column)
{
    m_state->_editing = rowKey + QLatin1Char('|') + column.key;
    // The grid before the edit: recorded at the cell's first change.
    m_state->_armUndo(m_state->_editing);
    QPointer<ActivityBulkAdd> self(this);
    // The editor's text is the cell's: every change of it, and of its caret, reaches the grid.
    // The state is the connections' context: it goes before the tables' editors when the page
    // closes, and they report to nobody then.
    _ActivityBulkAddState *s = m_state;
    // Text equal to what the cell already holds is ignored. Filling the editor with the cell's own
    // value is therefore not taken for an edit and does not use up the undo step armed above.
    connect(editor, &QLineEdit::textChanged, s, [s, editor, rowKey, column] {
        BARow *row = s->rowByKey(rowKey);
        if (row && editor->text() != s->_raw(*row, column))
            s->_setFromEditor(*row, column, editor->text());
    });
    // The state is told only whether the caret stands at the end: in a text of 5 characters,
    // position 5 gives true and position 4 gives false.
    connect(editor, &QLineEdit::cursorPositionChanged, s, [s, editor, rowKey, column](int, int now) {
        if (BARow *row = s->rowByKey(rowKey))
            s->_caretMoved(*row, column, now == int(editor->text().size()));
    });
    // The page is reached through the QPointer, since an editor can be destroyed while the page
    // itself is being taken down.
    connect(editor, &QObject::destroyed, s, [self, rowKey, column] {
        if (self)
            self->editorClosed(rowKey, column);
    });
    // The view selects the whole text of an editor it opens; the caret goes to the end instead,
    // after the frame.
    GridCellEditor::caretToEndLater(editor, s, [s, key = m_state->_editing] { return s->_editing == key; });
}

void ActivityBulkAdd::editorClosed(const QString &rowKey, const BAColumn &column)
{
    // The old editor may be destroyed after the next one has opened. _editing then names the new
    // cell, and clearing it without this comparison would make the state believe that nothing is
    // being edited.
    if (m_state->_editing == rowKey + QLatin1Char('|') + column.key)
        m_state->_editing.clear();
    if (BARow *row = m_state->rowByKey(rowKey))
        repaintCell(row, column.key);
}

// Repaints one cell after a write. It does nothing while the page is closing or for a row that the
// store does not know.
void ActivityBulkAdd::repaintCell(BARow *row, const QString &columnKey)
{
    if (!m_model || m_leaving)
        return;
    if (m_state->store()->findRow(row->key()) < 0)
        return;
    // Names are painted by the frozen table and not by the grid model's columns, so its viewport
    // is refreshed as a whole.
    if (columnKey == QLatin1String("name")) {
        m_view->names()->viewport()->update();
        return;
    }
    m_model->entryChanged(row->key(), columnKey);
}

// Moves the editor to the same column one row down. With 10 shown rows, going on from row 9 finds
// 9 + 1 >= 10, so the state is asked for a tail row before the view looks for row 10; in the other
// order there might be nothing to move to.
void ActivityBulkAdd::continueBelow(int viewRow, int viewCol)
{
    // The last shown row: a tail row may join, and the editor continues there after the frame.
    if (viewRow + 1 >= m_model->rowCount())
        m_state->_ensureTail();
    m_view->editBelowLater(viewRow, viewCol);
}

void ActivityBulkAdd::startNameEdit(int viewRow) { m_view->startNameEdit(viewRow); }

// Empties one cell for the Delete key and the context menu. A picked value goes through
// _clearPicked, typed text is cleared here, and other kinds are left alone. A cell that is locked
// or does not apply to the row is not touched.
void ActivityBulkAdd::clearTypedCell(int viewRow, int viewCol)
{
    BARow *row = rowOfView(viewRow);
    const GridColumn &gc = m_model->column(viewCol);
    const std::optional<BAColumn> c = baColumnOf(gc);
    if (row && c && gc.kind == GridKind::Picker && m_model->cellState(viewRow, viewCol).enterable()) {
        _clearPicked(row, *c);
        return;
    }
    if (!row || !c || !c->isTextInput() || !m_model->cellState(viewRow, viewCol).enterable())
        return;
    // An empty cell returns before the undo step is pushed, so undo does not later appear to do
    // nothing.
    if (m_state->_raw(*row, *c).isEmpty())
        return;
    // A step first: a right click is easily made by mistake.
    m_state->_pushUndo();
    m_state->_set(*row, *c, QString());
    repaintCell(row, c->key);
    m_state->_scheduleDraft();
}

// A checked cell is stored as "1" and an unchecked one as empty text, not as "0". Switching a cell
// on and off again therefore leaves it as if it had never been filled. Any other stored text
// counts as off, so the toggle turns it into "1".
void ActivityBulkAdd::toggleBool(int viewRow, int viewCol)
{
    BARow *row = rowOfView(viewRow);
    const std::optional<BAColumn> c = baColumnOf(m_model->column(viewCol));
    if (!row || !c || c->type != BAType::boolean || !m_model->cellState(viewRow, viewCol).enterable())
        return;
    // The step is recorded before the write, since it has to hold the grid as it was.
    m_state->_pushUndo();
    const bool on = m_state->_raw(*row, *c) == QLatin1String("1");
    m_state->_set(*row, *c, on ? QString() : QStringLiteral("1"));
    repaintCell(row, c->key);
    m_state->_scheduleDraft();
}

// Sees the events of both tables before they do. Returning true keeps an event from the table;
// whatever no branch claims goes on to GridPage. The body's branches come first, then those of the
// frozen names.
bool ActivityBulkAdd::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view)
        return GridPage::eventFilter(watched, event);
    QTableView *body = m_view->body();
    // Only noted here and not consumed: the clicked handler needs the point later to tell the unit
    // button from the rest of the cell.
    if (watched == body->viewport() && event->type() == QEvent::MouseButtonPress)
        m_bodyPress = static_cast<QMouseEvent *>(event)->position().toPoint();
    // While an editor is open its keys are its own, so Escape and Space are taken over only when
    // nothing is being edited.
    if (watched == body && event->type() == QEvent::KeyPress && !m_view->editing()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex c = body->currentIndex();
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            _back();
            return true;
        }
        // Space with Control or Meta is left to the table, and so is Space on any column that is
        // not a boolean.
        if (key->key() == Qt::Key_Space && !baIsCtrl(key) && c.isValid()
            && m_model->column(c.column()).kind == GridKind::Boolean) {
            toggleBool(c.row(), c.column());
            return true;
        }
    }
    if (watched == body->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QModelIndex i = body->indexAt(m->position().toPoint());
        // The sign is caught at the press, before the table can act on it. Its 14 by 14 square is
        // widened by 4 on each side to a target of 22 by 22. A locked cell is passed over, so a
        // click there still gets to the handler that shows the reason.
        if (m->button() == Qt::LeftButton && i.isValid() && m_model->column(i.column()).isNumeric()
            && m_model->cellState(i.row(), i.column()).enterable()
            && baNumPadIcon(body->visualRect(i)).adjusted(-4, -4, 4, 4).contains(m->position().toPoint())) {
            if (const std::optional<BAColumn> bc = baColumnOf(m_model->column(i.column())))
                _openNumPad(rowOfView(i.row()), *bc);
            return true;
        }
    }
    if ((watched == body || watched == body->viewport()) && event->type() == QEvent::ContextMenu) {
        // The long press of a touch screen: a right click or the menu key empties the cell.
        auto *e = static_cast<QContextMenuEvent *>(event);
        QModelIndex i = body->currentIndex();
        // The mouse means the cell under the pointer and the menu key the current one. The global
        // position is used because the event can arrive at the table or at its viewport, whose own
        // coordinates differ.
        if (e->reason() == QContextMenuEvent::Mouse)
            i = body->indexAt(body->viewport()->mapFromGlobal(e->globalPos()));
        if (i.isValid() && !m_view->editing()) {
            const std::optional<BAColumn> bc = baColumnOf(m_model->column(i.column()));
            BARow *row = rowOfView(i.row());
            if (bc && row && bc->type == BAType::multiline) {
                // A multi-line cell empties without a step.
                if (m_model->cellState(i.row(), i.column()).enterable() && !m_state->_raw(*row, *bc).isEmpty()) {
                    m_state->_set(*row, *bc, QString());
                    repaintCell(row, bc->key);
                    m_state->_scheduleDraft();
                }
            } else {
                clearTypedCell(i.row(), i.column());
            }
        }
        // Consumed even when nothing was emptied, so the event does not travel on to another menu
        // handler.
        return true;
    }
    if ((watched == m_view->names()->viewport() || watched == m_view->names())
        && event->type() == QEvent::ContextMenu) {
        // A right click on a name, or the menu key on the current one, opens the row menu.
        auto *e = static_cast<QContextMenuEvent *>(event);
        const QModelIndex i = e->reason() == QContextMenuEvent::Mouse
                                  ? m_view->names()->indexAt(m_view->names()->viewport()->mapFromGlobal(e->globalPos()))
                                  : m_view->names()->currentIndex();
        // Rows get no menu while an editor is open, since its entries could change or remove the
        // row being typed into.
        if (i.isValid() && !m_view->editing())
            _rowMenu(rowOfView(i.row()));
        return true;
    }
    if (watched == m_view->names()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_view->names()->indexAt(m->position().toPoint());
        BARow *row = i.isValid() ? rowOfView(i.row()) : nullptr;
        // Clicks on a name cell are decided at the release, by testing the point against the parts
        // the delegate paints. The small targets come first and the name editor last, because that
        // last branch accepts any point in a valid row.
        const QPoint at = m->position().toPoint();
        const BANameDelegate::Parts parts = BANameDelegate::parts(
            i.isValid() ? m_view->names()->visualRect(i) : QRect(), row && row->isSku, m_view->collapsed());
        // The check's target is 5 pixels larger on each side than its box and may reach over its
        // neighbours; being tested first, it wins there.
        if (m->button() == Qt::LeftButton && row && parts.check.adjusted(-5, -5, 5, 5).contains(at)) {
            _toggleSelected(row);
            return true;
        }
        // A collapsed column does not paint this button, so its place must not react either.
        if (m->button() == Qt::LeftButton && row && !m_view->collapsed() && parts.more.contains(at)) {
            _rowMenu(row);
            return true;
        }
        if (m->button() == Qt::LeftButton && row && parts.thumb.contains(at)) {
            m_state->_pickImageFor(*row);
            return true;
        }
        if (m->button() == Qt::LeftButton && row && parts.mark.contains(at)) {
            auto *delegate = static_cast<BANameDelegate *>(m_view->names()->itemDelegate());
            const QString text = delegate->issueText(*row);
            if (!text.isEmpty())
                QToolTip::showText(m_view->names()->viewport()->mapToGlobal(parts.mark.bottomLeft()), text,
                                   m_view->names()->viewport(), parts.mark, 6000);
            // The click ends here even if the row has no findings; otherwise it would fall through
            // and open the name editor.
            return true;
        }
        // The same conditions as in the delegate's paint: the button exists only on an advanced
        // product in an uncollapsed column. Elsewhere the spot belongs to the name.
        if (m->button() == Qt::LeftButton && row && !row->isSku && row->advanced && !m_view->collapsed()
            && BANameDelegate::skuButton(m_view->names()->visualRect(i)).contains(at)) {
            _skuMenu(row);
            return true;
        }
        if (m->button() == Qt::LeftButton && i.isValid() && !m_view->collapsed()) {
            startNameEdit(i.row());
            return true;
        }
    }
    return GridPage::eventFilter(watched, event);
}

// Offers the variant actions of a product; a variant has none of its own and is refused. The three
// actions are state methods with the same signature, so one lambda builds the entries from a
// title, an icon and a method pointer.
void ActivityBulkAdd::_skuMenu(BARow *row)
{
    if (!row || row->isSku)
        return;
    _stopEdit();
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    // Each entry closes the menu first; the row is found again by its key.
    const auto entry = [self, key](const QString &title, MyIcons::Kind icon,
                                   void (_ActivityBulkAddState::*op)(BARow &)) {
        BottomSheetStruct e;
        e.title = title;
        e.icon = icon;
        e.onClick = [self, key, op] {
            // The menu has to go before the action runs: an action may open a dialog of its own,
            // and closing the topmost popup afterwards would close that one instead.
            MyPopup::closeTopmost();
            if (!self)
                return;
            if (BARow *r = self->m_state->rowByKey(key))
                (self->m_state->*op)(*r);
        };
        return e;
    };
    MyPopup::ListOptions o;
    o.title = QStringLiteral("افزودن تنوع");
    o.title_icon = MyIcons::Kind::Add;
    MyPopup::listAlert(
        QList<BottomSheetStruct>{
            entry(QStringLiteral("افزودن تنوع"), MyIcons::Kind::Add, &_ActivityBulkAddState::_addSku),
            entry(QStringLiteral("ساخت خودکار تنوع‌ها از ویژگی‌ها"),
                  MyIcons::Kind::Sparkle, &_ActivityBulkAddState::_generateSkus),
            entry(QStringLiteral("ویژگی‌های این کالا"), MyIcons::Kind::Palette,
                  &_ActivityBulkAddState::_editVariables)},
        o);
}

// Asks before a product loses its variants. Simple products and variants are turned away first, as
// there is nothing to give up. The row is found again by key when the answer comes, and a row
// removed meanwhile is skipped.
void ActivityBulkAdd::_askMakeSimple(BARow *row)
{
    if (!row || row->isSku || !row->advanced)
        return;
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    askConfirm(
        QStringLiteral("برگرداندن به کالای ساده"),
        QStringLiteral(
            "همهٔ تنوع‌های این کالا حذف می‌شوند. آیا مطمئن هستید؟"),
        [self, key] {
            if (!self || self->m_leaving)
                return;
            if (BARow *r = self->m_state->rowByKey(key))
                self->m_state->_makeSimple(*r);
        },
        MyIcons::Kind::Warning, QStringLiteral("بله"));
}

// Lets the user choose a variant's values from the variables set on its product, which are
// therefore needed first. The answer is written as one undoable step, in the same order as other
// edits: record, write, repaint, schedule the draft.
void ActivityBulkAdd::_pickSkuValues(BARow *row)
{
    if (!row || !row->isSku)
        return;
    _stopEdit();
    const BARow *parent = m_state->_parentOf(*row);
    // A variant whose product cannot be found is treated like one whose product has no variables,
    // and gets the same message.
    const QString variables = parent ? parent->variables : QString();
    if (variables.trimmed().isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.");
        o.title_icon = MyIcons::Kind::Info;
        MyPopup::message(QStringLiteral("ویژگی‌ها"), o);
        return;
    }
    const std::optional<BAColumn> column = BAColumns::byKey(QStringLiteral("attributes"));
    if (!column)
        return;
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    BASkuTools::pickValues(this, m_state->_raw(*row, *column), variables,
                           [self, key, column](const std::optional<QString> &text) {
                               if (!self || self->m_leaving || !text)
                                   return;
                               BARow *r = self->m_state->rowByKey(key);
                               // Confirming the values already stored changes nothing, so no undo
                               // step is recorded and no draft is scheduled.
                               if (!r || self->m_state->_raw(*r, *column) == *text)
                                   return;
                               self->m_state->_pushUndo();
                               self->m_state->_set(*r, *column, *text);
                               self->repaintCell(r, column->key);
                               self->m_state->_scheduleDraft();
                           });
}
