/*
 * Lets the user pick products and variants from a tree of groups and hands the chosen keys to a
 * callback. m_state holds the rows, the open groups and the selection; rebuildLines() flattens the
 * open part into m_lines, which the model and the delegate read directly. eventFilter() turns a
 * click into tickLine() or tapLine(). A change in which lines exist must end in rebuildLines(),
 * while a change of ticks needs just repaintRows(). The group and tag filters are static members
 * of ProductPicker, so they are not tied to one page.
 */
#include "product/screens/ActivitySelectProduct.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "db/Settings.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySelectProductCategory.h"
#include "product/screens/CatalogChips.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/RowPicture.h"
#include "ui/PageLook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kIndent = 18; // per level of open groups
// Pixel sizes used by both heightOf() and paint(). The two must count the same lines with the same
// sizes, or text is cut off or sits out of place.
constexpr int kPicture = 46;
constexpr int kNameH = 22;
constexpr int kInfoLineH = 17;
constexpr int kChipsH = 20;

// Splits a row's info text into lines to paint: "\nA\nB" and "A\nB" both give A and B.
QStringList infoLines(const QString &text)
{
    // The text starts with a line break when it has no stock line.
    QString info = text;
    if (info.startsWith(u'\n'))
        info.remove(0, 1);
    // Splitting an empty string would give one empty entry, and paint() would then count a line
    // that shows nothing.
    return info.isEmpty() ? QStringList{} : info.split(u'\n');
}

// True for groups and advanced products. They open and close on a tap and are painted as a plain
// 50 pixel line, without picture or info text.
bool expandable(const ProductPickerRow &r)
{
    return r.kind != PickerRowKind::SimpleProduct && r.kind != PickerRowKind::Variant;
}

// light matters only for an empty box: it turns the outline white for a header filled with its
// group's colour. A ticked box looks the same on both grounds.
void paintTick(QPainter *p, const QRect &box, bool on, bool light)
{
    p->setPen(
        QPen(on ? MyColors::color_attention() : (light ? MyColors::text_always_white() : MyColors::text_gray()), 2));
    p->setBrush(on ? MyColors::color_attention() : QColor(Qt::transparent));
    p->drawRoundedRect(box, 3, 3);
    if (on)
        MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(box).adjusted(2, 2, -2, -2), MyColors::text_always_white());
}

QToolButton *barButton(MyIcons::Kind icon, const QString &tip, const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(MyIcons::icon(icon, MyColors::text_black(), 20));
    b->setIconSize({20, 20});
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // Without this a click would move the keyboard focus to the button, away from the page that
    // turns typed letters into a search.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// --- model and rows ----------------------------------------------------------------------------

int ProductPickerModel::rowCount(const QModelIndex &parent) const
{
    // The view sees a flat list, so no line has children here. Nesting exists only as the depth
    // stored in each line.
    return parent.isValid() ? 0 : int(m_screen->lines().size());
}

QVariant ProductPickerModel::data(const QModelIndex &index, int role) const
{
    // The lines belong to the screen and can shrink before the view is told, so an index past the
    // end gets an empty answer.
    if (role != Qt::DisplayRole || index.row() >= m_screen->lines().size())
        return {};
    return m_screen->state().row(m_screen->lines().at(index.row()).row).name;
}

// The model keeps no copy of the lines. rebuildLines() has already refilled them when this is
// called, and the pair of calls makes the view drop its old indexes and ask again.
void ProductPickerModel::reset()
{
    beginResetModel();
    endResetModel();
}

// For lines that stay the same in number and order but look different. An empty list is skipped,
// as it has no first or last index to report.
void ProductPickerModel::changed()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

// Must match what paint() draws. A variant with two info lines needs 20 + 22 + 34 = 76 for its
// text and gets 90; a simple product with one line needs 39, so the picture decides and it gets 46
// + 12 = 58.
int ProductPickerDelegate::heightOf(const ProductPickerRow &r)
{
    if (expandable(r))
        return 50;
    const int lines = r.infoLines();
    const int text = (r.kind == PickerRowKind::Variant ? kChipsH : 0) + kNameH + lines * kInfoLineH;
    return std::max(kPicture + 12, text + 14);
}

QSize ProductPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &lines = m_screen->lines();
    if (index.row() >= lines.size())
        return {option.rect.width(), 0};
    return {option.rect.width(), heightOf(m_screen->state().row(lines.at(index.row()).row))};
}

