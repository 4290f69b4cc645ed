/*
 * Shows the shop's sales as painted cards over a list that is read whole and then narrowed by
 * search. A reply goes through takeReply, takeRecords and showRecords, which gives the model the
 * records together with the positions to show. Those positions index the full list, so records,
 * search texts and positions must be replaced together. Clicks and Enter are caught by the event
 * filter and end in openRow. Without the shop right, build stops at the refused view, and the bar,
 * list and model stay null.
 */
#include "shop/screens/ActivityOnlineSellList.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/PageLook.h"
#include "ui/StackedViews.h"
#include "ui/PullToRefresh.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

// The shown sales: the whole list shared with the screen, and the positions shown.
class ShopSalesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    // The positions must index the list passed in the same call. A full reset is used because both
    // may change at once; it also clears the view's current entry.
    void setRows(const QList<OnlineSellList::Struct> &all, const QList<int> &shown, const QString &currency)
    {
        beginResetModel();
        m_all = all;
        m_shown = shown;
        m_currency = currency;
        endResetModel();
    }
    // Maps a view row to its record in two checked steps: with positions {4, 7}, row 1 gives
    // record 7 and row 2 gives null. The pointer leads into m_all, so it must not be kept past the
    // next setRows.
    const OnlineSellList::Struct *rowAt(int row) const
    {
        if (row < 0 || row >= m_shown.size())
            return nullptr;
        const int at = m_shown.at(row);
        return at >= 0 && at < m_all.size() ? &m_all.at(at) : nullptr;
    }
    const QString &currency() const { return m_currency; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const OnlineSellList::Struct *r = rowAt(index.row());
        if (!r)
            return {};
        // The delegate paints from rowAt and not from these roles; they give the amount to
        // accessibility tools and the invoice id to other readers of the model.
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
            return Formater::formater(r->amount);
        if (role == Qt::UserRole)
            return r->invoice_id;
        return {};
    }

private:
    QList<OnlineSellList::Struct> m_all;
    QList<int> m_shown;
    QString m_currency;
};

