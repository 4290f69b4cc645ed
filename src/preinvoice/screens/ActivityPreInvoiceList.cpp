/*
 * Shows the pre-invoices as a searchable list and opens, prints, sells from or deletes them. m_all
 * holds the loaded rows; a search or a removal works out a list of places in it, and show() hands
 * both to the model, which points into m_all and copies no rows. The delegate asks the model for
 * each row it paints. Whenever m_all changes, show() has to follow at once, because the model's
 * places refer to the rows as they were. Pointers to rows are good only until the next load or
 * removal.
 */
#include "preinvoice/screens/ActivityPreInvoiceList.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "person/Person.h"
#include "records/PreInvoice.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"
#include "ui/RowTiles.h"

#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// Here the model owns the rows, and the null m_all is what makes rowAt() and rowCount() read them.
// The page's destructor uses this form to cut the tie to its own list.
void PreInvoiceListModel::setRows(QList<PreInvoiceList::Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_all = nullptr;
    m_at.clear();
    endResetModel();
}

// Keeps the pointer `all`, so that list must outlive the model's use of it. The places give the
// order too: {0, 3} shows the first row of `all` and then its fourth.
void PreInvoiceListModel::setRows(const QList<PreInvoiceList::Row> *all, QList<qsizetype> at)
{
    beginResetModel();
    m_rows.clear();
    m_all = all;
    m_at = std::move(at);
    endResetModel();
}

const PreInvoiceList::Row *PreInvoiceListModel::rowAt(int row) const
{
    // The place is checked against m_all as well, since that list can shrink before the model gets
    // new places, as in removeRow(). A place past the end gives null, for which data() returns an
    // empty value and paint() draws nothing.
    if (m_all)
        return row >= 0 && row < m_at.size() && m_at.at(row) < m_all->size() ? &m_all->at(m_at.at(row)) : nullptr;
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int PreInvoiceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_all ? m_at.size() : m_rows.size());
}

QVariant PreInvoiceListModel::data(const QModelIndex &index, int role) const
{
    const PreInvoiceList::Row *row = rowAt(index.row());
    return row ? RecordListFrame::titleAndId(role, row->name, row->id) : QVariant();
}

// Both the painting and the click use this rectangle: paint() draws the dots in it, and the page
// passes this function as sheetSpot. It expects the whole row's rectangle, not the card's.
QRect PreInvoiceListDelegate::moreRect(const QRect &rowRect) { return RecordListFrame::moreSpot(rowRect, 12, 32); }

void PreInvoiceListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PreInvoiceList::Row *row = static_cast<const PreInvoiceListModel *>(index.model())->rowAt(index.row());
    if (!row)
        return;
    const QRect card = RecordListFrame::paintCard(p, option, QMargins(8, 3, 8, 3), 8);
    // The icon is 24 square, 12 in from the card's right edge: a card.right() of 391 puts its left
    // at 355. If the dots end at 43, the text further down starts at 51 and is 355 - 12 - 51 = 292
    // wide.
    const QRect icon(card.right() - 12 - 24, card.center().y() - 12, 24, 24);
    // The icon and the dots are the same on every row: painted once over the card's colour.
    const QColor under = option.state & QStyle::State_MouseOver ? MyColors::bg_gray() : MyColors::bg_white();
    const QColor glyph = MyColors::text_gray();
    // The glyph's colour is part of the tile's key, so a theme with another colour gets a tile of
    // its own; the card's colour goes in separately as `under`.
    RowTiles::paint(
        p, icon, under, QStringLiteral("receipt|%1").arg(glyph.rgba()),
        [glyph](QPainter &tp, const QRect &at) { MyIcons::paint(MyIcons::Kind::LongReceipt, tp, QRectF(at), glyph); });
    const QRect more = moreRect(option.rect);
    RowTiles::paint(p, more, under, QStringLiteral("more|%1").arg(glyph.rgba()),
                    [](QPainter &tp, const QRect &at) { RecordListFrame::paintMore(&tp, at); });
    const int left = more.right() + 8;
    const int width = icon.left() - 12 - left;
    RecordListFrame::paintLines(p, QRect(left, card.top() + 8, width, 24),
                                PreInvoiceList::titleLine(*row, G::currency()), QRect(left, card.top() + 34, width, 22),
                                PreInvoiceList::dateLine(*row), 400, MyColors::text_gray());
    // paint() itself saves nothing: this pairs with a save made inside the helpers above. A new
    // early return therefore belongs before paintCard(), where the one for a null row stands.
    p->restore();
}

