/*
 * Runs a picker page in which rows pass through three steps: loadData() reads and sorts them into
 * m_all, filter() narrows them into m_shown, and rebuildBody() resets the model and chooses
 * between the list and the empty page. A change re-enters at the step it affects: search text and
 * shipping boxes at filter(), a new period, sort order or finished editor at loadData(). The model
 * holds plain pointers to m_shown and to the shared list of selected ids, so a change in either
 * must be followed by a reset. The delegate paints straight from the row structs and shares its
 * edit button geometry with the click handler.
 */
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ShippingBoxes.h"
#include "lists/screens/TimeRangeBar.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/Markup.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/RowPicture.h"

#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The edit button of a row: a pencil drawn slanting up to the right.
void paintPencil(QPainter *p, const QRect &r, const QColor &color)
{
    p->save();
    // Everything below is drawn about the origin, so the rotation turns the pencil around the
    // centre of r. With r 16 wide, len is 19.2 and w is 4.48: the body runs from -5.12 to 9.6 and
    // the tip reaches -9.6. Turning by -45 degrees lifts the right end, which leaves the tip at
    // the lower left.
    p->translate(r.center());
    p->rotate(-45);
    const qreal len = r.width() * 1.2, w = r.width() * 0.28;
    p->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    const QRectF body(-len / 2 + w, -w / 2, len - w, w);
    p->drawRect(body);
    p->drawLine(QPointF(body.right() - w * 0.8, -w / 2), QPointF(body.right() - w * 0.8, w / 2));
    QPolygonF tip;
    tip << QPointF(body.left(), -w / 2) << QPointF(-len / 2, 0) << QPointF(body.left(), w / 2);
    p->drawPolyline(tip);
    p->restore();
}

} // namespace

// --- model ---------------------------------------------------------------------------------

void RowModel::setRows(const QList<SelectKinds::Row> *rows, const QList<qint64> *selected)
{
    // Only the pointers are kept, so both lists must outlive their use here. The reset is needed
    // even when the pointers are unchanged, because it tells the view that the contents behind
    // them are new.
    beginResetModel();
    m_rows = rows;
    m_selected = selected;
    endResetModel();
}

int RowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children. Before the first setRows() there are no
    // rows to count.
    return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
}

QVariant RowModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, which rowAt() turns into null, so it ends in an empty variant.
    const SelectKinds::Row *row = rowAt(index.row());
    if (!row)
        return {};
    // Names may carry markup that the delegate renders; these two roles hand out plain text
    // instead.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Markup::stripTags(row->name);
    if (role == Qt::UserRole)
        return row->id;
    return {};
}

const SelectKinds::Row *RowModel::rowAt(int i) const
{
    // Callers may pass a stale or negative position and get null. The pointer returned leads into
    // the list itself and holds only until that list changes.
    if (!m_rows || i < 0 || i >= m_rows->size())
        return nullptr;
    return &m_rows->at(i);
}

// --- delegate ------------------------------------------------------------------------------

SelectRowDelegate::SelectRowDelegate(const RowModel *model, const SelectKinds::Kind &kind, bool multi, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_kind(kind), m_multi(multi)
{ }

QSize SelectRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is fixed, so it does not depend on which texts a row has; paint() fits them into
    // what there is.
    return {option.rect.width(), rowHeight};
}

QRect SelectRowDelegate::editRect(const QRect &rowRect) const
{
    // Used for both painting and hit testing, so the button reacts where it is drawn. In multi
    // mode it starts 38 px from the column's left edge: the tick box covers 12 to 32 there, since
    // paint() insets the card by 4 and the box by 8 more. In single mode it starts at 8.
    const QRect row = MyList::cardColumn(rowRect);
    // Rows run right to left: the end of a row is its left side.
    const int x = row.left() + 8 + (m_multi ? 30 : 0);
    return QRect(x, row.center().y() - 14, 28, 28);
}

void SelectRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SelectKinds::Row *row = m_model->rowAt(index.row());
    if (!row)
        return;
    // Looked up at paint time in the shared id list, so a repaint is enough to show a changed
    // selection.
    const bool selected = m_model->isSelected(row->id);
    const QRect card = MyList::cardColumn(option.rect).adjusted(4, 2, -4, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 5, 5);
    p->fillPath(path, selected ? MyColors::bg_gray() : MyColors::bg_white());

    // Picture (or the kind's icon) at the start, on the right.
    const QRect pic(card.right() - 4 - 50, card.center().y() - 25, 50, 50);
    // A kind without a picture prefix does not try a file at all. When nothing was drawn, the
    // kind's icon fills the same square, inset by 10 on each side.
    const bool drawn =
        !m_kind.picturePrefix.isEmpty()
        && RowPicture::paint(p, pic,
                             G::imgDir() + m_kind.picturePrefix + QString::number(row->id) + QStringLiteral(".jpg"), 8);
    if (!drawn)
        MyIcons::paint(m_kind.rowIcon, *p, QRectF(pic).adjusted(10, 10, -10, -10), MyColors::text_gray());

    // The end: the edit button, then in multi mode the tick box.
    int endX = card.left() + 8;
    // endX is the left edge still free for the texts: 30 is added for the tick box and 36 for the
    // edit button, so a row without them gives that room to its texts.
    if (m_multi) {
        const QRect box(endX, card.center().y() - 10, 20, 20);
        p->setPen(QPen(selected ? MyColors::color_attention() : MyColors::text_gray(), 2));
        p->setBrush(selected ? MyColors::color_attention() : Qt::transparent);
        p->drawRoundedRect(box, 3, 3);
        if (selected)
            MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(box).adjusted(2, 2, -2, -2), MyColors::text_always_white());
        endX += 30;
    }
    if (row->hasEdit) {
        const QColor pen = !m_kind.editIconThemed      ? MyColors::text_black()
                           : G::selected_theme_id == 0 ? QColor(QStringLiteral("#000000"))
                           : G::selected_theme_id == 1 ? QColor(QStringLiteral("#edf0f2"))
                                                       : QColor(QStringLiteral("#222222"));
        // Integer arithmetic centres the pencil in the 28 px button. An icon size of 18 gives 16,
        // so the inset is 6 and the pencil's square is 16 px wide; a size of 20 gives 17, an inset
        // of 5 and a square of 18 px.
        const int inset = (28 - m_kind.editIconSize * 16 / 18) / 2;
        paintPencil(p, editRect(option.rect).adjusted(inset, inset, -inset, -inset), pen);
        endX += 36;
    }

    // The texts between them, aligned to the start.
    const QRect text(endX + 4, card.top() + 5, pic.left() - 10 - endX - 4, card.height() - 10);
    // One style is reused for the three texts and altered between them, so the order of the
    // drawing steps below matters.
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    const QString detail = SelectKinds::detailText(m_kind, *row);
    const bool hasSub = !row->subtitle.isEmpty(), hasDetail = !detail.isEmpty();
    // An absent part counts as zero height, so the parts that are there can be centred as one
    // block.
    const int subH = hasSub ? (m_kind.subtitleLarge ? 32 : 16) : 0;
    const int detH = hasDetail ? 20 : 0;
    const int nameH = 22;
    const int chipsH = row->chips.isEmpty() ? 0 : 20;
    // In a text box 58 high, a name with a detail line takes 42, so the block starts 8 below the
    // top. With chips, a small subtitle and a detail the sum is 78; the maximum with 0 then keeps
    // the start at the top edge instead of above it.
    int y = text.top() + std::max(0, (text.height() - chipsH - nameH - subH - detH) / 2);
    if (chipsH > 0) {
        // A variant's values above its name, from the start of the row.
        QFont f = option.font;
        f.setPointSizeF(8);
        p->setFont(f);
        const QFontMetrics fm(f);
        int right = text.right();
        for (const SelectKinds::Chip &chip : row->chips) {
            const int w = fm.horizontalAdvance(chip.text) + 12;
            // The first chip that does not fit ends the run, so later chips are left out even if
            // they are narrower.
            if (right - w < text.left())
                break;
            const QRect r(right - w, y + 1, w, chipsH - 4);
            const QColor fill = chip.color.value_or(MyColors::bg_gray());
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(r, 7, 7);
            // The chip's colour comes from the data, so the text turns white on a dark fill and
            // black on a light one. A lightness of exactly 0.5 gets black.
            p->setPen(fill.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
            p->drawText(r, Qt::AlignCenter, chip.text);
            right -= w + 4;
        }
        y += chipsH;
    }
    MarkupPainter::paint(p, QRect(text.left(), y, text.width(), nameH), row->name, base);
    y += nameH;
    // Weight 400 also holds for the detail line further down, which sets just its own size and
    // colour.
    base.weight = 400;
    base.color = MyColors::text_gray();
    if (hasSub) {
        base.size = m_kind.subtitleLarge ? 25 : 11;
        MarkupPainter::paint(p, QRect(text.left(), y, text.width(), subH), row->subtitle, base);
        y += subH;
    }
    if (hasDetail) {
        base.size = 13;
        base.color = MyColors::text_black();
        MarkupPainter::paint(p, QRect(text.left(), y, text.width(), detH), detail, base);
    }
    p->restore();
}

