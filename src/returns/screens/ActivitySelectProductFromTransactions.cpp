/*
 * Lets the user tick lines of a person's invoices and hands the ticked ids to a callback. The
 * screen owns one state object, and the model and the delegate both read it by row position
 * instead of keeping copies. A tap or a search therefore changes the state first, then notifies
 * the model, and last calls refreshBody() for the empty view and the button's label. Applying
 * copies the choice, closes the page and then calls back.
 */
#include "returns/screens/ActivitySelectProductFromTransactions.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A ticked line's text and icons.
QColor pickedRed() { return MyColors::legibleOn(QColor(0xe5, 0x39, 0x35), MyColors::bg_gray()); }

} // namespace

// --- model ---------------------------------------------------------------------------------

int ReturnPickerModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children, so a valid parent answers 0.
    return parent.isValid() ? 0 : int(m_state->rows().size());
}

QVariant ReturnPickerModel::data(const QModelIndex &index, int role) const
{
    // An index can be older than the rows. If closing a tile cuts 10 rows to 6, a question about
    // row 8 gets an empty answer instead of reading past the end.
    if (!index.isValid() || index.row() >= m_state->rows().size())
        return {};
    const SelectFromTransactionsState::Row &r = m_state->rows().at(index.row());
    const Struct_BuySell &invoice = m_state->allInvoices.at(r.invoice);
    // A negative line means the invoice's own tile. The lines-> access has no check of its own, so
    // a row with line >= 0 may only exist for an invoice whose lines are loaded.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.line < 0 ? invoice.plain : invoice.lines->at(r.line).plain;
    // Invoice ids and line ids share this role, so a reader must know which kind of row it asked
    // about.
    if (role == Qt::UserRole)
        return r.line < 0 ? invoice.buy_sell_id : invoice.lines->at(r.line).in_out_id;
    return {};
}

// --- delegate ------------------------------------------------------------------------------

QSize ReturnPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Tiles and lines have the same fixed height, so no title has to be measured; the rectangles
    // in paint() are laid out for it.
    return {option.rect.width(), rowHeight};
}

void ReturnPickerDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Paints from the state itself rather than through data(), because it needs the marked-up
    // title, the open flag and the tick.
    const SelectFromTransactionsState &s = m_model->state();
    if (index.row() >= s.rows().size())
        return;
    const SelectFromTransactionsState::Row &r = s.rows().at(index.row());
    const Struct_BuySell &invoice = s.allInvoices.at(r.invoice);
    // Paired with restore() at the end, so that the pen, brush and antialiasing set here don't
    // leak into the next row. An early return between the two would break that.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    Markup::Style base;
    base.size = 14;
    const QRect row = MyList::cardColumn(option.rect);
    if (r.line < 0) {
        // The invoice's tile: its title and the arrow that opens or closes it, at the end.
        const QRect card = row.adjusted(6, 3, -6, -3);
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        p->fillPath(path, MyColors::bg_white());
        const bool open = s.isExpanded(invoice.buy_sell_id);
        // The page reads from right to left, so the arrow at the end of the title stands at the
        // card's left edge.
        const QRect arrow(card.left() + 12, card.center().y() - 11, 22, 22);
        MyIcons::paint(open ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore, *p, arrow, MyColors::text_black());
        base.color = MyColors::text_black();
        base.weight = 400;
        // The title takes what the arrow leaves. With a card from 6 to 393 the arrow covers 18 to
        // 39, and the text starts at 49 and is 330 wide, ending at 378.
        MarkupPainter::paint(
            p, QRect(arrow.right() + 10, card.top(), card.right() - 14 - arrow.right() - 10, card.height()),
            invoice.title, base);
    } else {
        // A line under its open tile: the product icon, its title and the tick box.
        const Struct_InOut &line = invoice.lines->at(r.line);
        const bool picked = s.isSelected(line.in_out_id);
        const QRect card = row.adjusted(18, 1, -18, -1);
        p->fillRect(card, picked ? MyColors::bg_gray() : MyColors::bg_light());
        const QColor ink = picked ? pickedRed() : MyColors::text_black();
        // The product icon opens the line at the right; the 10 pixel inset leaves 30 of the 50
        // pixels for the drawing.
        const QRect pic(card.right() - 8 - 50, card.center().y() - 25, 50, 50);
        MyIcons::paint(MyIcons::Kind::Box, *p, QRectF(pic).adjusted(10, 10, -10, -10),
                       picked ? ink : MyColors::text_gray());
        const QRect box(card.left() + 14, card.center().y() - 10, 20, 20);
        p->setPen(QPen(picked ? ink : MyColors::text_gray(), 2));
        // An unticked box has a transparent fill, so only its outline shows; a ticked one is
        // filled with the ink colour and gets the check mark on top.
        p->setBrush(picked ? ink : QColor(Qt::transparent));
        p->drawRoundedRect(box, 3, 3);
        if (picked)
            MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(box).adjusted(2, 2, -2, -2), MyColors::textOn(ink));
        base.color = ink;
        base.weight = 400;
        // The title fits between box and icon. With a card from 18 to 381 the box ends at 51 and
        // the icon starts at 323, so the text runs from 63 with a width of 250.
        MarkupPainter::paint(p, QRect(box.right() + 12, card.top(), pic.left() - 10 - box.right() - 12, card.height()),
                             line.title, base);
    }
    p->restore();
}