namespace {

// These sizes are used by both shopSaleHeight and paint. A part added to one must be added to the
// other, or cards are cut off or leave a gap.
constexpr int kSalePad = 10;
constexpr int kSaleTitle = 28;
constexpr int kSaleCode = 24;
constexpr int kSaleInfoLine = 21;
constexpr int kSaleDate = 20;

// The 8 is the card's outer margin, 4 above and 4 below. The fixed parts add up to 100 pixels, so
// a sale without a description is 100 high and one with two lines is 142.
int shopSaleHeight(const OnlineSellList::Struct &r)
{
    return 8 + 2 * kSalePad + kSaleTitle + kSaleCode + kSaleInfoLine * r.infoLines + kSaleDate;
}

// Sizes are set in pixels because the rows they are drawn in have fixed pixel heights.
QFont shopSaleFont(const QFont &base, int px, bool bold)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A circle struck through: a sale not paid.
void shopPaintBlocked(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a grid of 24 units and scaled to the rectangle. In a 20 pixel mark
    // a unit is about 0.83 pixels, so the circle is 15 pixels wide.
    const qreal s = r.width() / 24.0;
    QPen pen(color, 2 * s, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF c = r.adjusted(3 * s, 3 * s, -3 * s, -3 * s);
    p.drawEllipse(c);
    // 0.7071 is the cosine of 45 degrees, which puts both ends of the diagonal on the circle: a
    // radius of 7.5 gives an offset of about 5.3 each way.
    const qreal d = c.width() / 2 * 0.7071;
    p.drawLine(QPointF(c.center().x() - d, c.center().y() - d), QPointF(c.center().x() + d, c.center().y() + d));
    p.restore();
}

class ShopSalesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate may only be set on a view whose model is a
        // ShopSalesModel itself, not a proxy around one.
        const auto *r = static_cast<const ShopSalesModel *>(index.model())->rowAt(index.row());
        return {option.rect.width(), r ? shopSaleHeight(*r) : 0};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const ShopSalesModel *>(index.model());
        const OnlineSellList::Struct *r = model->rowAt(index.row());
        if (!r)
            return;
        // The 4 pixels above and below are the 8 counted in shopSaleHeight.
        const QRect card = MyList::cardColumn(option.rect).adjusted(8, 4, -8, -4);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setLayoutDirection(Qt::RightToLeft);
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        // Gray needs the entry to be selected and also hovered or focused. A selected entry that
        // has lost both is painted white again.
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
        p->fillPath(path, hot && option.state & QStyle::State_Selected ? MyColors::bg_gray() : MyColors::bg_white());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(MyColors::color_attention(), 1.5));
            p->drawPath(path);
        }
        const QRect inner = card.adjusted(14, kSalePad, -14, -kSalePad);
        // AlignAbsolute keeps right meaning right; without it the right-to-left direction set
        // above would mirror the alignment.
        const int align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        // y is the top of the next part. Each part moves it down by its own constant, in the same
        // order as the sum in shopSaleHeight.
        int y = inner.top();

        // The amount: a card mark, the amount in bold, a blank and the currency in small type.
        const QRect title(inner.left(), y, inner.width(), kSaleTitle);
        MyIcons::paint(MyIcons::Kind::CreditCard, *p, QRectF(title.right() - 22, title.center().y() - 11, 22, 22),
                       MyColors::text_gray());
        const QFont amountFont = shopSaleFont(option.font, 16, true);
        const QString amount = Formater::formater(r->amount);
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
        // Leaves 30 pixels at the right: 22 for the card mark and 8 between it and the amount.
        QRect amountRect = title.adjusted(0, 0, -30, 0);
        p->setFont(amountFont);
        p->setPen(MyColors::text_black());
        p->drawText(amountRect, align, amount);
        p->setFont(shopSaleFont(option.font, 11, false));
        p->setPen(MyColors::text_gray());
        // The right edge moves in by the measured width of the amount plus 5. An amount 80 pixels
        // wide puts the currency 85 pixels left of the amount's right edge. The width must be
        // measured with the bold font the amount was drawn in.
        p->drawText(amountRect.adjusted(0, 2, -amountWidth - 5, 0), align, model->currency());
        y += kSaleTitle;

        // The payment: a green mark and its code, or a struck circle and "not paid" in red.
        const QRect code(inner.left(), y, inner.width(), kSaleCode);
        const QRectF mark(code.right() - 20, code.center().y() - 10, 20, 20);
        const QFont bold = shopSaleFont(option.font, 13, true);
        p->setFont(bold);
        const QRect codeText = code.adjusted(0, 0, -28, 0);
        if (!r->pay_code.isEmpty()) {
            MyIcons::paint(MyIcons::Kind::Verified, *p, mark,
                           MyColors::legibleOn(MyColors::green(), MyColors::bg_white()));
            p->setPen(MyColors::text_black());
            p->drawText(codeText, align, QStringLiteral("کد پرداخت: ") + r->pay_code);
        } else {
            shopPaintBlocked(*p, mark, MyColors::text_gray());
            const QString label = QStringLiteral("کد پرداخت: ");
            p->setPen(MyColors::text_black());
            p->drawText(codeText, align, label);
            const int w = QFontMetrics(bold).horizontalAdvance(label);
            p->setFont(shopSaleFont(option.font, 13, false));
            p->setPen(MyColors::legibleOn(MyColors::red(), MyColors::bg_white()));
            p->drawText(codeText.adjusted(0, 0, -w - 2, 0), align, QStringLiteral("پرداخت انجام نشده"));
        }
        y += kSaleCode;

        // The description, line by line as written (plain text, never markup).
        if (r->infoLines > 0) {
            const QFont infoFont = shopSaleFont(option.font, 13, false);
            const QFontMetrics fm(infoFont);
            p->setFont(infoFont);
            p->setPen(MyColors::text_black());
            // Cuts the text at line breaks without splitting it into a list. For "ab\ncd" the
            // first round takes 0 to 2 and the next starts at 3 and runs to the end. The loop
            // follows infoLines, not the text, so the drawn lines agree with the height.
            qsizetype from = 0;
            for (int i = 0; i < r->infoLines; ++i) {
                qsizetype to = r->info.indexOf(u'\n', from);
                if (to < 0)
                    to = r->info.size();
                // A long line is shortened rather than wrapped, so it still takes exactly one
                // kSaleInfoLine.
                const QString line = fm.elidedText(r->info.mid(from, to - from), Qt::ElideLeft, inner.width());
                p->drawText(QRect(inner.left(), y, inner.width(), kSaleInfoLine), align, line);
                y += kSaleInfoLine;
                from = to + 1;
            }
        }

        // The date at the end of the entry.
        p->setFont(shopSaleFont(option.font, 11, false));
        p->setPen(MyColors::text_gray());
        p->drawText(QRect(inner.left(), y, inner.width(), kSaleDate),
                    Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, r->date);
        p->restore();
    }
};

} // namespace