// --- screen --------------------------------------------------------------------------------

ActivitySelect::ActivitySelect(Options options, QWidget *parent) : QWidget(parent), m_opt(std::move(options))
{
    setObjectName(QStringLiteral("ActivitySelect"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    pal.setColor(QPalette::ButtonText, MyColors::text_black());
    setPalette(pal);
    // With a list of its own in place of a missing one, the code below can dereference
    // selected_ids without testing it.
    if (!m_opt.selected_ids)
        m_opt.selected_ids = std::make_shared<QList<qint64>>();
    m_kind = SelectKinds::find(m_opt.kind);
    m_userName = Login::getLoginUserName();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_body = col;

    m_model = new RowModel(this);
    // A default kind stands in when none was found, so the page can still be built; loadData()
    // then lists nothing. The delegate keeps its own copy.
    const SelectKinds::Kind kind = m_kind.value_or(SelectKinds::Kind{});
    auto *delegate = new SelectRowDelegate(m_model, kind, m_opt.is_multi_select, this);

    QWidget *header = nullptr;
    if (m_opt.is_multi_select) {
        header = new QWidget;
        auto *h = new QHBoxLayout(header);
        h->setContentsMargins(6, 6, 6, 6);
        MyCheckBox::Options o;
        o.text = QStringLiteral("انتخاب همه");
        o.onChanged = [this](bool v) { setSelectAll(v); };
        m_selectAll = new MyCheckBox(o);
        h->addWidget(m_selectAll);
        h->addStretch();
    }
    MyList::Options lo;
    lo.header = header;
    m_list = new MyList(m_model, delegate, lo);
    m_list->view()->setMouseTracking(true);
    QPalette listPal = m_list->view()->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    m_list->view()->setPalette(listPal);
    m_list->view()->viewport()->setAutoFillBackground(true);
    // The clicked signal carries no position, so the cursor is mapped into the viewport, whose
    // coordinates visualRect() also uses. In a row without hasEdit, the button's place counts as
    // part of the row and picks it.
    connect(m_list->view(), &QListView::clicked, this, [this, delegate](const QModelIndex &index) {
        const QRect r = m_list->view()->visualRect(index);
        const QPoint at = m_list->view()->viewport()->mapFromGlobal(QCursor::pos());
        const SelectKinds::Row *row = m_model->rowAt(index.row());
        if (row && row->hasEdit && delegate->editRect(r).contains(at))
            editRow(index.row());
        else
            tapRow(index.row());
    });

    // For other kinds the two filter widgets stay null, which loadData() and filter() test for. A
    // new period changes what has to be read, so it reloads; the shipping boxes narrow rows
    // already in memory.
    if (kind.saleFilters) {
        // The period and shipping filters of the sales.
        m_saleHeader = new QWidget;
        auto *hv = new QVBoxLayout(m_saleHeader);
        hv->setContentsMargins(0, 8, 0, 4);
        hv->setSpacing(4);
        m_timeBar = new TimeRangeBar;
        connect(m_timeBar, &TimeRangeBar::applied, this, [this] { loadData(); });
        hv->addWidget(m_timeBar);
        m_shipping = new ShippingBoxes;
        connect(m_shipping, &ShippingBoxes::changed, this, [this] { filter(); });
        hv->addWidget(m_shipping);
    }

    // Created without a parent: the first loadData() puts it into the column, below the app bar
    // and the sale filters.
    m_stack = new QStackedLayout;
    m_listPage = m_list;
    m_stack->addWidget(m_list);
    // The view shown in the list's place is made anew with each reload; it lies in a page of
    // its own that stays, over which the apply button floats as over the list.
    m_emptyHost = new QWidget;
    auto *emptyCol = new QVBoxLayout(m_emptyHost);
    emptyCol->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_emptyHost);

    if (m_opt.is_multi_select) {
        // The text and the tick in the colour that reads on the button's (white on the light
        // theme's amber is hardly legible).
        const QColor bg = MyColors::color_attention(), fg = MyColors::textOn(bg);
        // A child of the page outside its layouts, so it can float over the stack; rebuildBody()
        // sizes, raises and shows it.
        m_apply = new QPushButton(this);
        m_apply->setObjectName(QStringLiteral("applyButton"));
        m_apply->setIcon(MyIcons::icon(MyIcons::Kind::Check, fg, 20));
        m_apply->setCursor(Qt::PointingHandCursor);
        m_apply->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:22px;"
                                              "padding:10px 18px;font-weight:bold;}")
                                   .arg(bg.name(), fg.name()));
        connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
        // The list leaves room under its last row: scrolled to the end, the last row's tick is
        // clear of the button.
        m_list->holdFloatingButton(m_apply, {m_emptyHost});
    }
    // Must come last, since it fills the stack, the model and the apply button made above.
    loadData();
}

