/*
 * Lists the archived products and variants and lets the user search, open, restore and add to
 * them. The ProductArchive member holds the full and the shown list, while the row model merely
 * reads the shown one. Changes go one way: loadData() reads the archive, filter() applies the
 * search text, and repaintRows() tells the model, the count and the empty view. Restoring and
 * archiving report a refusal and then start that chain again. Without the right to view, the
 * constructor stops early and the list widgets are not made.
 */
#include "product/screens/ActivityArchiveProduct.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/screens/CatalogRows.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"
#include "ui/RowPicture.h"
#include "ui/MyList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

class ArchiveRowModel : public QAbstractListModel
{
public:
    ArchiveRowModel(const ProductArchive *data, QObject *parent) : QAbstractListModel(parent), m_data(data) { }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: rows have no children, so a valid parent gives 0.
        return parent.isValid() ? 0 : int(m_data->shownList().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QList<ProductArchive::Row> &rows = m_data->shownList();
        if (index.row() < 0 || index.row() >= rows.size())
            return {};
        const ProductArchive::Row &r = rows.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return r.name;
        if (role == Qt::UserRole)
            return r.productId; // a variant shows its product's picture
        return {};
    }
    // The list has already changed when this runs, so nothing stands between the two calls. The
    // pair just makes the view ask for everything again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // Borrowed from the screen, which passes the address of its own member.
    const ProductArchive *m_data;
};

} // namespace

QSize ArchiveRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

// Where the catalogue lists put their "more" button, so their clicks serve this list too.
QRect ArchiveRowDelegate::restoreRect(const QRect &row) { return CatalogRowDelegate::moreRect(row); }

void ArchiveRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect card = MyList::cardColumn(option.rect).adjusted(4, 2, -4, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 6, 6);
    p->fillPath(path, option.state & QStyle::State_MouseOver ? MyColors::bg_gray() : MyColors::bg_white());

    // A 48 pixel square, 6 pixels in from the card's right edge and centred in height. With
    // card.right() at 400 it starts at x = 346.
    const QRect pic(card.right() - 6 - 48, card.center().y() - 24, 48, 48);
    const QString file = G::imgDir() + Product::preImageName + QString::number(index.data(Qt::UserRole).toLongLong())
                         + QStringLiteral(".jpg");
    // Without a picture to paint, a gray tile with a cart icon fills the same square, so the names
    // stay aligned.
    if (!RowPicture::paint(p, pic, file, 8)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawRoundedRect(pic, 8, 8);
        MyIcons::paint(MyIcons::Kind::Cart, *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());
    }
    const QRect restore = restoreRect(option.rect);
    // The name gets the space between the restore button on the left and the picture on the right,
    // with gaps of 8 and 10 pixels.
    const int left = restore.right() + 8;
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    MarkupPainter::paint(p, QRect(left, card.center().y() - 11, pic.left() - 10 - left, 22),
                         index.data(Qt::DisplayRole).toString(), base);
    MyIcons::paint(MyIcons::Kind::Undo, *p, QRectF(restore).adjusted(4, 4, -4, -4), MyColors::text_black());
    p->restore();
}

ActivityArchiveProduct::ActivityArchiveProduct(QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *col = RecordListFrame::pageColumn(this, QStringLiteral("ActivityArchiveProduct"));
    // The return leaves the bar, count, list and button pointers null, which is why the methods
    // below test m_noPermission or the pointer itself.
    if (m_data.viewRight() == 0) {
        m_noPermission = true;
        col->addWidget(Common::noPermissionUi(), 1);
        return;
    }
    m_bar = RecordListFrame::searchBar(this, QString(),
                                       QStringLiteral("جستجو در کالاهای آرشیو‌شده"),
                                       RecordListFrame::on(this, &ActivityArchiveProduct::filter));
    col->addWidget(m_bar);
    // The model reads m_data through this pointer, so later reloads need no new model, only a
    // reset.
    m_model = new ArchiveRowModel(&m_data, this);
    RecordListFrame::Options rows;
    rows.model = m_model;
    rows.delegate = new ArchiveRowDelegate(this);
    rows.paged = MyList::Options{};
    // A click on the restore button (or a right click) restores, anywhere else opens the row.
    rows.onOpen = RecordListFrame::onRow(this, &ActivityArchiveProduct::openRow);
    rows.onSheet = RecordListFrame::onRow(this, &ActivityArchiveProduct::confirmRestore);
    rows.sheetSpot = ArchiveRowDelegate::restoreRect;
    rows.onPull = RecordListFrame::on(this, &ActivityArchiveProduct::pullToRefresh);
    m_rows = new RecordListFrame(this, std::move(rows));
    col->addWidget(m_rows->refreshBar());

    auto *head = new QWidget;
    auto *hl = new QVBoxLayout(head);
    hl->setContentsMargins(10, 6, 10, 4);
    hl->setSpacing(6);
    hl->addWidget(new MyHelpBox(QStringLiteral(
        "در این قسمت می‌توانید کالاها را آرشیو (بایگانی) کنید. در این حالت کالا حذف "
        "نمی‌شود، فقط در لیست کالاها نمایش داده نمی‌شود.")));
    m_count = new MyText(QString(), {.bold = true, .color = MyColors::text_black()});
    m_count->setObjectName(QStringLiteral("archiveCount"));
    hl->addWidget(m_count);
    col->addWidget(head);

    col->addLayout(m_rows->rows(), 1);

    m_more = new MyBtn(RecordListFrame::on(this, &ActivityArchiveProduct::archiveMore),
                       QStringLiteral("آرشیو کالای بیشتر"), {.icon = MyIcons::Kind::Folder, .type = 3}, this);
    m_more->setObjectName(QStringLiteral("archiveMore"));
    m_more->setFocusPolicy(Qt::NoFocus);
    m_rows->holdFloatingButton(m_more);
    // Has to come last: the first load ends in repaintRows(), which uses the model, the count and
    // the list frame.
    loadData();
}