ActivityOnlineSellList::ActivityOnlineSellList(QWidget *parent) : QWidget(parent) { build(std::nullopt); }

ActivityOnlineSellList::ActivityOnlineSellList(const QList<Struct> &shown, QWidget *parent) : QWidget(parent)
{
    build(shown);
}

// Builds the views in order of need: the refused view alone without the right, otherwise the
// loading view and the page. Records are taken or asked for last, because showRecords uses the
// model, the body and the stack.
void ActivityOnlineSellList::build(const std::optional<QList<Struct>> &shown)
{
    m_stack = StackedViews::stack(this, QStringLiteral("ActivityOnlineSellList"));
    m_allowed = Access::isONLINE_SHOP();
    if (!m_allowed) {
        // A registered screen like the shop's others: nothing is asked without the right.
        m_noPermission = StackedViews::refused();
        m_stack->addWidget(m_noPermission);
        return;
    }
    m_loading = StackedViews::loading(this, QStringLiteral("درحال دریافت اطلاعات"));
    m_stack->addWidget(m_loading);

    QVBoxLayout *col = nullptr;
    m_page = StackedViews::listView(&col);
    QPointer<ActivityOnlineSellList> self(this);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("فروش‌ها");
    bar.hintText = QStringLiteral("جستجو در فروش‌ها");
    bar.className = objectName();
    bar.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    m_bar = new MyAppBar(bar);
    connect(m_bar->searchField(), &QLineEdit::textChanged, this, [this](const QString &t) { search(t); });
    col->addWidget(m_bar);
    m_indicator = PullToRefresh::indicator();
    col->addWidget(m_indicator);

    m_model = new ShopSalesModel(this);
    m_list = new MyList(m_model, new ShopSalesDelegate(this), {});
    QListView *view = m_list->view();
    view->setFocusPolicy(Qt::StrongFocus);
    // Mouse events arrive at the viewport and key events at the view itself, so the filter has to
    // be on both.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    QPalette listPal = view->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    view->setPalette(listPal);
    view->viewport()->setAutoFillBackground(true);
    m_empty = Common::emptyUi();
    m_empty->setObjectName(QStringLiteral("empty"));
    m_body = new QStackedLayout;
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    col->addLayout(m_body, 1);
    // Pulls are ignored until a first list has been taken. Both the list and the empty view are
    // watched, since either can be the one in front.
    auto pull = [self] {
        if (self && self->m_loaded)
            self->read();
    };
    PullToRefresh::watch(view, pull);
    PullToRefresh::watch(m_empty, pull);
    m_stack->addWidget(m_page);

    // The shortcuts belong to the page, so they act only while it is visible. Find opens the
    // search only when it is closed, because toggling an open one would close it; the old text is
    // selected so that typing replaces it.
    auto *find = new QShortcut(QKeySequence::Find, m_page);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (!m_bar->isSearchOpen())
            m_bar->toggleSearch();
        m_bar->searchField()->setFocus(Qt::ShortcutFocusReason);
        m_bar->searchField()->selectAll();
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), m_page);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { read(); });

    m_stack->setCurrentWidget(m_loading);
    if (shown) {
        takeRecords(*shown);
    } else {
        read();
    }
}

QString ActivityOnlineSellList::shownView() const
{
    // The page holds two bodies, so its own name would not tell them apart; the other views answer
    // with their object names.
    QWidget *w = m_stack->currentWidget();
    if (w && w == m_page)
        return m_body->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("list");
    return w ? w->objectName() : QString();
}

QList<ActivityOnlineSellList::Struct> ActivityOnlineSellList::shownRecords() const
{
    QList<Struct> out;
    out.reserve(m_shown.size());
    for (int i : m_shown)
        out.append(m_all.at(i));
    return out;
}

void ActivityOnlineSellList::read()
{
    // Records, texts and positions are cleared together, so no position outlives its record.
    // Before the first load nothing is redrawn, which keeps the loading view in front; later reads
    // show the empty body while waiting.
    m_all.clear();
    m_search.clear();
    m_shown.clear();
    if (m_loaded)
        showRecords();
    QPointer<ActivityOnlineSellList> self(this);
    if (OnlineShop::payList(this, [self](const OnlineShop::Result<QList<OnlineSale>> &r) {
            if (self)
                self->takeReply(r);
        }))
        m_indicator->show();
}