// The one source for where a box is: paint() draws it there and eventFilter() tests clicks against
// it. With the card's left edge at 100, a header's box starts at 140 and a row's at 110. A null
// rectangle means the line has no box. Depth is not needed, since paint() indents on the right
// side only.
QRect ProductPickerDelegate::tickRect(const QRect &line, const ProductPickerRow &row) const
{
    // Lines run right to left: the end of a line is its left side. Headers keep their arrow
    // there and the "همه" box beside it.
    const QRect card = MyList::cardColumn(line).adjusted(4, 2, -4, -2);
    if (row.isHeader())
        return QRect(card.left() + 40, card.center().y() - 9, 18, 18);
    // An advanced product only opens and closes, and in single choice a tap on the row is already
    // the answer, so neither needs a box.
    if (row.kind == PickerRowKind::AdvancedProduct || !m_screen->multi())
        return {};
    return QRect(card.left() + 10, card.center().y() - 10, 20, 20);
}

void ProductPickerDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &lines = m_screen->lines();
    if (index.row() >= lines.size())
        return;
    const ActivitySelectProduct::Line line = lines.at(index.row());
    const ProductPickerRow &r = m_screen->state().row(line.row);
    const ProductPicker &st = m_screen->state();
    // Indents from the right, where a line starts: at depth 2 the card ends 4 + 36 = 40 pixels
    // before the column's right edge.
    const QRect card = MyList::cardColumn(option.rect).adjusted(4, 2, -4 - line.depth * kIndent, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;

    if (expandable(r)) {
        const bool header = r.isHeader();
        const QColor accent = r.kind == PickerRowKind::MainGroup ? MyColors::main_group() : MyColors::sub_group();
        QPainterPath path;
        path.addRoundedRect(card, 6, 6);
        // A closed group is filled with its colour. An open one turns white and keeps just the
        // bar, and the text, arrow and box colours below follow from this.
        const bool filled = header && !r.expanded;
        p->fillPath(path, filled ? accent : MyColors::bg_white());
        if (header) // the group's colour as a bar on the right edge
            p->fillRect(QRect(card.right() - 4, card.top(), 5, card.height()), accent);
        const QColor fg = filled ? MyColors::text_always_white() : MyColors::text_black();
        base.color = fg;
        const QRect arrow(card.left() + 10, card.center().y() - 11, 22, 22);
        MyIcons::paint(r.expanded ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore, *p, QRectF(arrow), fg);
        // Left limit of the name. It starts after the arrow and moves further right when a header
        // also has its box and label.
        int end = arrow.right() + 8;
        if (header) {
            const QRect box = tickRect(option.rect, r);
            paintTick(p, box, st.isCheckAll(line.row), filled);
            QFont f = option.font;
            f.setPointSizeF(9);
            p->setFont(f);
            p->setPen(fg);
            const QRect label(box.right() + 4, card.top(), 30, card.height());
            // AlignAbsolute keeps the label at the left, next to its box; in a right-to-left
            // layout Qt would otherwise mirror AlignLeft.
            p->drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, QStringLiteral("همه"));
            end = label.right() + 6;
        }
        MarkupPainter::paint(p, QRect(end, card.top(), card.right() - 14 - end, card.height()), r.name, base);
        p->restore();
        return;
    }

    const bool selected = st.isSelected(r.key());
    QPainterPath path;
    path.addRoundedRect(card, 6, 6);
    p->fillPath(path, selected ? MyColors::bg_gray() : MyColors::bg_white());

    // The picture (or a box) at the start, on the right.
    const QRect pic(card.right() - 6 - kPicture, card.center().y() - kPicture / 2, kPicture, kPicture);
    // The file is named by prefix and id: a variant uses its own id, a simple product the
    // product's id.
    const QString file = G::imgDir()
                         + (r.kind == PickerRowKind::Variant ? SKU::preImageName + QString::number(r.skuId)
                                                             : Product::preImageName + QString::number(r.productId))
                         + QStringLiteral(".jpg");
    if (!RowPicture::paint(p, pic, file, 8))
        MyIcons::paint(MyIcons::Kind::Box, *p, QRectF(pic).adjusted(8, 8, -8, -8), MyColors::text_gray());

    // Without a box the text may reach almost to the card's left edge; with one it stops 10 pixels
    // short of the box.
    int end = card.left() + 8;
    const QRect box = tickRect(option.rect, r);
    if (!box.isNull()) {
        paintTick(p, box, selected, false);
        end = box.right() + 10;
    }
    const QRect text(end, card.top() + 7, pic.left() - 10 - end, card.height() - 14);
    const QStringList info = infoLines(st.info(line.row));
    QList<QPair<QString, QColor>> chips;
    if (r.kind == PickerRowKind::Variant) {
        // A repaint may come at any scroll or tick, so a variant's chips are read once and kept by
        // id. They stay as read until forgetChips(), which the screen calls before it loads again.
        auto it = m_chips.find(r.skuId);
        if (it == m_chips.end()) {
            QList<QPair<QString, QColor>> read;
            // A value without a colour of its own gets a gray chip.
            for (const AttributeChip &c : SKU::getAttributeChips(r.skuId))
                read.append({c.text, c.color.value_or(MyColors::bg_gray())});
            it = m_chips.insert(r.skuId, read);
        }
        chips = *it;
    }
    // The lines sit in the middle: a variant without values leaves its values' place empty.
    const int used = (chips.isEmpty() ? 0 : kChipsH) + kNameH + int(info.size()) * kInfoLineH;
    // The lower bound of 0 makes text that is taller than its space start at the top instead of
    // above it.
    int y = text.top() + std::max(0, (text.height() - used) / 2);
    if (!chips.isEmpty()) {
        QFont f = option.font;
        f.setPointSizeF(8);
        p->setFont(f);
        const QFontMetrics fm(f);
        // Chips are laid from right to left. A label 30 pixels wide takes a chip of 42, and the
        // next one starts 46 further left; the first that would pass the text's left edge ends the
        // row, and the rest are not drawn.
        int right = text.right();
        for (const auto &[label, fill] : chips) {
            const int w = fm.horizontalAdvance(label) + 12;
            if (right - w < text.left())
                break;
            const QRect chip(right - w, y + 1, w, kChipsH - 4);
            // A chip of the card's own colour ("سفید" on a white card) keeps its outline.
            const QColor cardFill = selected ? MyColors::bg_gray() : MyColors::bg_white();
            p->setPen(MyColors::contrast(fill, cardFill) < 1.3 ? QPen(MyColors::text_gray(), 1) : QPen(Qt::NoPen));
            p->setBrush(fill);
            p->drawRoundedRect(chip, 7, 7);
            p->setPen(MyColors::textOn(fill));
            p->drawText(chip, Qt::AlignCenter, label);
            right -= w + 4;
        }
        y += kChipsH;
    }
    MarkupPainter::paint(p, QRect(text.left(), y, text.width(), kNameH), r.name, base);
    y += kNameH;
    base.weight = 400;
    base.size = 12;
    base.color = MyColors::text_gray();
    for (const QString &l : info) {
        MarkupPainter::paint(p, QRect(text.left(), y, text.width(), kInfoLineH), l, base);
        y += kInfoLineH;
    }
    p->restore();
}

