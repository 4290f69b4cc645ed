/*
 * Builds the narrow layout of the line editor and turns taps and keys in it into edits of the
 * maker's lines. Typed text lives in controllers held by the maker's state; changes to it drive
 * the suggestion list, the price choices and the visibility of the buttons, while the line work
 * itself is left to LineEntry, LineQuickEdits and LineRowActions. A usual entry runs from the
 * search text through choose() to the count, then to the fee, where Enter adds the line. One event
 * filter serves the three fields, both drop-down lists and the table. After the lines change,
 * refresh() must run, as it syncs the model before anything is measured or shown.
 */
#include "lineitems/screens/NarrowLineTable.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/LineQuickEdits.h"
#include "lineitems/screens/WideLineTable.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Used both for the fixed row height of the table and for the delegate's size hint, so the two
// agree.
constexpr int kNarrowRowHeight = 30;
constexpr int kNarrowMinCell = 30;
constexpr int kNarrowCellPad = 4;
// The suggestion tiles listed at once; the rest follow as the list is scrolled.
constexpr int kNarrowFirstTiles = 50;

// Gives null when the field has no editor or the editor is not a QLineEdit, so callers test the
// result.
QLineEdit *narrowLine(MyEditText *field) { return qobject_cast<QLineEdit *>(field->editor()); }

// Each channel is over * alpha + under * (1 - alpha): black over white at 0.4 gives 0 * 0.4 + 1 *
// 0.6 = 0.6, a light grey. The result is fully opaque.
QColor narrowMixed(const QColor &over, double alpha, const QColor &under)
{
    const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(float(mix(over.redF(), under.redF())), float(mix(over.greenF(), under.greenF())),
                            float(mix(over.blueF(), under.blueF())));
}

// The narrow cells, painted straight (the table's style sheet would route every cell through
// the style-sheet style): grey on even positions counted from the header (position 0), thin
// lines around each cell, the text centred (names and remarks to the right) with 2 pixels
// around it, and the drag's marks.
class NarrowDragCellDelegate : public QStyledItemDelegate
{
public:
    // The drag is borrowed, not owned, and is read at every paint, so it has to exist before the
    // delegate is made.
    NarrowDragCellDelegate(const LineRowDrag *drag, QObject *parent) : QStyledItemDelegate(parent), m_drag(drag) { }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        p->save();
        // Runs inside save and restore, so painter changes made for a dragged row do not leak into
        // the next cell.
        m_drag->beforeCell(p, row);
        const QRect r = option.rect;
        // The entry row between the lines and the totals is hidden here: it takes no position.
        const int position = row < static_cast<const LineTableModel *>(index.model())->lineCount() ? row + 1 : row;
        // With three lines, rows 0, 1, 2 take positions 1, 2, 3 and paint white, grey, white. Row
        // 3 is the hidden entry row, and the first row of totals, row 4, keeps position 4 and
        // paints grey, so the stripes go on without a break.
        const QColor bg = position % 2 == 0 ? MyColors::bg_gray() : MyColors::bg_white();
        p->fillRect(r, bg);
        // The thin lines mixed with the background beforehand: opaque fills take no blending.
        const QColor rule = narrowMixed(MyColors::text_gray(), 0.4, bg);
        // Only the bottom and left edges are drawn; the row above and the cell to the right supply
        // the other two, so no line is doubled.
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rule);
        p->fillRect(QRect(r.left(), r.top(), 1, r.height()), rule);
        p->setFont(option.font);
        p->setPen(MyColors::text_black());
        const QRect area = r.adjusted(kNarrowCellPad, 0, -kNarrowCellPad, 0);
        const QString text = index.data().toString();
        // The cached width decides whether the text is cut, so the costlier eliding runs only for
        // texts that do not fit.
        p->drawText(area, index.data(Qt::TextAlignmentRole).toInt(),
                    textWidth(option.font, text) > area.width()
                        ? QFontMetrics(option.font).elidedText(text, Qt::ElideRight, area.width())
                        : text);
        // Comes after the text so that the drag's marks lie on top of it, and before the restore
        // that undoes its painter changes.
        m_drag->afterCell(p, r, row);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The 2 extra pixels keep a text from being cut in a column sized for it: a text 50 wide
        // asks for 50 + 8 + 2 = 60, and painting leaves 60 - 8 = 52 for it.
        const int w = textWidth(option.font, index.data().toString()) + 2 * kNarrowCellPad + 2;
        return {std::max(kNarrowMinCell, w), kNarrowRowHeight};
    }