// --- screen --------------------------------------------------------------------------------

ActivitySelectProductFromTransactions::ActivitySelectProductFromTransactions(bool isBackFromSell, qint64 person_id,
                                                                             Callback callback, QWidget *parent)
    : QWidget(parent), m_state(isBackFromSell, person_id), m_callback(std::move(callback))
{
    PageLook::prepare(this, QStringLiteral("ActivitySelectProductFromTransactions"));

    // Read before the model and the list exist, so they find their rows at once and need no reset.
    m_state.loadBuySellList();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    MyAppBar::Options ao;
    ao.title = m_state.title();
    ao.hintText = QStringLiteral("جستجو");
    // Closing from the bar drops the ticks: the callback is called from apply() alone.
    ao.onClose = [this] { Common::closePage(this); };
    m_appBar = new MyAppBar(ao);
    m_appBar->setObjectName(QStringLiteral("returnPickerAppBar"));
    connect(m_appBar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    col->addWidget(m_appBar);

    m_model = new ReturnPickerModel(&m_state, this);
    m_list = new MyList(m_model, new ReturnPickerDelegate(m_model, this), MyList::Options{});
    QPalette listPal = m_list->view()->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    m_list->view()->setPalette(listPal);
    m_list->view()->viewport()->setAutoFillBackground(true);
    connect(m_list->view(), &QListView::clicked, this, [this](const QModelIndex &i) { tapRow(i.row()); });

    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);

    // Always enabled: applying with nothing ticked hands over an empty choice.
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setCursor(Qt::PointingHandCursor);
    m_apply->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:16px;}")
                               .arg(MyColors::color_attention().name()));
    auto *bl = new QHBoxLayout(m_apply);
    bl->setContentsMargins(18, 10, 18, 10);
    MyText::Options to;
    to.color = MyColors::textOn(MyColors::color_attention());
    to.size = 14;
    to.maxLines = 1;
    m_applyLabel = new MyText(QString(), to);
    m_applyLabel->setObjectName(QStringLiteral("applyLabel"));
    // The label covers the button's middle; without this it would be the target of the clicks
    // meant for the button.
    m_applyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bl->addWidget(m_applyLabel);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    // It floats over the list's corner (or the empty view's), and the list leaves room under
    // its last row: scrolled to the end, the last line is clear of it.
    m_list->holdFloatingButton(m_apply, {m_empty});
    // The label is still empty here, so the first text from applyLabel() differs from it and the
    // button gets its size.
    refreshBody();
}

QString ActivitySelectProductFromTransactions::applyText() const { return m_applyLabel->sourceText(); }

bool ActivitySelectProductFromTransactions::showsEmptyView() const { return m_stack->currentWidget() == m_empty; }

void ActivitySelectProductFromTransactions::filter()
{
    m_state.filter(m_appBar->text());
    // A search can replace any number of rows, so the model is reset as a whole.
    m_model->reset();
    refreshBody();
}

void ActivitySelectProductFromTransactions::tapRow(int row)
{
    if (row < 0 || row >= m_state.rows().size())
        return;
    // Copied, not referenced: toggling a tile can rebuild the list of rows this entry comes from.
    const SelectFromTransactionsState::Row r = m_state.rows().at(row);
    const Struct_BuySell &invoice = m_state.allInvoices.at(r.invoice);
    if (r.line < 0) {
        m_state.toggleExpanded(invoice.buy_sell_id);
        // Opening or closing a tile adds or removes rows, which needs a reset. A tick below leaves
        // the rows as they are and changes only their look, so changed() is enough.
        m_model->reset();
    } else {
        m_state.toggle(invoice.lines->at(r.line).in_out_id);
        m_model->changed();
    }
    refreshBody();
}

void ActivitySelectProductFromTransactions::apply()
{
    // A second click before the page is gone must not call back twice.
    if (m_applied)
        return;
    m_applied = true;
    // Both are copied to locals first: once the page is closed its members may no longer be there,
    // and the callback runs after that.
    const QList<qint64> ids = m_state.selected_inouts;
    const Callback callback = m_callback;
    Common::closePage(this);
    if (callback)
        callback(ids);
}

void ActivitySelectProductFromTransactions::refreshBody()
{
    // Goes by the shown invoices, so the empty view appears when a search matches nothing as well
    // as when the person has no invoices.
    m_stack->setCurrentWidget(m_state.shownInvoices.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    // The label changes with the ticked count alone: a search or an opened tile leaves the
    // button as it stands, without its text laid out again.
    const QString label = m_state.applyLabel();
    if (label == m_applyLabel->sourceText())
        return;
    m_applyLabel->setText(label);
    placeApply();
}

void ActivitySelectProductFromTransactions::placeApply()
{
    // The button's own size hint knows nothing of the label laid into it.
    m_apply->resize(m_apply->layout()->sizeHint());
    // Keeps the button above the siblings it overlaps.
    m_apply->raise();
}