ActivitySelect *ActivitySelect::select(Options options)
{
    auto *page = new ActivitySelect(std::move(options));
    Common::openActivity(page);
    return page;
}

ActivitySelect *ActivitySelect::pickFor(QObject *owner, const QString &kind, std::function<void(qint64 id)> onPick,
                                        const QList<qint64> &hidden)
{
    // The pick may arrive long after this call, when the owner is already destroyed; the guard is
    // then null and the pick is dropped. A null owner has the same effect, so a live one is
    // required.
    QPointer<QObject> guard(owner);
    Options o;
    o.kind = kind;
    o.hide_ids = hidden;
    o.onPick = [guard, onPick = std::move(onPick)](qint64 id) {
        if (guard)
            onPick(id);
    };
    return select(o);
}

bool ActivitySelect::showsEmptyView() const { return m_stack->currentWidget() != m_listPage; }

QString ActivitySelect::applyLabel() const
{
    // Counts the whole selection, including ids that the current search hides or that the caller
    // passed in.
    return QStringLiteral("اعمال موارد انتخابی") + QStringLiteral(" (")
           + Common::enToFa(QString::number(m_opt.selected_ids->size())) + QStringLiteral(" مورد)");
}

void ActivitySelect::loadData()
{
    // The model still points at m_shown here. Until filter() resets it at the end, the bounds
    // check in rowAt() answers requests for rows that are gone.
    m_all.clear();
    m_shown.clear();
    m_noAccess = false;
    QList<QWidget *> btns;
    auto *sort = new QToolButton;
    sort->setIcon(MyIcons::sort91(MyColors::text_black()));
    sort->setIconSize({20, 20});
    sort->setToolTip(QStringLiteral("ترتیب"));
    sort->setAutoRaise(true);
    connect(sort, &QToolButton::clicked, this, [this] { openSortMenu(); });
    btns << sort;
    if (m_kind) {
        SelectKinds::Request req{m_opt.hide_ids, m_opt.product_id, m_userName, {}};
        // A refused range lists every date until a sound one is applied.
        if (m_timeBar && !m_timeBar->range().refused)
            req.range = m_timeBar->range();
        // A kind without a load function yields an empty result, not an error.
        SelectKinds::Loaded loaded = m_kind->load ? m_kind->load(req) : SelectKinds::Loaded{};
        m_noAccess = loaded.noAccess;
        m_all = std::move(loaded.rows);
        if (!m_kind->addScreen.isEmpty() || m_kind->addOpensTemplateSheet) {
            auto *add = new QToolButton;
            add->setIcon(MyIcons::icon(m_kind->addIcon, MyColors::text_black(), 19));
            add->setIconSize({19, 19});
            add->setToolTip(m_kind->addLabel);
            add->setAutoRaise(true);
            add->setObjectName(QStringLiteral("addNewButton"));
            connect(add, &QToolButton::clicked, this, [this] { addNew(); });
            btns << add;
        }
    }
    // Sorted once per load; filter() does no sorting of its own, so a new order needs a reload.
    SelectKinds::sortRows(m_all, SelectKinds::sortValue(m_opt.kind));

    // The bar is replaced on each load, so the typed search is taken from the old one first. The
    // new bar receives it before textChanged is connected, and the filtering is left to the call
    // at the end.
    const QString text = m_appBar ? m_appBar->text() : QString();
    MyAppBar::Options ao;
    ao.title = title();
    ao.hintText = QStringLiteral("جستجو");
    ao.btns = btns;
    ao.initialText = text;
    ao.onClose = [this] { close(); };
    auto *bar = new MyAppBar(ao);
    bar->setObjectName(QStringLiteral("selectAppBar"));
    connect(bar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    // A reload swaps the bar in place and leaves the rest of the column alone. Only the first run
    // adds the bar, the sale filters and the stack, in that order from top to bottom.
    if (m_appBar) {
        // The layout hands back the old widget's item, which is ours to delete.
        delete m_body->replaceWidget(m_appBar, bar);
        // Deferred deletion lets a signal handler of the old bar that may have led here finish
        // first.
        m_appBar->deleteLater();
    } else {
        m_body->addWidget(bar);
        if (m_saleHeader)
            m_body->addWidget(m_saleHeader);
        m_body->addLayout(m_stack, 1);
    }
    m_appBar = bar;

    // The view in place of an empty list: the empty view with the kind's add button, or the
    // no-permission view.
    if (m_emptyPage) {
        m_emptyHost->layout()->removeWidget(m_emptyPage);
        // Once out of the layout the old page would still be a visible child of the host until its
        // deferred deletion, so it is hidden right away.
        m_emptyPage->hide();
        m_emptyPage->deleteLater();
    }
    // Missing access comes before the add button. A kind that has no add screen but opens the
    // template sheet gets the plain empty view, and its add button is in the app bar alone.
    if (m_noAccess) {
        m_emptyPage = Common::noPermissionUi();
    } else if (m_kind && !m_kind->addScreen.isEmpty()) {
        MyBtn::Options bo;
        bo.type = 4;
        bo.icon = m_kind->addIcon;
        m_emptyPage =
            Common::emptyUi(QStringLiteral("موردی یافت نشد"), new MyBtn([this] { addNew(); }, m_kind->addLabel, bo));
    } else {
        m_emptyPage = Common::emptyUi();
    }
    m_emptyHost->layout()->addWidget(m_emptyPage);
    // The rows read anew, narrowed again by what the search field and the boxes still show.
    filter();
}

void ActivitySelect::filter()
{
    // Starts from m_all each time, so shortening the search text or changing a box can bring rows
    // back. The boxes then narrow the result of the search.
    m_shown = SelectKinds::search(m_all, m_appBar ? m_appBar->text() : QString());
    if (m_shipping)
        m_shown =
            SelectKinds::narrowByShipping(m_shown, m_shipping->notSent(), m_shipping->preparing(), m_shipping->sent());
    rebuildBody();
}

void ActivitySelect::rebuildBody()
{
    // The addresses are the same as before; the call is made for the model reset, as m_shown has
    // new contents.
    m_model->setRows(&m_shown, m_opt.selected_ids.get());
    m_stack->setCurrentWidget(m_shown.isEmpty() ? m_emptyHost : m_listPage);
    if (m_apply) {
        m_apply->setText(applyLabel());
        // No layout manages the button, so it must be resized by hand when the count changes the
        // label's length. Raising it keeps it above the page that was just made current.
        m_apply->adjustSize();
        m_apply->raise();
        m_apply->show();
    }
}

void ActivitySelect::tapRow(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_shown.size())
        return;
    // The id and the callback are copied before close(), so nothing of this page is needed once it
    // has been closed.
    const qint64 id = m_shown.at(shownIndex).id;
    if (!m_opt.is_multi_select) {
        const auto pick = m_opt.onPick;
        close();
        if (pick)
            pick(id);
        return;
    }
    // m_shown stays as it is; the rebuild serves the ticks and the count on the apply button.
    SelectKinds::toggle(*m_opt.selected_ids, id);
    m_model->changed();
    rebuildBody();
}