private:
    // The columns follow their texts on screen: the view asks for the widths of the rows in
    // sight at every change, and each asking would lay the text out again. The widths are kept
    // by text for the font they were measured in.
    int textWidth(const QFont &font, const QString &text) const
    {
        // Widths measured in another font are worthless, so a new font empties the store. The size
        // test keeps it from growing without end as texts change; the widths are then simply
        // measured again.
        if (font != m_widthFont || m_widths.size() > 4096) {
            m_widths.clear();
            m_widthFont = font;
        }
        auto it = m_widths.constFind(text);
        if (it == m_widths.cend())
            it = m_widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
        return it.value();
    }

    const LineRowDrag *m_drag;
    // Mutable because painting and size hints are const calls, yet both fill the store.
    mutable QFont m_widthFont;
    mutable QHash<QString, int> m_widths;
};

} // namespace

// Modes 1, 4 and 5 have their own phrase; any other value falls back to the default one. It reads
// no table state, so it can be called without an instance.
QString NarrowLineTable::guidanceText(int mode)
{
    QString bold;
    switch (mode) {
    case 1:
        bold = QStringLiteral("خریداری کردید");
        break;
    case 4:
        bold = QStringLiteral("برگشت داده‌اید");
        break;
    case 5:
        bold = QStringLiteral("برگشت داده شده‌اند");
        break;
    default:
        bold = QStringLiteral("فروختید");
        break;
    }
    return QStringLiteral("کالاها یا خدماتی که ") + Test::bold(bold) + QStringLiteral(" را در این قسمت وارد کنید.\n")
           + QStringLiteral("برای ادامه یکی از گزینه‌های زیر را انتخاب کنید.");
}

