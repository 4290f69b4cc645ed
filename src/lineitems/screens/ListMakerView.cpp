/*
 * Lays out the line editor: an expandable section with the wide or the narrow line table and a row
 * of buttons under it. The constructor lays out a first frame; the first show starts the editor's
 * state and connects the refresh callback, which leads to rebuild(). A filter on the surrounding
 * window swaps the tables when a resize crosses the width limit. The buttons open pickers through
 * ScreenHooks and hand the answers to ListMakerState, which loads the chosen item into a popup.
 * Callbacks hold the view through a QPointer, since an answer may arrive after it is gone.
 */
#include "lineitems/screens/ListMakerView.h"

#include "core/Formater.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/NarrowLineTable.h"
#include "lineitems/screens/WideLineTable.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kLineListEmpty = QStringLiteral("لیست خالی می‌باشد.");

} // namespace

ListMakerView::ListMakerView(ListMaker &maker, QWidget *parent) : QWidget(parent), m_maker(maker)
{
    setObjectName(QStringLiteral("ListMakerView"));
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    MyExpandLayout::Options o;
    QPointer<ListMakerView> self(this);
    o.rightBtnWork = [self] {
        if (self)
            self->openListMenu();
    };
    m_section = new MyExpandLayout({m_body}, QStringLiteral("کالا یا خدمات"), o);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_section);
    // Laid out at once, so an editor can read the frame before it is shown; the start (and
    // its reads) waits for the first show.
    m_wide = wideNow();
    rebuild();
}

ListMakerView::~ListMakerView()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

// Finds only direct children of the button row, which is why layOutButtons() gives each button
// that parent.
QList<MyBtn *> ListMakerView::buttons() const
{
    return m_buttons ? m_buttons->findChildren<MyBtn *>(Qt::FindDirectChildrenOnly) : QList<MyBtn *>{};
}

// Runs on every show. The window is checked each time, as the view may have moved to another one,
// while the start happens once.
void ListMakerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    if (!m_started)
        start();
}

void ListMakerView::start()
{
    // Set first, so a show event arriving during the start cannot start the editor twice.
    m_started = true;
    QPointer<ListMakerView> self(this);
    // Connected before the state starts, so a refresh asked for during the start already reaches
    // rebuild().
    m_maker.refresh = [self] {
        if (self)
            self->rebuild();
    };
    m_maker.state().start();
    // Measured again, because the constructor may have run before the view had a window with a
    // real width.
    m_wide = wideNow();
    rebuild();
    // Once the first frame is on screen.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_search && self->m_search->editor())
            self->m_search->editor()->setFocus(Qt::OtherFocusReason);
    });
    // The search is ready before the first key is typed, after the frame is on screen.
    QTimer::singleShot(1, this, [self] {
        if (self)
            self->m_maker.state().prepareSearch();
    });
}