// --- screen ------------------------------------------------------------------------------------

ActivitySelectProduct::ActivitySelectProduct(Callback onSelected, std::shared_ptr<QStringList> selected_ids, bool multi,
                                             QWidget *parent)
    : QWidget(parent), m_state(std::move(selected_ids)), m_onSelected(std::move(onSelected)), m_multi(multi)
{
    // The page itself must be able to hold the focus, because keyPressEvent() handles typing,
    // scrolling and Escape for the whole screen.
    setFocusPolicy(Qt::StrongFocus);
    auto *col = PageLook::column(this, QStringLiteral("ActivitySelectProduct"));
    col->setSpacing(0);

    // Shared by the callbacks given to other widgets, which check it in case they run when the
    // page is gone.
    QPointer<ActivitySelectProduct> self(this);
    auto *filterBtn = barButton(MyIcons::Kind::Filter, QStringLiteral("فیلتر کالا"), QStringLiteral("filterButton"));
    connect(filterBtn, &QToolButton::clicked, this, [this] { openFilter(); });
    auto *settingsBtn = barButton(MyIcons::Kind::Settings, QStringLiteral("تنظیمات"), QStringLiteral("settingsButton"));
    connect(settingsBtn, &QToolButton::clicked, this, [this] { settingsPopup(); });
    auto *addBtn = barButton(MyIcons::Kind::Add, QStringLiteral("افزودن کالای جدید"), QStringLiteral("addButton"));
    connect(addBtn, &QToolButton::clicked, this, [this] { addNew(); });
    MyAppBar::Options ao;
    ao.title = QStringLiteral("لیست کالاها");
    ao.hintText = QStringLiteral("جستجو");
    ao.btns = {filterBtn, settingsBtn, addBtn};
    ao.onClose = [self] {
        if (self)
            self->close();
    };
    ao.mChange = [self] {
        if (self)
            self->filter();
    };
    m_bar = new MyAppBar(ao, this);
    m_bar->setObjectName(QStringLiteral("selectProductAppBar"));
    col->addWidget(m_bar);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("filterStrip"));
    auto *flow = new FlowLayout(m_strip, 4, 4);
    flow->setContentsMargins(10, 4, 10, 4);
    col->addWidget(m_strip);

    // The boxes stay above the empty view: only-available can be unticked when nothing is listed.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    auto *h = new QHBoxLayout(m_header);
    h->setContentsMargins(10, 4, 10, 4);
    // Single choice has neither this box nor the apply button. Their pointers stay null there, and
    // setSelectAll() and placeApply() test for that.
    if (m_multi) {
        m_selectAll = new MyCheckBox({.text = QStringLiteral("انتخاب همه"), .onChanged = [self](bool v) {
                                          if (self)
                                              self->setSelectAll(v);
                                      }});
        m_selectAll->setObjectName(QStringLiteral("selectAll"));
        h->addWidget(m_selectAll);
    }
    m_onlyAvailable = new MyCheckBox(
        {.text = QStringLiteral("فقط کالاهای موجود"), .value = m_state.onlyAvailable(), .onChanged = [self](bool v) {
             if (self)
                 self->setOnlyAvailable(v);
         }});
    m_onlyAvailable->setObjectName(QStringLiteral("onlyAvailable"));
    h->addWidget(m_onlyAvailable);
    h->addStretch();
    col->addWidget(m_header);

    m_model = new ProductPickerModel(this);
    m_delegate = new ProductPickerDelegate(this);
    m_list = new MyList(m_model, m_delegate, {});
    // Lines differ in height (headers, products, variants with their values).
    m_list->view()->setUniformItemSizes(false);
    m_list->view()->setFocusPolicy(Qt::NoFocus);
    // An item view gets its mouse events on the viewport, not on the view, so the filter has to
    // sit there for eventFilter() to see the clicks.
    m_list->view()->viewport()->installEventFilter(this);
    QPalette listPal = m_list->view()->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    m_list->view()->setPalette(listPal);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);

    if (m_multi) {
        m_apply = new MyBtn(
            [self] {
                if (self)
                    self->apply();
            },
            QString(), {.icon = MyIcons::Kind::Check, .type = 3}, this);
        m_apply->setObjectName(QStringLiteral("applyButton"));
        // The button draws plain text: the whole label is bold.
        QFont f = m_apply->font();
        f.setBold(true);
        m_apply->setFont(f);
        m_apply->setFocusPolicy(Qt::NoFocus);
        // It floats over the list's corner (or the empty view's), and the list leaves room under
        // its last row: scrolled to the end, the last line's tick is clear of it.
        m_list->holdFloatingButton(m_apply, {m_empty});
    }
    // Last, because loading touches the strip, the only-available box, the model, the stack and
    // the apply button.
    loadProduct();
}