// The order matters in places: the model comes before the table and the drag that use it, the drag
// before the delegate that keeps a pointer to it, and refresh() last because it touches nearly all
// the widgets made here.
NarrowLineTable::NarrowLineTable(ListMaker &maker, QWidget *parent) : QWidget(parent), m_maker(maker)
{
    QVBoxLayout *v = LineTableLook::column(this, QStringLiteral("narrowLines"), 8);

    // The sentence and the rule under it share one box, so refresh() shows or hides them together.
    m_guidanceBox = new QWidget;
    auto *g = new QVBoxLayout(m_guidanceBox);
    g->setContentsMargins(0, 8, 0, 8);
    m_guidance = new MyText(guidanceText(maker.mode), {.align = Qt::AlignCenter});
    m_guidance->setObjectName(QStringLiteral("lineGuidance"));
    g->addWidget(m_guidance);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    g->addWidget(rule);
    v->addWidget(m_guidanceBox);

    m_model = new LineTableModel(maker, this);
    m_model->setNarrow(true);
    m_table = new QTableView;
    // Set before the header settings below: replacing the header later would lose them.
    m_table->setHorizontalHeader(new LineHeaderView(Qt::Horizontal, m_table));
    m_table->setObjectName(QStringLiteral("narrowLineTable"));
    m_table->setModel(m_model);
    m_table->setLayoutDirection(Qt::RightToLeft);
    // Taps are handled by the event filter and tapCell(), so the view's own editing and selection
    // are off. Without focus of its own, the table does not take the keyboard from the entry
    // fields when it is tapped.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kNarrowRowHeight);
    m_table->horizontalHeader()->setMinimumSectionSize(30);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns follow the rows on screen, not all of them at every change.
    m_table->horizontalHeader()->setResizeContentsPrecision(0);
    // A header view created by hand is not clickable by default, and without this sectionClicked
    // would not be emitted.
    m_table->horizontalHeader()->setSectionsClickable(true);
    // The cell painter draws the tints and the lines.
    m_table->setShowGrid(false);
    // At least as wide as the window less its margins: the description takes what is left.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setStyleSheet(
        LineTableLook::style(0.4, QStringLiteral("color:%4;"), QStringLiteral("border-bottom:1px solid %1;")));
    // Mouse events of an item view reach its viewport, not the view itself, so the filter goes
    // there.
    m_table->viewport()->installEventFilter(this);
    // The section is translated to a column kind first, so sorting does not depend on where a
    // column stands. Clicks on columns other than name and fee do nothing.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const LineTableModel::Column kind = m_model->columnKind(section);
        if (kind == LineTableModel::Name)
            LineQuickEdits::sortByName(m_maker);
        else if (kind == LineTableModel::Fee)
            LineQuickEdits::sortByPrice(m_maker);
    });
    v->addWidget(m_table);
    v->addSpacing(10);

    // The fields work on controllers held by the maker's state, so what is typed here is what
    // LineEntry reads, with no copying between the two.
    ListMakerState &s = maker.state();
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    MyEditText::Options so;
    so.controller = s.mobile_name_controller.get();
    so.labelText = QStringLiteral("جستجوی کالا, خدمات…");
    so.showCalculator = false;
    so.textInputAction = MyEditText::EnterAction::Done;
    // The field keeps the callback, so a guarded pointer is captured: a call that comes after this
    // table is gone does nothing.
    QPointer<NarrowLineTable> self(this);
    so.onChanged = [self](const QString &t) {
        if (self)
            self->searchChanged(t);
    };
    m_search = new MyEditText(so);
    m_search->setObjectName(QStringLiteral("mobile_name"));
    auto *close = new QToolButton;
    // showChosen() finds the button by this name, so both places must change together.
    close->setObjectName(QStringLiteral("mobileClose"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::red(), 18));
    close->setAutoRaise(true);
    close->hide();
    connect(close, &QToolButton::clicked, this, [this] {
        LineEntry::clearMobileEntry(m_maker.state());
        showChosen();
        showButtons();
    });
    MyEditText::Options co;
    co.controller = s.mobile_count_controller.get();
    co.labelText = QStringLiteral("تعداد");
    co.isPrice = true;
    co.showCalculator = false;
    m_count = new MyEditText(co);
    m_count->setObjectName(QStringLiteral("mobile_count"));
    MyEditText::Options fo;
    fo.controller = s.mobile_fee_controller.get();
    fo.labelText = QStringLiteral("فی");
    fo.isPrice = true;
    fo.textInputAction = MyEditText::EnterAction::Done;
    m_fee = new MyEditText(fo);
    m_fee->setObjectName(QStringLiteral("mobile_fee"));
    // Every change of the fee, typed or set, moves the price choices and the update button.
    connect(s.mobile_fee_controller.get(), &TextController::textChanged, this, [this] { feeChanged(); });
    // Also reacts to text set or cleared by code. It brings the read-only state and the buttons up
    // to date but starts no search; that is left to searchChanged().
    connect(s.mobile_name_controller.get(), &TextController::textChanged, this, [this] {
        showChosen();
        showButtons();
    });
    row->addWidget(close);
    row->addWidget(m_search, 4);
    row->addWidget(m_count, 2);
    row->addWidget(m_fee, 3);
    v->addLayout(row);
    // Keys arrive at the inner editor rather than at the field around it, so the filter is
    // installed there.
    for (MyEditText *f : {m_search, m_count, m_fee})
        if (f->editor())
            f->editor()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    m_addBtn = new MyBtn([this] { LineEntry::finalizeAddToList(m_maker.state()); }, QStringLiteral("افزودن به لیست"),
                         {.type = 2});
    m_priceBtn = new MyBtn(
        [this] {
            // The state has changed once the price is updated, so whether the button still applies
            // is asked again.
            LineEntry::updateMobilePrice(m_maker.state());
            showButtons();
        },
        QStringLiteral("بروزرسانی قیمت کالا"), {.type = 2});
    buttons->addWidget(m_addBtn);
    buttons->addWidget(m_priceBtn);
    buttons->addStretch(1);
    v->addLayout(buttons);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    v->addWidget(divider);

    m_suggestions = new LineSuggestionModel(this);
    m_suggestions->setFirstRows(kNarrowFirstTiles);
    // Has no parent yet: placeDrop() moves it into the window the first time it is needed, so that
    // it can float over the other widgets.
    m_drop = new QListView;
    m_drop->setObjectName(QStringLiteral("mobileSuggestions"));
    m_drop->setModel(m_suggestions);
    m_drop->setItemDelegate(LineSuggestionModel::delegate(m_suggestions, m_drop));
    m_drop->setLayoutDirection(Qt::RightToLeft);
    // The focus stays in the search field, whose arrow and Enter keys steer this list through the
    // event filter.
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setUniformItemSizes(true);
    m_drop->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_drop->viewport()->installEventFilter(this);
    m_drop->hide();
    // Needs the list to exist already, since it borrows its viewport's style and its font.
    warmTiles();
    m_feeDrop = new QListView;
    m_feeDrop->setObjectName(QStringLiteral("mobileFeeChoices"));
    m_feeDrop->setModel(new QStringListModel(m_feeDrop));
    m_feeDrop->setLayoutDirection(Qt::RightToLeft);
    m_feeDrop->setFocusPolicy(Qt::NoFocus);
    m_feeDrop->viewport()->installEventFilter(this);
    m_feeDrop->hide();

    // The line is looked up by its old row before the move, and the refresh then brings the table
    // in step with the new order.
    m_drag = new LineRowDrag(m_table, m_model, [this](int from, int to) {
        LineEntry::moveLine(m_maker, m_model->lineAt(from), to);
        refresh();
    });
    m_table->setItemDelegate(new NarrowDragCellDelegate(m_drag, m_table));

    refresh();
}