void ActivitySelect::editRow(int shownIndex)
{
    // A row's own edit screen takes precedence over the kind's. With neither set, the tap does
    // nothing.
    if (!m_kind || shownIndex < 0 || shownIndex >= m_shown.size()
        || (m_kind->editScreen.isEmpty() && m_shown.at(shownIndex).editScreen.isEmpty()))
        return;
    const SelectKinds::Row &row = m_shown.at(shownIndex);
    openAndReload(row.editScreen.isEmpty() ? m_kind->editScreen : row.editScreen, row.id);
}

void ActivitySelect::openAndReload(const QString &screen, qint64 id)
{
    // The picker may be gone by the time the screen reports back, so the reload goes through a
    // guarded pointer. m_kind must be set, as its id column names the argument; an id of 0 is
    // passed for a new label template.
    QPointer<ActivitySelect> self(this);
    ScreenHooks::open(screen, {{m_kind->editIdColumn, id}}, [self] {
        if (self)
            self->loadData();
    });
}

void ActivitySelect::setSelectAll(bool ticked)
{
    m_selectAllTicked = ticked;
    // Ticking passes on just the shown rows, while clearing empties the whole selection. With a
    // search showing 3 of 10 rows, ticking works on those 3, but unticking also drops ids chosen
    // earlier among the other 7.
    if (ticked)
        SelectKinds::selectAll(*m_opt.selected_ids, m_shown);
    else
        m_opt.selected_ids->clear();
    // The box calls this method when it changes, so it is set only if it differs; otherwise the
    // two could keep calling each other.
    if (m_selectAll && m_selectAll->value() != ticked)
        m_selectAll->setValue(ticked);
    m_model->changed();
    rebuildBody();
}

