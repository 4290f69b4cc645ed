/*
 * Shows transfers as a column of tiles and gives each tile callbacks to open its view or its
 * sheet. The constructor settles the product and the view right, builds the page and calls
 * loadData(), which fetches m_rows and hands over to rebuild(). Editing, adding or removing ends
 * in a reload, so the tiles are remade from fresh rows instead of being patched. When the right is
 * absent, m_noAccess stops the page before anything is built or read.
 */
#include "stock/screens/ActivityTransferList.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Store.h"
#include "stock/TransferForm.h"
#include "stock/screens/ActivityViewTransfer.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyImageView.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns the age with its leading space and parentheses, so "2 h" becomes " (2 h)". An empty age
// gives an empty string, and the caller can append the result without leaving bare parentheses.
QString ageNote(const QString &dateTime)
{
    const QString age = Common::timeDifferentOf(dateTime);
    return age.isEmpty() ? QString() : QStringLiteral(" (") + age + QStringLiteral(")");
}

// The unit comes from the caller because it depends on the row's IS_SUB and on the product's two
// units, which rebuild() reads once for the whole list.
QStringList linesOf(const InOut_i &row, const QString &unit)
{
    return {QStringLiteral("انبار مبدأ:  ") + Test::bold(Store::getName(row.FROM_STORE_ID)),
            QStringLiteral("انبار مقصد:  ") + Test::bold(Store::getName(row.STORE_ID)),
            QStringLiteral("مقدار انتقال:  ") + Formater::formaterBold(row.INPUT) + QLatin1Char(' ') + unit,
            QStringLiteral("زمان:  ") + row.DATE_TIME + ageNote(row.DATE_TIME)};
}

// One transfer: picture, the four lines and the "more" button; a left click opens, a right
// click the sheet.
class TransferTile : public PageLook::ListTile
{
public:
    // The sheet callback is copied into the base class and moved only later into the "more"
    // button, so both hold a working one. Moving it in the initializer would leave the button with
    // nothing to call.
    TransferTile(const InOut_i &row, const QStringList &lines, std::function<void()> open, std::function<void()> sheet)
        : ListTile(QStringLiteral("transferTile_%1").arg(row.ID), std::move(open), sheet)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(8, 6, 4, 6);
        const QString dir = G::imgDir();
        // Row 12 gives the image directory, then InOut::preImageName, then "12.jpg". With an empty
        // directory the fixed text "f" is passed in place of a path.
        auto *pic = new MyImageView(dir.isEmpty()
                                        ? QStringLiteral("f")
                                        : dir + InOut::preImageName + QString::number(row.ID) + QStringLiteral(".jpg"),
                                    {.icon = MyIcons::Kind::CompareArrows, .size = 50});
        // Lets clicks on the picture fall through to the tile, which handles them like clicks
        // elsewhere on it.
        pic->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(pic, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        for (const QString &text : lines) {
            auto *t = new MyText(text, {.color = MyColors::text_black()});
            // tileLines() finds the labels by this shared object name, so the two must be changed
            // together.
            t->setObjectName(QStringLiteral("transferLine"));
            texts->addWidget(t);
        }
        line->addLayout(texts, 1);
        auto *more = new MyIconButtonSmall(std::move(sheet));
        more->setObjectName(QStringLiteral("transferMore"));
        line->addWidget(more, 0, Qt::AlignTop);
    }
};

} // namespace

// A variant given without a product gets its product looked up: ids 0 and 7 store the product of
// variant 7, while 5 and 7 keep 5, and 0 and 0 stay 0.
ActivityTransferList::ActivityTransferList(qint64 productId, qint64 skuId, QWidget *parent)
    : TileListPage(QStringLiteral("ActivityTransferList"), parent),
      m_productId(productId > 0 || skuId <= 0 ? productId : SKU::getProuctId(skuId)), m_skuId(skuId)
{
    if (Access::getValue(QStringLiteral("view_input")) == 0) {
        m_noAccess = true;
        column()->addWidget(Common::noPermissionUi());
        return;
    }
    build(QStringLiteral("لیست انتقالات ") + Product::getName(productId), QStringLiteral("انتقال جدید"),
          QStringLiteral("newTransferButton"), [this] { addTransfer(); });
    loadData();
}

void ActivityTransferList::loadData()
{
    // The refused page was never built, so a reload from outside must stop here and not touch
    // tiles.
    if (m_noAccess)
        return;
    // The right's value itself is passed on, not just a yes or no, together with the login name.
    m_rows = TransferForm::list(m_productId, m_skuId, Access::getValue(QStringLiteral("view_input")),
                                Login::getLoginUserName());
    rebuild();
}

QStringList ActivityTransferList::tileLines(qint64 transferId) const
{
    QStringList out;
    // Looks the tile up by the object name its constructor set. An absent host or tile leaves the
    // result empty.
    auto *tile =
        listHost() ? listHost()->findChild<QWidget *>(QStringLiteral("transferTile_%1").arg(transferId)) : nullptr;
    if (tile)
        for (MyText *t : tile->findChildren<MyText *>(QStringLiteral("transferLine")))
            out << t->sourceText();
    return out;
}

void ActivityTransferList::rebuild()
{
    // A true result means there is nothing to add, which ends the rebuild for an empty list.
    if (clearTiles(m_rows.isEmpty()))
        return;
    const QString mainUnit = Product::getUnit(m_productId, QStringLiteral("عدد"));
    const QString subUnit = Product::getSubUnit(m_productId, QStringLiteral("عدد"));
    QPointer<ActivityTransferList> self(this);
    for (const InOut_i &r : m_rows) {
        const qint64 id = r.ID;
        // The open callback needs only the id, but the sheet callback keeps a copy of the whole
        // row, because loadData() replaces m_rows while tiles may still be in use. The guarded
        // pointer turns a late click into nothing once the page is gone.
        tiles()->addWidget(new TransferTile(
            r, linesOf(r, r.IS_SUB == 1 ? subUnit : mainUnit),
            [self, id] {
                if (self)
                    self->openTransfer(id);
            },
            [self, r] {
                if (self)
                    self->openSheet(r);
            }));
    }
    tiles()->addStretch();
}

void ActivityTransferList::openTransfer(qint64 transferId)
{
    openThenReload(QStringLiteral("ActivityViewTransfer"), {{InOut::ID, transferId}});
}

void ActivityTransferList::openSheet(const InOut_i &row)
{
    // One reloader serves both the removal and the edit, as either can change what the list shows.
    const std::function<void()> reload = reloader();
    ActivityViewTransfer::openBottomSheet(this, row, reload, reload);
}

void ActivityTransferList::addTransfer()
{
    // Passes the settled product id, so a list opened by variant alone still names its product to
    // the editor.
    openThenReload(QStringLiteral("ActivityAddOrEditProductTransfer"),
                   {{InOut::PRODUCT_ID, m_productId}, {InOut::SKU_ID, m_skuId}});
}