// A null list is replaced by a new empty one, so the page is given a list in either case.
ActivitySelectProduct *ActivitySelectProduct::select(bool multi, Callback onSelected,
                                                     std::shared_ptr<QStringList> selected_ids)
{
    auto *page = new ActivitySelectProduct(
        std::move(onSelected), selected_ids ? std::move(selected_ids) : std::make_shared<QStringList>(), multi);
    Common::openActivity(page);
    return page;
}

// Registers the page under its name, so that it can be opened with named arguments. A missing
// "multi" reads as false, which is single choice, and missing ids as an empty list.
void ActivitySelectProduct::install()
{
    // Arguments: multi, selected_ids (the keys ticked at the start). The result handler gets the
    // chosen keys.
    ScreenHooks::set(
        QStringLiteral("ActivitySelectProduct"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            auto keys = std::make_shared<QStringList>(args.value(QStringLiteral("selected_ids")).toStringList());
            auto *page =
                new ActivitySelectProduct([args](const QStringList &chosen) { ScreenHooks::giveResult(args, chosen); },
                                          keys, args.value(QStringLiteral("multi")).toBool());
            Common::openActivity(page, std::move(onClose));
        });
}

void ActivitySelectProduct::loadProduct()
{
    // Variants may have been edited since the last load, so their remembered chips go before the
    // rows are read and painted again.
    m_delegate->forgetChips();
    m_state.loadProduct();
    // The state is loaded first because it decides whether stock is shown; without stock the box
    // is hidden.
    m_onlyAvailable->setVisible(m_state.showStock());
    rebuildStrip();
    rebuildLines();
}