void ActivitySelect::apply()
{
    // Nothing selected is not an answer: the message appears and the picker stays open.
    if (m_opt.selected_ids->isEmpty()) {
        Common::showSnackBar(QStringLiteral("موردی انتخاب نشده است."), MyIcons::Kind::Info);
        return;
    }
    // The callback gets a copy, so it may change the shared list while it reads the ids.
    const QList<qint64> ids = *m_opt.selected_ids;
    const auto onApply = m_opt.onApply;
    close();
    if (onApply)
        onApply(ids);
}

void ActivitySelect::addNew()
{
    if (!m_kind)
        return;
    // The template sheet comes before an add screen if a kind has both.
    if (m_kind->addOpensTemplateSheet) {
        _showNewLabelTemplatePicker();
        return;
    }
    if (m_kind->addScreen.isEmpty())
        return;
    QPointer<ActivitySelect> self(this);
    // Shared by the result callback and the closing callback below, both of which run after this
    // method's locals may be gone. It stays 0 until an id arrives.
    auto answer = std::make_shared<qint64>(0);
    const bool answers = m_kind->addAnswersInSingleMode && !m_opt.is_multi_select;
    // An editor that gives no id: the newest row stored while it was open answers for it.
    const QString answerTable = m_kind->addAnswerTable;
    const QString answerColumn = m_kind->addIdColumn;
    // Must be read before the editor opens. If 41 is the largest id now, the new row is looked for
    // after 41; read afterwards, the mark would already include that row.
    const qint64 largestBefore = answers && !answerTable.isEmpty() ? SelectKinds::largestLocalId(answerTable) : 0;
    ScreenHooks::Args args{{m_kind->addIdColumn, qint64(0)}};
    // A new variant belongs to the product whose variants are listed.
    if (m_opt.product_id > 0)
        args.insert(QStringLiteral("product_id"), m_opt.product_id);
    // A result that is not a number converts to 0 and so counts as no answer.
    if (answers)
        args = ScreenHooks::withResult(args, [answer](const QVariant &v) { *answer = v.toLongLong(); });
    ScreenHooks::open(m_kind->addScreen, args, [self, answer, answers, answerTable, answerColumn, largestBefore] {
        if (!self)
            return;
        // An id given by the editor wins; the table is searched only in its absence.
        if (answers && *answer <= 0 && !answerTable.isEmpty())
            *answer = SelectKinds::liveIdAfter(answerTable, answerColumn, largestBefore);
        // An editor left without saving gives no id: the picker stays open.
        if (answers && *answer > 0) {
            const auto pick = self->m_opt.onPick;
            const qint64 id = *answer;
            self->close();
            if (pick)
                pick(id);
            return;
        }
        // Reached in multi mode, for kinds whose add gives no answer and when no id came back. A
        // new row is then listed but not picked.
        self->loadData();
    });
}