// Moves the resize filter to the window the view is in now, taking it off the former one so that
// only one window is followed.
void ListMakerView::watchWindow()
{
    QWidget *w = window();
    if (w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    // A view with no parent is its own window and gets no filter on itself.
    if (w && w != this)
        w->installEventFilter(this);
}

// A view that is its own window and not yet visible counts as width 0, because its size before the
// first show is only a toolkit default.
int ListMakerView::windowWidth() const
{
    const QWidget *w = window();
    return w == this && !isVisible() ? 0 : w->width();
}

// A forced layout wins over the width; without one the window's width decides.
bool ListMakerView::wideNow() const { return m_forced ? *m_forced : isWideWidth(windowWidth()); }

// An empty value gives the choice back to the window's width. The tables are swapped only if the
// outcome differs from the present layout.
void ListMakerView::setForcedLayout(std::optional<bool> wide)
{
    m_forced = wide;
    if (wideNow() != m_wide) {
        m_wide = wideNow();
        layOutLines();
    }
}

bool ListMakerView::eventFilter(QObject *watched, QEvent *event)
{
    // Most resizes stay on the same side of the limit and leave the table alone. The event is not
    // consumed, so the window still handles it.
    if (watched == m_watched && event->type() == QEvent::Resize) {
        const bool wide = wideNow();
        if (wide != m_wide) {
            m_wide = wide;
            layOutLines();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListMakerView::rebuild()
{
    // The row numbers are renewed on every rebuild without telling the editor.
    m_maker.state().checkRowIds(false);
    layOutLines();
    // The buttons depend on the mode only.
    if (!m_buttons)
        layOutButtons();
}

// Refreshes the present table if it already matches m_wide, else replaces it and carries the
// search focus over. Callers set m_wide before calling.
void ListMakerView::layOutLines()
{
    // The wide table follows the lines in place: its rows change, its widgets stay.
    if (auto *table = qobject_cast<WideLineTable *>(m_lines.data()); table && m_wide) {
        table->refresh();
        return;
    }
    if (auto *table = qobject_cast<NarrowLineTable *>(m_lines.data()); table && !m_wide) {
        table->refresh();
        return;
    }
    // Focus and text are read before the old table is let go, because the search field belongs to
    // it.
    const bool hadFocus = m_search && m_search->isAncestorOf(QApplication::focusWidget());
    const QString typed = m_search ? m_search->text() : QString();
    if (m_lines) {
        m_bodyLayout->removeWidget(m_lines);
        // Deleted later, not at once, since this can run inside a callback that the old table
        // itself set off.
        m_lines->deleteLater();
    }
    if (m_gap) {
        m_bodyLayout->removeWidget(m_gap);
        m_gap->deleteLater();
        // Only the wide layout makes a new gap, so after a switch to the narrow one nothing may
        // still point at the old widget.
        m_gap = nullptr;
    }
    QPointer<ListMakerView> self(this);
    if (m_wide) {
        auto *table = new WideLineTable(m_maker);
        m_lines = table;
        m_search = table->searchField();
        m_search->setText(typed);
    } else {
        // The narrow entry row keeps its own texts in the editor's state.
        auto *table = new NarrowLineTable(m_maker);
        m_lines = table;
        m_search = table->searchField();
    }
    // Position 0 keeps the table above the buttons, which stay in the layout while tables are
    // swapped.
    m_bodyLayout->insertWidget(0, m_lines);
    if (m_wide) {
        m_gap = new QWidget;
        m_gap->setFixedHeight(10);
        m_bodyLayout->insertWidget(1, m_gap);
    }
    // Focus goes to the new field only if the old one had it, so a resize does not pull it away
    // from another part of the screen.
    if (hadFocus && m_search->editor())
        m_search->editor()->setFocus(Qt::OtherFocusReason);
}

WideLineTable *ListMakerView::wideTable() const { return qobject_cast<WideLineTable *>(m_lines.data()); }

NarrowLineTable *ListMakerView::narrowTable() const { return qobject_cast<NarrowLineTable *>(m_lines.data()); }

// rebuild() calls this only while there is no button row. Called again, it drops the old row and
// builds a new one.
void ListMakerView::layOutButtons()
{
    if (m_buttons) {
        m_bodyLayout->removeWidget(m_buttons);
        m_buttons->deleteLater();
    }
    m_buttons = new QWidget;
    m_buttons->setObjectName(QStringLiteral("lineButtons"));
    auto *flow = new FlowLayout(m_buttons, 8, 8);
    flow->setContentsMargins(8, 8, 8, 8);
    QPointer<ListMakerView> self(this);
    // This helper may capture by reference because it is used only inside this method. The
    // button's own callback outlives the method and so captures by value.
    const auto add = [&](const QString &text, void (ListMakerView::*action)()) {
        auto *b = new MyBtn(
            [self, action] {
                if (self)
                    (self->*action)();
            },
            text, {.type = 2});
        b->setParent(m_buttons);
        flow->addWidget(b);
    };
    add(QStringLiteral("انتخاب کالا"), &ListMakerView::pickProducts);
    // A return offers products and the lines of earlier transactions; new products, services,
    // costs and free rows are offered only outside a return.
    if (!m_maker.state().isBack) {
        add(QStringLiteral("کالای جدید"), &ListMakerView::newProduct);
        add(QStringLiteral("خدمات"), &ListMakerView::pickService);
        add(QStringLiteral("هزینه"), &ListMakerView::pickInvoiceCost);
        add(QStringLiteral("ردیف جدید"), &ListMakerView::newFreeRow);
    } else {
        add(QStringLiteral("انتخاب کالا از لیست معاملات"), &ListMakerView::pickFromTransactions);
    }
    m_bodyLayout->addWidget(m_buttons);
}

// Opens the first suggestion for the text and does nothing when there is none. Services and costs
// are loaded by id alone; anything else by a key of type and id, so type "product" with id 12
// becomes "product12".
void ListMakerView::searchSubmitted(const QString &text)
{
    const SuggestionList found = m_maker.state().getSuggestions(text);
    if (found.isEmpty())
        return;
    const AllStruct best = found.first();
    ListMakerState &s = m_maker.state();
    if (best.type == QLatin1String("service"))
        s.loadServiceInPopup(best.id);
    else if (best.type == QLatin1String("invoice_cost"))
        s.loadInvoiceCostInPopup(best.id);
    else if (s.isBack)
        s.loadProductInPopup_only_back_product(best.type + QString::number(best.id), 0);
    else
        s.loadProductInPopup(best.type + QString::number(best.id));
}

void ListMakerView::pickProducts()
{
    ListMakerState &s = m_maker.state();
    // Both selections are emptied before the picker opens, so nothing from an earlier pick is left
    // if it is closed without an answer.
    s.selected_products.clear();
    s.selected_inouts.clear();
    QPointer<ListMakerView> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                      ScreenHooks::withResult({{QStringLiteral("multi"), true}}, [self](const QVariant &answer) {
                          if (!self)
                              return;
                          ListMakerState &state = self->m_maker.state();
                          // The whole answer is kept in the state, but only its first key is
                          // loaded here. An empty answer ends without a popup.
                          state.selected_products = answer.toStringList();
                          if (state.selected_products.isEmpty())
                              return;
                          if (state.isBack)
                              state.loadProductInPopup_only_back_product(state.selected_products.first(), 0);
                          else
                              state.loadProductInPopup(state.selected_products.first());
                      }));
}

void ListMakerView::newProduct()
{
    QPointer<ListMakerView> self(this);
    ScreenHooks::open(QStringLiteral("ActivityListProduct.startCreateNewPoroduct"),
                      ScreenHooks::withResult({}, [self](const QVariant &answer) {
                          // An answer that is not a number converts to 0, so the one check for a
                          // positive id also covers an empty answer.
                          const qint64 id = answer.toLongLong();
                          if (!self || id <= 0)
                              return;
                          self->m_maker.state().loadArray();
                          self->m_maker.state().loadProductInPopup(QStringLiteral("product") + QString::number(id));
                      }));
}

// Ids of 0 or less, which is also what an empty answer converts to, open nothing.
void ListMakerView::pickService()
{
    QPointer<ListMakerView> self(this);
    ScreenHooks::open(
        QStringLiteral("ActivitySelect"),
        ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("service")}}, [self](const QVariant &id) {
            if (self && id.toLongLong() > 0)
                self->m_maker.state().loadServiceInPopup(id.toLongLong());
        }));
}