NarrowLineTable::~NarrowLineTable()
{
    // Both lists are either parentless or children of the window, so deleting this table would not
    // remove them. If the window has deleted them first, the guarded pointers are null and the
    // deletes do nothing.
    delete m_drop;
    delete m_feeDrop;
}

const SuggestionList &NarrowLineTable::suggestions() const { return m_suggestions->items(); }

void NarrowLineTable::warmTiles()
{
    // The first letter typed would wait for the tiles' two text sizes, their letters' shapes and
    // their icons: one sample tile is painted off screen instead, and the program keeps them.
    AllStruct sample;
    sample.name = QStringLiteral("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیئآ ۰۱۲۳۴۵۶۷۸۹ 0123456789");
    sample.stockNote = QStringLiteral("(موجودی: ۰ عدد)");
    sample.type = QStringLiteral("service");
    LineSuggestionModel model;
    model.setItems(SuggestionList({sample}, {{0, 0}}));
    // Created without a parent, so the unique pointer owns it. The model is declared earlier and
    // is therefore destroyed after the painter that uses it.
    std::unique_ptr<QAbstractItemDelegate> painter(LineSuggestionModel::delegate(&model, nullptr));
    QStyleOptionViewItem option;
    option.initFrom(m_drop->viewport());
    option.font = m_drop->font();
    option.rect = QRect(0, 0, 500, LineSuggestionModel::rowHeight);
    option.state |= QStyle::State_Selected;
    // The image is thrown away; only what the painting leaves in the caches matters.
    QImage tile(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&tile);
    painter->paint(&p, option, model.index(0));
}

void NarrowLineTable::refresh()
{
    // Comes first because the row positions and heights read below depend on the synced lines.
    m_model->sync();
    const bool none = m_maker.lines.isEmpty();
    m_guidanceBox->setVisible(none);
    m_table->setVisible(!none);
    // The entry row's position depends on the number of lines, so it is asked for anew each time.
    // It is hidden before fitTable(), which counts visible rows only.
    m_table->setRowHidden(m_model->entryRow(), true);
    fitTable();
    showChosen();
    showButtons();
    ListMakerState &s = m_maker.state();
    // A one-time request: the flag is cleared at once so that a second refresh does not take the
    // focus again. The timer waits for the event loop, when the widgets being built are in place.
    if (s.focusSearchOnBuild) {
        s.focusSearchOnBuild = false;
        QPointer<NarrowLineTable> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->focusSearch();
        });
    }
}