// The model is a child object, deleted by the QWidget base after the member m_all is gone.
// Emptying it here drops its pointer while the list still exists, so nothing the view asks for
// during teardown reads freed rows.
ActivityPreInvoiceList::~ActivityPreInvoiceList()
{
    if (m_model)
        m_model->setRows(QList<PreInvoiceList::Row>());
}

ActivityPreInvoiceList::ActivityPreInvoiceList(qint64 personId, QWidget *parent) : QWidget(parent), m_personId(personId)
{
    QVBoxLayout *col = RecordListFrame::pageColumn(this, QStringLiteral("ActivityPreInvoiceList"));
    MyAppBar::Options bar;
    bar.title = title();
    bar.hintText = QStringLiteral("جستجو در پیش‌فاکتورها");
    bar.className = objectName();
    bar.onClose = PageLook::closer(this);
    m_bar = new MyAppBar(bar);
    connect(m_bar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    col->addWidget(m_bar);

    m_model = new PreInvoiceListModel(this);
    RecordListFrame::Options rows;
    rows.model = m_model;
    rows.delegate = new PreInvoiceListDelegate(this);
    rows.paged = MyList::Options{};
    // The rows stand on the light colour through the view's palette, not the lists' style sheet.
    rows.pageLook = false;
    // A click on the dots (or a right click) opens the row's sheet, anywhere else the row.
    rows.onOpen = RecordListFrame::onRow(this, &ActivityPreInvoiceList::openRow);
    rows.onSheet = RecordListFrame::onRow(this, &ActivityPreInvoiceList::openBottomSheet);
    rows.sheetSpot = PreInvoiceListDelegate::moreRect;
    rows.onPull = RecordListFrame::on(this, &ActivityPreInvoiceList::pullToRefresh);
    m_rows = new RecordListFrame(this, std::move(rows));
    QListView *view = m_rows->view();
    QPalette listPal = view->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    view->setPalette(listPal);
    view->viewport()->setAutoFillBackground(true);
    col->addLayout(m_rows->rows(), 1);

    m_add = PageLook::addButton(this, QStringLiteral("پیش‌فاکتور جدید"),
                                QStringLiteral("newPreInvoiceButton"));
    // The plus in the colour that reads on the button's fill in both themes.
    m_add->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::textOn(MyColors::color_attention()), 24));
    connect(m_add, &QPushButton::clicked, this, [this] { addPreInvoice(); });
    m_rows->holdFloatingButton(m_add);
    // Comes last because show() uses both m_model and m_rows.
    loadData();
}

QString ActivityPreInvoiceList::title() const
{
    if (m_personId >= 1)
        return QStringLiteral("لیست پیش‌فاکتورهای ") + Person::getName(m_personId);
    return QStringLiteral("لیست پیش‌فاکتورها");
}

void ActivityPreInvoiceList::loadData()
{
    m_all = PreInvoiceList::load(m_personId, MyDate::now().toMSecsSinceEpoch());
    // A reload shows every row, whatever the search field holds, until the text changes.
    show(PreInvoiceList::matching(m_all, QString()));
}

// Searches all the loaded rows each time, not the ones now shown, so shortening the text brings
// rows back.
void ActivityPreInvoiceList::filter() { show(PreInvoiceList::matching(m_all, m_bar->text())); }

void ActivityPreInvoiceList::show(QList<qsizetype> at)
{
    m_shown.show(std::move(at));
    m_model->setRows(&m_all, m_shown.at());
    m_rows->showRows(!m_shown.isEmpty());
}

const QList<PreInvoiceList::Row> &ActivityPreInvoiceList::shownRows() const { return m_shown.rows(m_all); }

const PreInvoiceList::Row *ActivityPreInvoiceList::shownRow(int shownRow) const
{
    return shownRow >= 0 && shownRow < m_shown.size() ? &m_shown.row(m_all, shownRow) : nullptr;
}

bool ActivityPreInvoiceList::showsEmpty() const { return m_rows->showsEmpty(); }

MyList *ActivityPreInvoiceList::list() const { return m_rows->list(); }