void ActivityArchiveProduct::install()
{
    ScreenHooks::set(QStringLiteral("ActivityArchiveProduct"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityArchiveProduct, std::move(onClose));
                     });
}

// Going through filter() keeps the typed search in force after a reload.
void ActivityArchiveProduct::loadData()
{
    if (m_noPermission)
        return;
    m_data.loadData();
    filter();
}

void ActivityArchiveProduct::filter()
{
    if (m_noPermission)
        return;
    m_data.filter(m_bar->text());
    repaintRows();
}

void ActivityArchiveProduct::repaintRows()
{
    static_cast<ArchiveRowModel *>(m_model)->reset();
    m_count->setText(m_data.countLine());
    // The count depends on the full list and the empty view on the shown one. A search without
    // hits in a filled archive therefore shows the empty view and still the count line.
    m_count->setVisible(!m_data.fullList().isEmpty());
    m_rows->showRows(!m_data.shownList().isEmpty());
}

// On the refused page these answer false, null or an empty text, because the widgets they ask were
// not made.
bool ActivityArchiveProduct::showsEmptyView() const { return m_rows && m_rows->showsEmpty(); }
QListView *ActivityArchiveProduct::view() const { return m_rows ? m_rows->view() : nullptr; }
QString ActivityArchiveProduct::countText() const { return m_count ? m_count->sourceText() : QString(); }
bool ActivityArchiveProduct::countShown() const { return m_count && !m_count->isHidden(); }

void ActivityArchiveProduct::openRow(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_data.shownList().size())
        return;
    // A copy, so the row stays whole whatever happens to the shown list while the next screen
    // opens.
    const ProductArchive::Row r = m_data.shownList().at(shownIndex);
    const auto reload = RecordListFrame::on(this, &ActivityArchiveProduct::loadData);
    // The variant test comes first, because a variant opens by its SKU id, while a product opens
    // by its product id on one of two screens.
    if (r.isVariant())
        ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{SKU::ID, r.skuId}}, reload);
    else if (r.advanced)
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_advanced"), {{Product::ID, r.productId}}, reload);
    else
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"), {{Product::ID, r.productId}}, reload);
}

void ActivityArchiveProduct::confirmRestore(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_data.shownList().size())
        return;
    // The answer comes later, when this screen may be closed. The QPointer then is null and the
    // callback does nothing.
    QPointer<ActivityArchiveProduct> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای خروج کالا از آرشیو مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    o.yes_work = [self, shownIndex] {
        if (self)
            self->restore(shownIndex);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("خروج از آرشیو "), o);
}

namespace {

// Tells the user about a denied or failed change. With any other outcome it stays silent.
void reportRefusal(ProductArchive::Outcome outcome, const QString &error)
{
    if (outcome == ProductArchive::Outcome::Denied)
        Access::noPermissionPopup();
    else if (outcome == ProductArchive::Outcome::Failed)
        MyPopup::message(QStringLiteral("خطا"), {.desc = error, .yes = QStringLiteral("باشه")});
}

} // namespace

void ActivityArchiveProduct::restore(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_data.shownList().size())
        return;
    QString error;
    const ProductArchive::Outcome outcome = m_data.restore(m_data.shownList().at(shownIndex), &error);
    reportRefusal(outcome, error);
    // Runs after a refusal too, so the list shows what is stored whichever way the restore ended.
    loadData();
}

void ActivityArchiveProduct::archiveMore()
{
    // The picker may outlast this screen, so its result is dropped once the pointer is null.
    QPointer<ActivityArchiveProduct> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                      ScreenHooks::withResult({{QStringLiteral("multi"), true}}, [self](const QVariant &keys) {
                          if (self)
                              self->archiveKeys(keys.toStringList());
                      }));
}

void ActivityArchiveProduct::archiveKeys(const QStringList &keys)
{
    QString error;
    const ProductArchive::Outcome outcome = ProductArchive::archive(keys, &error);
    reportRefusal(outcome, error);
    loadData();
}

void ActivityArchiveProduct::pullToRefresh()
{
    // Without the list frame, as on the refused page, there is nothing to synchronise into.
    if (!m_rows)
        return;
    m_rows->syncThenReload(RecordListFrame::on(this, &ActivityArchiveProduct::loadData));
}