// Common path for a new search text and for a changed group or tag filter, so the strip is rebuilt
// along with the lines.
void ActivitySelectProduct::filter()
{
    m_state.filter(m_bar->text());
    rebuildStrip();
    rebuildLines();
}

// Walks the tree depth first and keeps what is visible. An open group with two products gives the
// group at depth 0 and the products at depth 1; closed, it gives the group alone. Line numbers
// from before this call no longer hold.
void ActivitySelectProduct::rebuildLines()
{
    m_lines.clear();
    m_lines.reserve(m_state.shown().size());
    // A std::function rather than a plain lambda because it calls itself for the children of an
    // open row.
    const std::function<void(int, int)> add = [&](int row, int depth) {
        m_lines.append({row, depth});
        if (m_state.row(row).expanded) {
            for (int c : m_state.children(row))
                add(c, depth + 1);
        }
    };
    for (int row : m_state.shown())
        add(row, 0);
    // m_lines must be complete before the reset, since the view reads it through the model from
    // then on.
    m_model->reset();
    m_stack->setCurrentWidget(m_lines.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    placeApply();
}

// For changed ticks only: the lines and their order stay as they are. It also renews the count on
// the apply button.
void ActivitySelectProduct::repaintRows()
{
    m_model->changed();
    m_list->view()->viewport()->update();
    placeApply();
}

bool ActivitySelectProduct::showsEmptyView() const { return m_stack->currentWidget() == m_empty; }

QString ActivitySelectProduct::applyLabel() const
{
    return QStringLiteral("اعمال کالاهای انتخابی") + QStringLiteral(" (")
           + Formater::formater_int(m_state.selection()->size()) + QStringLiteral(" مورد)");
}

// Sets label and size together, as the count changes the button's width, and lifts the button
// above the list or the empty view it floats over.
void ActivitySelectProduct::placeApply()
{
    if (!m_apply)
        return;
    m_apply->setText(applyLabel());
    m_apply->adjustSize();
    m_apply->raise();
    m_apply->show();
}

void ActivitySelectProduct::rebuildStrip()
{
    auto *flow = static_cast<FlowLayout *>(m_strip->layout());
    // The taken items belong to this code, so each is deleted; their widgets go through
    // deleteLater() because the call may come from events still in progress.
    while (QLayoutItem *it = flow->takeAt(0)) {
        if (QWidget *w = it->widget())
            w->deleteLater();
        delete it;
    }
    m_strip->setVisible(ProductPicker::filterSet());
    if (!ProductPicker::filterSet())
        return;
    flow->addWidget(new MyText(QStringLiteral(" فیلترها: ")));
    // The chips go away with the strip: the filter runs after the tap has been handled.
    const std::function<void()> refilter = PageLook::callLater(this, &ActivitySelectProduct::filter);
    // An id of 0 stands for no group. Closing the chip clears the subgroup too, as both are shown
    // in this one chip.
    if (ProductPicker::selected_main_group > 0) {
        QWidget *group = CatalogChips::getGroupWidget(
            ProductPicker::selected_main_group, ProductPicker::selected_sub_group,
            {.bg_color = MyColors::bg_light(), .icon = MyIcons::Kind::Close, .onIconClick = [refilter] {
                 ProductPicker::selected_main_group = 0;
                 ProductPicker::selected_sub_group = 0;
                 refilter();
             }});
        if (group) {
            group->setObjectName(QStringLiteral("filterGroup"));
            flow->addWidget(group);
        }
    }
    if (QWidget *tags = CatalogChips::getTagsWidget(ProductPicker::selected_tags,
                                                    {.showCloseIcon = true, .onCloseTag = [refilter](qint64 id) {
                                                         ProductPicker::selected_tags.removeAll(id);
                                                         refilter();
                                                     }})) {
        tags->setObjectName(QStringLiteral("filterTags"));
        flow->addWidget(tags);
    }
}

// visualRect() answers in viewport coordinates, the same ones the mouse position in eventFilter()
// uses, so the two can be compared directly.
QRect ActivitySelectProduct::tickRect(int line) const
{
    if (line < 0 || line >= m_lines.size())
        return {};
    const QRect r = m_list->view()->visualRect(m_model->index(line));
    return m_delegate->tickRect(r, m_state.row(m_lines.at(line).row));
}

// What a tap outside the box does: a group or advanced product opens or closes, in single choice
// the row is the answer, and in multiple choice its tick changes.
void ActivitySelectProduct::tapLine(int line)
{
    if (line < 0 || line >= m_lines.size())
        return;
    ProductPickerRow &r = m_state.row(m_lines.at(line).row);
    if (expandable(r)) {
        r.expanded = !r.expanded;
        // Opening or closing changes which lines exist, so a repaint would not be enough.
        rebuildLines();
        return;
    }
    if (!m_multi) {
        m_state.add(r.key());
        // Keys and callback are copied before close(), so the call after it uses nothing of the
        // page. The receiver then runs with the page already told to close.
        const QStringList keys = *m_state.selection();
        const Callback cb = m_onSelected;
        close();
        if (cb)
            cb(keys);
        return;
    }
    m_state.toggle(r.key());
    repaintRows();
}

// A header's box sets everything under it to the opposite of its present state. A single row is
// toggled only in multiple choice, and an advanced product has no tick of its own.
void ActivitySelectProduct::tickLine(int line)
{
    if (line < 0 || line >= m_lines.size())
        return;
    const int row = m_lines.at(line).row;
    const ProductPickerRow &r = m_state.row(row);
    if (r.isHeader())
        m_state.setCheckAll(row, !m_state.isCheckAll(row));
    else if (m_multi && r.kind != PickerRowKind::AdvancedProduct)
        m_state.toggle(r.key());
    repaintRows();
}

void ActivitySelectProduct::setSelectAll(bool on)
{
    m_state.setSelectAll(on);
    // The box is set only when it differs, so a call that came from the box itself does not set it
    // again.
    if (m_selectAll && m_selectAll->value() != on)
        m_selectAll->setValue(on);
    repaintRows();
}

// Changes which rows are listed, so unlike a tick it needs the strip and the lines rebuilt.
void ActivitySelectProduct::setOnlyAvailable(bool on)
{
    m_delegate->forgetChips();
    m_state.setOnlyAvailable(on);
    if (m_onlyAvailable->value() != on)
        m_onlyAvailable->setValue(on);
    rebuildStrip();
    rebuildLines();
}

void ActivitySelectProduct::apply()
{
    // With nothing chosen the page stays open and says so; the callback is not given an empty list
    // from here.
    if (m_state.selection()->isEmpty()) {
        Common::showSnackBar(QStringLiteral("موردی انتخاب نشده است."), MyIcons::Kind::Info);
        return;
    }
    // Copied first for the same reason as in tapLine(): nothing of the page is read after close().
    const QStringList keys = *m_state.selection();
    const Callback cb = m_onSelected;
    close();
    if (cb)
        cb(keys);
}

void ActivitySelectProduct::openFilter()
{
    QPointer<ActivitySelectProduct> self(this);
    Common::openActivity(new ActivitySelectProductCategory(
        [self](qint64 main, qint64 sub, const QList<qint64> &tags) {
            // The filter is static and is stored even if this page has gone meanwhile. Only the
            // refresh needs the page.
            ProductPicker::selected_main_group = main;
            ProductPicker::selected_sub_group = sub;
            ProductPicker::selected_tags = tags;
            if (self)
                self->filter();
        },
        ProductPicker::selected_main_group, ProductPicker::selected_sub_group, {.selectMode = true}));
}

void ActivitySelectProduct::addNew()
{
    QPointer<ActivitySelectProduct> self(this);
    // The new product's id is not used: the whole list is loaded again, and the product is not
    // ticked by this callback.
    ActivityListProduct::startCreateNewPoroduct([self](qint64) {
        if (self)
            self->loadProduct();
    });
}

void ActivitySelectProduct::settingsPopup()
{
    QPointer<ActivitySelectProduct> self(this);
    // Shared end of every setting: close the popup, then load again. The new value must be saved
    // before this is called.
    const auto reload = [self] {
        MyPopup::closeTopmost();
        if (self)
            self->loadProduct();
    };
    // This helper runs only inside this function and may capture by reference. The click handler
    // it returns runs later, so that one holds reload and value as copies.
    const auto sortRow = [&](const QString &text, MyIcons::Kind icon, const QString &value) {
        return BottomSheetStruct{.title = text, .icon = icon, .onClick = [reload, value] {
                                     Settings::setString(ProductPicker::sortKey, value);
                                     reload();
                                 }};
    };
    QList<BottomSheetStruct> rows{
        sortRow(QStringLiteral("نمایش به ترتیب حروف الفبا"), MyIcons::Kind::Sort19, QStringLiteral("alphabet")),
        sortRow(QStringLiteral("نمایش به ترتیب بیشترین موجودی"), MyIcons::Kind::SortArrows,
                QStringLiteral("inventory")),
        sortRow(QStringLiteral("نمایش به ترتیب جدیدترین"), MyIcons::Kind::SortArrows, QStringLiteral("newest")),
    };
    // A setting that was never saved counts as off for grouping and as on for the buy price below.
    // A change is both saved and handed to m_state before the reload.
    auto *group = new MyCheckBox(
        {.value = Settings::getBoolean(ProductPicker::groupKey, false), .onChanged = [self, reload](bool v) {
             Settings::setBoolean(ProductPicker::groupKey, v);
             if (self)
                 self->m_state.setGrouping(v);
             reload();
         }});
    group->setObjectName(QStringLiteral("groupSetting"));
    rows.append({.title = QStringLiteral("نمایش بصورت گروهی"), .icon = MyIcons::Kind::Edit, .checkBox = group});
    auto *buy = new MyCheckBox(
        {.value = Settings::getBoolean(ProductPicker::buyPriceKey, true), .onChanged = [self, reload](bool v) {
             Settings::setBoolean(ProductPicker::buyPriceKey, v);
             if (self)
                 self->m_state.setShowBuyPrice(v);
             reload();
         }});
    buy->setObjectName(QStringLiteral("buyPriceSetting"));
    rows.append({.title = QStringLiteral("نمایش قیمت خرید"), .icon = MyIcons::Kind::Edit, .checkBox = buy});
    MyPopup::listAlert(rows, {.title = QStringLiteral("تنظیمات نمایش"), .title_icon = MyIcons::Kind::Settings});
}

void ActivitySelectProduct::close()
{
    // Closing is asked for from several places: the arrow, Escape, a choice and the apply button.
    // The flag is never cleared, so the page is closed once however many of them fire.
    if (m_closing)
        return;
    m_closing = true;
    Common::closePage(this);
}

void ActivitySelectProduct::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes the focus so typing works at once, but not from an open search, where the user would
    // lose the field when the page is shown again.
    if (!m_bar->isSearchOpen())
        setFocus(Qt::OtherFocusReason);
    placeApply();
}