// The rows are read again only when the sync calls back; the page may have been closed by then,
// which the QPointer detects.
void ActivityPreInvoiceList::pullToRefresh()
{
    QPointer<ActivityPreInvoiceList> self(this);
    Sync::start(std::function<void()>([self] {
        if (self)
            self->loadData();
    }));
}

// Id 0 asks for a new pre-invoice, and m_personId passes on the person this list is limited to.
// The callback reloads without asking whether anything was saved.
void ActivityPreInvoiceList::addPreInvoice()
{
    QPointer<ActivityPreInvoiceList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                      {{PreInvoice::ID, qint64(0)}, {PreInvoice::PERSON_ID, m_personId}}, [self] {
                          if (self)
                              self->loadData();
                      });
}

void ActivityPreInvoiceList::openRow(int shownRow)
{
    const PreInvoiceList::Row *row = this->shownRow(shownRow);
    if (!row)
        return;
    QPointer<ActivityPreInvoiceList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                      {{PreInvoice::ID, row->id}, {PreInvoice::PERSON_ID, qint64(0)}}, [self] {
                          if (self)
                              self->loadData();
                      });
}

void ActivityPreInvoiceList::removeRow(qint64 id)
{
    // The shown rows stay as they were, less the removed one; their places close up behind it.
    QList<qsizetype> removedBefore(m_all.size() + 1, 0);
    // removedBefore[i] counts the removed rows ahead of place i. For ids 9, 7, 5, 3 less 7 it is
    // 0, 0, 1, 1, 1, so the shown places 0, 1, 3 become 0 and 2. The places refer to the old
    // m_all, hence the work before removeIf().
    for (qsizetype i = 0; i < m_all.size(); ++i)
        removedBefore[i + 1] = removedBefore[i] + (m_all.at(i).id == id ? 1 : 0);
    QList<qsizetype> shown;
    for (const qsizetype at : m_shown.at())
        if (m_all.at(at).id != id)
            shown.append(at - removedBefore[at]);
    m_all.removeIf([id](const PreInvoiceList::Row &r) { return r.id == id; });
    show(std::move(shown));
    PreInvoice::remove(id);
}

void ActivityPreInvoiceList::openBottomSheet(int shownRow)
{
    const PreInvoiceList::Row *row = this->shownRow(shownRow);
    if (!row)
        return;
    // Copied out because the actions run later, while `row` points into m_all, which a reload may
    // have replaced by then.
    const qint64 id = row->id;
    QPointer<ActivityPreInvoiceList> self(this);
    // Repaints the rows already held, so the current search result stays; loadData() would put
    // every row back.
    auto redraw = [self] {
        if (self)
            self->m_rows->view()->viewport()->update();
    };
    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{
        .title = QStringLiteral("تبدیل به فروش"), .icon = MyIcons::Kind::Cart, .onClick = [id, redraw] {
            // The sheet stays beneath the sale editor.
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{PreInvoice::ID, id}}, redraw);
        }};
    rows << BottomSheetStruct{.title = QStringLiteral("چاپ"), .icon = MyIcons::Kind::Print, .onClick = [id, redraw] {
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"),
                                                    {{QStringLiteral("buy_sell_id"), qint64(0)},
                                                     {QStringLiteral("back_buy_sell_id"), qint64(0)},
                                                     {PreInvoice::ID, id},
                                                     {QStringLiteral("print_at_once"), false},
                                                     {QStringLiteral("delivery_note"), false}},
                                                    redraw);
                              }};
    rows << BottomSheetStruct{.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, redraw] {
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                                                    {{PreInvoice::ID, id}, {PreInvoice::PERSON_ID, qint64(0)}}, redraw);
                              }};
    // Nothing is deleted by the choice itself, only by the question's yes_work. The page can be
    // gone when the answer comes, so self is checked there.
    rows << BottomSheetStruct{
        .title = QStringLiteral("حذف پیش‌فاکتور"), .icon = MyIcons::Kind::Delete, .onClick = [id, self] {
            MyBottomSheet::closeShown();
            MyPopup::AlertOptions o;
            o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
            o.title_icon = MyIcons::Kind::Delete;
            o.yes_work = [id, self] {
                if (self)
                    self->removeRow(id);
            };
            MyPopup::dialogAlert(QStringLiteral("حذف پیش‌فاکتور"), o);
        }};
    MyBottomSheet(this, rows).show();
}