// Sums the header, the frame and the visible rows, up to 480 pixels; beyond that the table
// scrolls. With a header of 30 and a frame of 1, five rows give 30 + 2 + 150 = 182, while fifteen
// would give 482 and are held to 480.
void NarrowLineTable::fitTable()
{
    int h = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (!m_table->isRowHidden(r))
            h += m_table->rowHeight(r);
    // A visible scroll bar takes its height from the rows, so it is added to keep the last row in
    // sight.
    if (m_table->horizontalScrollBar()->isVisible())
        h += m_table->horizontalScrollBar()->height();
    m_table->setFixedHeight(std::min(h, 480));
}

void NarrowLineTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can make the horizontal scroll bar appear or vanish, which changes the height
    // needed.
    fitTable();
}

void NarrowLineTable::focusSearch()
{
    if (QWidget *e = m_search->editor())
        e->setFocus(Qt::OtherFocusReason);
}

void NarrowLineTable::showChosen()
{
    // While an item is chosen its name is locked, so the text and the item cannot drift apart by
    // typing; the close button is then the way to start over.
    const bool chosen = m_maker.state().mobile_selected_item.has_value();
    if (QLineEdit *e = narrowLine(m_search))
        e->setReadOnly(chosen);
    if (auto *close = findChild<QToolButton *>(QStringLiteral("mobileClose")))
        close->setVisible(chosen);
}

void NarrowLineTable::showButtons()
{
    // Any text is enough for the add button; an item need not have been chosen from the list.
    m_addBtn->setVisible(!m_maker.state().mobile_name_controller->text().isEmpty());
    m_priceBtn->setVisible(LineEntry::showPriceUpdate(m_maker.state()));
}

void NarrowLineTable::placeDrop(QListView *drop, QWidget *field, int rows)
{
    if (rows <= 0) {
        drop->hide();
        return;
    }
    // Each keystroke places the list again: only what changed is touched (a new parent would
    // hide it and lay it out anew).
    if (drop->parentWidget() != window())
        drop->setParent(window());
    // At most six rows are shown at once; the 4 pixels are added to the height whatever the number
    // of rows.
    const int h = std::min(rows, 6) * LineSuggestionModel::rowHeight + 4;
    const QPoint top = field->mapTo(window(), QPoint(0, 0));
    // The list is at least as wide as its field and otherwise up to 500 pixels, less in a small
    // window. In a window 400 wide, a field 230 wide at x 150 gives w = 384; lining up the right
    // edges would put x at 150 + 230 - 384 = -4, so it becomes 8.
    const int w = std::max(field->width(), std::min(window()->width() - 16, 500));
    const int x = std::max(8, top.x() + field->width() - w);
    const QRect place(x, std::max(0, top.y() - h), w, h);
    if (drop->geometry() != place)
        drop->setGeometry(place);
    // Setting a parent hides a widget, so the list has to be shown explicitly after its first
    // placing.
    if (!drop->isVisible())
        drop->show();
    drop->raise();
}

void NarrowLineTable::searchChanged(const QString &text)
{
    // choose() writes to the state while this flag is set. Without the test, a text change caused
    // by it would drop the item just chosen and open the list again.
    if (m_choosing)
        return;
    ListMakerState &s = m_maker.state();
    // A changed text no longer stands for the item chosen earlier.
    s.mobile_selected_item.reset();
    showChosen();
    showButtons();
    // No delay here: the suggestions follow every change of the text.
    m_suggestions->setItems(text.isEmpty() ? SuggestionList{} : s.getSuggestions(text));
    // An empty text or a search without results gives zero rows, which hides the list.
    placeDrop(m_drop, m_search, int(m_suggestions->items().size()));
    // The first suggestion is highlighted so that Enter takes it without an arrow key.
    if (!m_suggestions->items().isEmpty())
        m_drop->setCurrentIndex(m_suggestions->index(0));
}