void ActivitySelectProduct::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Letters, digits and the space count as typing. Enter, Tab and Escape give control
    // characters, which isPrint() refuses, and combinations with Ctrl or Alt are left for
    // shortcuts.
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Once the search is open, a key that still reaches the page goes on to the cases below
    // instead of opening it again.
    if (printable && !m_bar->isSearchOpen()) {
        // The key opens the search and is its first letter.
        m_bar->toggleSearch();
        QLineEdit *field = m_bar->searchField();
        field->setFocus(Qt::OtherFocusReason);
        field->insert(typed);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // Back, as the close arrow: no answer.
        close();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The list never takes the focus, so its scroll bar is moved from here. Up and Down go
        // three single steps, 60 for a step of 20, and the page keys a full page; setValue() keeps
        // the result within the bar's range.
        QScrollBar *bar = m_list->view()->verticalScrollBar();
        const int step =
            event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? bar->singleStep() * 3 : bar->pageStep();
        if (event->key() == Qt::Key_Home)
            bar->setValue(bar->minimum());
        else if (event->key() == Qt::Key_End)
            bar->setValue(bar->maximum());
        else
            bar->setValue(bar->value() + (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ? -step : step));
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

// Acts on release of the left button. Other buttons and clicks below the last line pass on to the
// view; a handled click returns true, so the view does not process the release as well.
bool ActivitySelectProduct::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint at = me->position().toPoint();
        const QModelIndex index = m_list->view()->indexAt(at);
        if (!index.isValid())
            return false;
        // The slack makes a 20 pixel box answer within 32 pixels. A line without a box has a null
        // rectangle, so a click anywhere on it is a tap.
        const QRect box = tickRect(index.row());
        // A little slack around the box: it is small.
        if (!box.isNull() && box.adjusted(-6, -6, 6, 6).contains(at))
            tickLine(index.row());
        else
            tapLine(index.row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