void ListMakerView::pickInvoiceCost()
{
    QPointer<ListMakerView> self(this);
    ScreenHooks::open(
        QStringLiteral("ActivitySelect"),
        ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("invoice_cost")}}, [self](const QVariant &id) {
            if (self && id.toLongLong() > 0)
                self->m_maker.state().loadInvoiceCostInPopup(id.toLongLong());
        }));
}

void ListMakerView::newFreeRow() { m_maker.state().loadYehoiInPopup(); }

// Needs a person on the list: with neither a buyer nor a seller it shows a message and opens no
// picker. The selections are cleared before that check, so they are empty in either case.
void ListMakerView::pickFromTransactions()
{
    ListMakerState &s = m_maker.state();
    s.selected_products.clear();
    s.selected_inouts.clear();
    if (m_maker.buyer_id <= 0 && m_maker.seller_id <= 0) {
        MyPopup::message(S::attention(), {.desc = QStringLiteral("شخص انتخاب نشده است.")});
        return;
    }
    QPointer<ListMakerView> self(this);
    // The check above ensures that at least one id is positive, so the larger one is a real
    // person: buyer 0 and seller 7 give 7.
    const ScreenHooks::Args args{{QStringLiteral("isBackFromSell"), m_maker.mode == 5},
                                 {QStringLiteral("person_id"), std::max(m_maker.buyer_id, m_maker.seller_id)}};
    ScreenHooks::open(QStringLiteral("ActivitySelectProductFromTransactions"),
                      ScreenHooks::withResult(args, [self](const QVariant &answer) {
                          if (!self)
                              return;
                          ListMakerState &state = self->m_maker.state();
                          // Cleared again because the ids are appended; without this a second
                          // answer would add to the first.
                          state.selected_inouts.clear();
                          for (const QVariant &id : answer.toList())
                              state.selected_inouts.append(id.toLongLong());
                          if (!state.selected_inouts.isEmpty())
                              state.loadProductInPopup_only_back_product(QString(), state.selected_inouts.first());
                      }));
}

// Each entry closes the menu and then runs its action on the view, if that still exists.
void ListMakerView::openListMenu()
{
    QPointer<ListMakerView> self(this);
    const auto entry = [self](const QString &title, MyIcons::Kind icon, void (ListMakerView::*action)()) {
        BottomSheetStruct row;
        row.title = title;
        row.icon = icon;
        row.onClick = [self, action] {
            // The menu is closed before the action runs. The other way round, a popup opened by
            // the action would be the topmost one and be closed in its place.
            MyPopup::closeTopmost();
            if (self)
                (self->*action)();
        };
        return row;
    };
    MyPopup::listAlert(QList<BottomSheetStruct>{
        entry(QStringLiteral("کپی لیست"), MyIcons::Kind::Copy, &ListMakerView::copyList),
        entry(QStringLiteral("چسباندن لیست"), MyIcons::Kind::Add, &ListMakerView::pasteList),
        entry(QStringLiteral("خالی کردن لیست"), MyIcons::Kind::Delete, &ListMakerView::emptyList)});
}

// A false result from the maker is reported to the user as an empty list; pasteList() answers the
// same way.
void ListMakerView::copyList()
{
    if (!m_maker.copyList())
        Common::showSnackBar(kLineListEmpty);
}

void ListMakerView::pasteList()
{
    if (!m_maker.pasteList())
        Common::showSnackBar(kLineListEmpty);
}

void ListMakerView::emptyList() { m_maker.emptyList(); }