void ActivitySelect::_showNewLabelTemplatePicker()
{
    QList<BottomSheetStruct> rows;
    // The lambda refers to locals and is used only within this method. The click handlers run
    // later, so they hold their own copy of the screen name.
    const auto entry = [&](const QString &title, const QString &subtitle, MyIcons::Kind icon, const QString &screen) {
        BottomSheetStruct s;
        s.title = title + QStringLiteral("\n") + Test::small(subtitle);
        s.icon = icon;
        s.onClick = [this, screen] {
            // The sheet is closed first, so the editor does not open with the sheet still over the
            // picker.
            MyBottomSheet::closeShown();
            openAndReload(screen, 0);
        };
        rows << s;
    };
    entry(QStringLiteral("قالب معمولی"), QStringLiteral("چیدمان آمادهٔ نام، قیمت و بارکد"), MyIcons::Kind::ListNumbered,
          QStringLiteral("ActivityLableSetting"));
    entry(QStringLiteral("طراحی آزاد لیبل"),
          QStringLiteral("جابه‌جایی، چرخش و تنظیم مستقل هر مورد"), MyIcons::Kind::Edit,
          QStringLiteral("ActivityLabelDesigner"));
    MyBottomSheet(this, rows).show();
}

void ActivitySelect::openSortMenu()
{
    const QString current = SelectKinds::sortValue(m_opt.kind);
    // Any stored value other than 1, 2 or 4, including none at all, counts as 3, so the
    // newest-first entry is marked. A stored 4 marks no entry if the kind does not offer the
    // balance order.
    const QString effective =
        (current == QLatin1String("1") || current == QLatin1String("2") || current == QLatin1String("4"))
            ? current
            : QStringLiteral("3");
    QList<BottomSheetStruct> rows;
    const auto entry = [&](const QString &label, const QString &value, MyIcons::Kind icon) {
        BottomSheetStruct s;
        s.title = label;
        s.icon = icon;
        s.selected = effective == value;
        s.onClick = [this, value] {
            MyPopup::closeTopmost();
            chooseSort(value);
        };
        rows << s;
    };
    entry(QStringLiteral("به ترتیب ثبت - قدیمیترین"), QStringLiteral("2"), MyIcons::Kind::Sort19);
    entry(QStringLiteral("به ترتیب ثبت - جدیدترین"), QStringLiteral("3"), MyIcons::Kind::Sort91);
    entry(QStringLiteral("به ترتیب حروف الفبا"), QStringLiteral("1"), MyIcons::Kind::Sort19);
    if (m_kind && m_kind->offersBalanceSort)
        entry(QStringLiteral("بیشترین مانده حساب"), QStringLiteral("4"), MyIcons::Kind::Sort91);
    MyPopup::ListOptions lo;
    lo.title = QStringLiteral("ترتیب");
    lo.title_icon = MyIcons::Kind::More;
    MyPopup::listAlert(rows, lo);
}

void ActivitySelect::chooseSort(const QString &value)
{
    // Stored before the reload, because loadData() reads the order back by kind.
    SelectKinds::setSortValue(m_opt.kind, value);
    loadData();
}

void ActivitySelect::close()
{
    // Several paths can end here, such as the bar's close button and a tap on a row; the flag lets
    // the page be closed just once.
    if (m_closing)
        return;
    m_closing = true;
    Common::closePage(this);
}