void ActivityOnlineSellList::takeReply(const OnlineShop::Result<QList<OnlineSale>> &r)
{
    using OnlineShop::Kind;
    if (m_indicator)
        m_indicator->hide();
    // Only a value brings new records. After the other kinds a message is shown and the list stays
    // as read() left it, empty.
    switch (r.kind) {
    case Kind::Value:
        takeRecords(OnlineSellList::fromReply(r.value));
        break;
    case Kind::Failed:
        Common::handel_connection_error(r.status);
        break;
    case Kind::NoReply:
        OnlineShopViews::notice(OnlineShopViews::noConnectionText());
        break;
    default:
        // "error" (the time-out among them), or a reply that is no list.
        OnlineShopViews::notice(OnlineShopViews::tryLaterText());
        break;
    }
}

void ActivityOnlineSellList::takeRecords(QList<Struct> all)
{
    // The records are stored first, because the search texts, the line comparison and the
    // positions are all derived from m_all.
    m_all = std::move(all);
    m_search = OnlineSellList::searchTexts(m_all);
    // Comparing with the first record is enough to know that all agree, and then any search result
    // agrees too. An empty list never enters the loop, so first() is not called on it.
    m_sameLines = true;
    for (const Struct &r : std::as_const(m_all))
        if (r.infoLines != m_all.first().infoLines) {
            m_sameLines = false;
            break;
        }
    m_currency = G::currency();
    // A new read shows every sale, whatever the search field holds, until the text changes.
    m_shown = OnlineSellList::everyRecord(m_all);
    m_loaded = true;
    showRecords();
}

void ActivityOnlineSellList::showRecords()
{
    if (!m_model)
        return;
    // Entries differ in height only with their descriptions' lines: while every shown one has
    // as many, the view lays them out as one height (thousands at once).
    bool uniform = m_sameLines || m_shown.size() < 2;
    // A mixed list can still have a uniform result: with line counts 0, 2 and 2, a search that
    // leaves the last two qualifies.
    if (!uniform) {
        const int lines = m_all.at(m_shown.first()).infoLines;
        uniform = std::all_of(m_shown.cbegin(), m_shown.cend(),
                              [this, lines](int i) { return m_all.at(i).infoLines == lines; });
    }
    // Set before the rows are replaced, so the new layout does not start from the previous
    // setting. A wrong true would give entries of different heights the size of one.
    m_list->view()->setUniformItemSizes(uniform);
    m_model->setRows(m_all, m_shown, m_currency);
    // The choice depends on all records, not the shown ones: a search without a match leaves a
    // blank list, and the empty view is kept for having no sales at all.
    m_body->setCurrentWidget(m_all.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    // Must be noted before the page is brought forward. It keeps later reads and searches from
    // taking the focus away from where the user is typing.
    const bool first = m_stack->currentWidget() != m_page;
    m_stack->setCurrentWidget(m_page);
    // The keyboard starts on the list (arrows and Enter), unless the search holds it.
    if (first && !m_all.isEmpty())
        m_list->view()->setFocus();
}

void ActivityOnlineSellList::search(const QString &text)
{
    if (!m_loaded)
        return;
    // Only the positions are replaced; the records and their texts stay, so a new search text
    // needs no new read.
    m_shown = OnlineSellList::search(m_search, m_shown, text);
    showRecords();
}

void ActivityOnlineSellList::openRow(int shownRow)
{
    // Enter without a current entry arrives here as row -1 and is dropped.
    if (shownRow < 0 || shownRow >= m_shown.size())
        return;
    const qint64 id = m_all.at(m_shown.at(shownRow)).invoice_id;
    // An id of zero or less means the sale has no invoice to open.
    if (id <= 0)
        return;
    // The two clicks of a double-click open the invoice once.
    if (id == m_lastOpened && m_openedAt.isValid() && m_openedAt.elapsed() < QApplication::doubleClickInterval())
        return;
    // The time runs from the opening and is not restarted by ignored clicks. With an interval of
    // 400 ms, a release at 0, a double-click at 150 and its release at 220 open the invoice once,
    // while another sale opens at once.
    m_lastOpened = id;
    m_openedAt.start();
    ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{QStringLiteral("buy_sell_id"), id}});
}

bool ActivityOnlineSellList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->view()->viewport()
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->view()->indexAt(me->position().toPoint());
        // A click below the last entry or with another button is left to the view.
        if (index.isValid() && me->button() == Qt::LeftButton) {
            // The clicked entry becomes current, so arrows and Enter go on from it. This is done
            // here because returning true keeps the event from the view.
            m_list->view()->setCurrentIndex(index);
            openRow(index.row());
            return true;
        }
    }
    if (m_list && watched == m_list->view() && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            openRow(m_list->view()->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