void NarrowLineTable::choose(const AllStruct &candidate)
{
    m_drop->hide();
    m_choosing = true;
    LineEntry::chooseMobile(m_maker.state(), candidate);
    m_choosing = false;
    m_history = ListStruct();
    showChosen();
    showButtons();
    if (QLineEdit *e = narrowLine(m_count)) {
        e->setFocus(Qt::OtherFocusReason);
        // Puts the cursor after the existing text without selecting it, so typing adds to it
        // instead of replacing it.
        e->end(false);
    }
}

void NarrowLineTable::feeChanged()
{
    showButtons();
    m_feeChoices = LineEntry::mobilePriceChoices(m_maker.state(), m_history);
    QStringList texts;
    // Choice 0 is left out, so row r of the list stands for choice r + 1: three choices give two
    // rows, and row 0 is choice 1. The key and mouse handling below rely on this shift.
    for (int i = 1; i < m_feeChoices.size(); ++i)
        texts << m_feeChoices.at(i).label + QStringLiteral(": ") + Formater::formater(m_feeChoices.at(i).value);
    static_cast<QStringListModel *>(m_feeDrop->model())->setStringList(texts);
    // No row is highlighted after a change, so Enter keeps the typed price unless an arrow key
    // picks another.
    m_feeDrop->setCurrentIndex(QModelIndex());
    // The fee can also be set by code while the focus is elsewhere, and the list must not pop up
    // then.
    if (m_fee->isAncestorOf(QApplication::focusWidget()))
        placeDrop(m_feeDrop, m_fee, int(texts.size()));
    else
        m_feeDrop->hide();
}

void NarrowLineTable::tapCell(int row, int column)
{
    // Rows that hold no line give null and ignore the tap.
    const auto line = m_model->lineAt(row);
    if (!line)
        return;
    // The popup may call back after this table is gone, so the callback checks the guarded
    // pointer.
    QPointer<NarrowLineTable> self(this);
    switch (m_model->columnKind(column)) {
    case LineTableModel::RowId:
        LineRowActions::changeRowIdPopup(m_maker, line, [self] {
            if (self)
                self->refresh();
        });
        break;
    case LineTableModel::Name:
        LineRowActions::openLinePopup(m_maker.state(), line);
        break;
    case LineTableModel::Count:
        LineQuickEdits::updateCountPopup(m_maker, line);
        break;
    case LineTableModel::Fee:
        LineQuickEdits::updateFeePopup(m_maker, line);
        break;
    case LineTableModel::Unit:
        // A false result means there is nothing to show anew, so the totals and the table are left
        // alone.
        if (LineEntry::switchUnit(m_maker.state(), *line)) {
            m_maker.state()._refreshParentTotals();
            refresh();
        }
        break;
    default:
        break;
    }
}

bool NarrowLineTable::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys and the mouse are handled. A drop-down being destroyed still sends its last
    // events here (its viewport's Destroy, from inside the view's destructor), when the guarded
    // pointer to it is not yet cleared but no longer points to a list view: it is not read then.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    // Filters are installed while the constructor is still making widgets, and the window may
    // delete the lists before this table, so the pointers can be null here.
    if (!m_drop || !m_feeDrop || !m_table || !m_fee)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::KeyPress
        && (watched == m_search->editor() || watched == m_count->editor() || watched == m_fee->editor())) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool arrow = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
        if (watched == m_search->editor()) {
            if (arrow && m_drop->isVisible()) {
                const int n = int(m_suggestions->items().size());
                // placeDrop() hides an empty list, so n is at least 1 here and the clamp's range
                // is valid. With five suggestions, Down on row 4 stays on row 4.
                const int row =
                    std::clamp(m_drop->currentIndex().row() + (k->key() == Qt::Key_Down ? 1 : -1), 0, n - 1);
                // Only the first rows are listed at the start, so going down from row 49 to row 50
                // needs the model to list that row before an index to it is made.
                m_suggestions->listUpTo(row);
                m_drop->setCurrentIndex(m_suggestions->index(row));
                m_drop->scrollTo(m_suggestions->index(row));
                return true;
            }
            if (enter) {
                if (m_drop->isVisible() && m_drop->currentIndex().isValid())
                    choose(m_suggestions->items().at(m_drop->currentIndex().row()));
                // Enter is swallowed in the search field even when there is nothing to choose.
                return true;
            }
        } else if (watched == m_count->editor() && enter) {
            if (QLineEdit *e = narrowLine(m_fee)) {
                e->setFocus(Qt::OtherFocusReason);
                e->end(false);
            }
            // Called after the focus has moved, because the price choices open only while the fee
            // field has it.
            feeChanged();
            return true;
        } else if (watched == m_fee->editor()) {
            if (arrow && m_feeDrop->isVisible()) {
                const int n = m_feeDrop->model()->rowCount();
                const int cur = m_feeDrop->currentIndex().isValid() ? m_feeDrop->currentIndex().row() : -1;
                // Row -1 means no highlight, that is the typed price. From there Down goes to row
                // 0, and Up from row 0 goes back to -1.
                const int row = std::clamp(cur + (k->key() == Qt::Key_Down ? 1 : -1), -1, n - 1);
                m_feeDrop->setCurrentIndex(row >= 0 ? m_feeDrop->model()->index(row, 0) : QModelIndex());
                return true;
            }
            if (enter) {
                // The highlighted price, else the typed one.
                const QModelIndex i = m_feeDrop->currentIndex();
                if (m_feeDrop->isVisible() && i.isValid() && i.row() + 1 < m_feeChoices.size())
                    m_maker.state().mobile_fee_controller->setText(
                        Formater::formater(m_feeChoices.at(i.row() + 1).value));
                // Setting the text above runs feeChanged(), which can open the list again while
                // the field has focus, so the hiding comes after it.
                m_feeDrop->hide();
                LineEntry::finalizeAddToList(m_maker.state());
                return true;
            }
        }
        // Keys not handled above go on to the editor as usual typing.
        return false;
    }
    if (watched == m_drop->viewport() && type == QEvent::MouseButtonRelease) {
        const LineSuggestionModel::Tap tap = m_suggestions->tapAt(m_drop, event);
        // A tap that meets no suggestion is swallowed and leaves the list open.
        if (!tap.item)
            return true;
        if (tap.onMore) {
            m_drop->hide();
            LineSuggestionModel::openPopup(m_maker.state(), *tap.item);
            m_maker.state().mobile_name_controller->clear();
        } else {
            choose(*tap.item);
        }
        return true;
    }
    if (watched == m_feeDrop->viewport() && type == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_feeDrop->indexAt(m->position().toPoint());
        // Has the same effect as highlighting the row and pressing Enter: the price is set and the
        // line is added at once. The bound uses the same shift of one as the keys.
        if (i.isValid() && i.row() + 1 < m_feeChoices.size()) {
            m_maker.state().mobile_fee_controller->setText(Formater::formater(m_feeChoices.at(i.row() + 1).value));
            m_feeDrop->hide();
            LineEntry::finalizeAddToList(m_maker.state());
        }
        return true;
    }
    if (watched == m_table->viewport() && type == QEvent::MouseMove)
        return m_drag->move(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (watched == m_table->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        const QModelIndex index = m_table->indexAt(pos);
        // Totals have rows in the table too, but only rows below lineCount() can be dragged or
        // tapped.
        const bool line = index.isValid() && index.row() < m_model->lineCount();
        if (type == QEvent::MouseButtonPress) {
            m_drag->press(line ? index.row() : -1, pos);
            return true;
        }
        // When the drag takes the release, it does not count as a tap, so dropping a row opens no
        // popup.
        if (m_drag->release(pos))
            return true;
        if (line)
            tapCell(index.row(), index.column());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
