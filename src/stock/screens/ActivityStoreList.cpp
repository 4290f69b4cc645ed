/*
 * Shows the stores the user may see as a list of clickable tiles. The constructor checks the view
 * right, builds the page frame and loads; loadData() fetches the stores and rebuild() turns them
 * into rows. Opening, adding and the bottom sheet are given a way to reload, so the list can
 * follow changes made there.
 */
#include "stock/screens/ActivityStoreList.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "stock/screens/ActivityViewStore.h"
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

const QString kDefaultMark = QStringLiteral(" (انبار پیش‌فرض) ");

// One store: picture, name and the "more" button; a left click opens, a right click the sheet.
class StoreRow : public PageLook::ListTile
{
public:
    // The sheet callback is needed twice: it is copied into the base tile for the right click,
    // then moved into the "more" button. Moving it in the base initializer would leave the button
    // an empty function.
    StoreRow(const Store_i &store, const QString &text, std::function<void()> open, std::function<void()> sheet)
        : ListTile(QStringLiteral("storeRow_%1").arg(store.ID), std::move(open), sheet)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 4, 6);
        const QString dir = G::imgDir();
        // The picture is named after the store's id, so store 7 gets the prefix followed by 7.jpg.
        // With no image directory a fixed name is used.
        auto *pic = new MyImageView(dir.isEmpty() ? QStringLiteral("f")
                                                  : dir + Store::preImageName + QString::number(store.ID)
                                                        + QStringLiteral(".jpg"),
                                    {.icon = MyIcons::Kind::Store, .size = 44});
        // Lets clicks on the picture fall through to the tile, which handles them.
        pic->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(pic);
        MyText::Options t;
        t.bold = true;
        t.color = MyColors::text_black();
        auto *name = new MyText(text, t);
        name->setObjectName(QStringLiteral("storeName"));
        row->addWidget(name, 1);
        auto *more = new MyIconButtonSmall(std::move(sheet));
        more->setObjectName(QStringLiteral("storeMore"));
        row->addWidget(more);
    }
};

} // namespace

ActivityStoreList::ActivityStoreList(QWidget *parent) : TileListPage(QStringLiteral("ActivityStoreList"), parent)
{
    // A right of 0 stops here, before build(), so a refused page has no list; loadData() tests
    // m_noAccess for that.
    if (Access::getValue(QStringLiteral("view_store")) == 0) {
        m_noAccess = true;
        column()->addWidget(Common::noPermissionUi());
        return;
    }
    build(QStringLiteral("لیست انبارها"), QStringLiteral("انبار جدید"), QStringLiteral("newStoreButton"),
          [this] { addStore(); });
    loadData();
}

void ActivityStoreList::loadData()
{
    if (m_noAccess)
        return;
    // The right is read again at each load and passed with the user name, which lets the store
    // query limit the rows.
    m_stores = Store::listStores(Access::getValue(QStringLiteral("view_store")), Login::getLoginUserName());
    rebuild();
}

// Finds the row by object name, such as storeRow_7, and gives an empty string when the list, the
// row or its label is absent. The default store's mark is part of the text.
QString ActivityStoreList::rowText(qint64 storeId) const
{
    if (!listHost())
        return {};
    auto *row = listHost()->findChild<QWidget *>(QStringLiteral("storeRow_%1").arg(storeId));
    auto *name = row ? row->findChild<MyText *>(QStringLiteral("storeName")) : nullptr;
    return name ? name->sourceText() : QString();
}

void ActivityStoreList::rebuild()
{
    if (clearTiles(m_stores.isEmpty()))
        return;
    const qint64 def = Store::defStore();
    // The tile callbacks may outlive the page; the guarded pointer turns null with it and they
    // then do nothing.
    QPointer<ActivityStoreList> self(this);
    for (const Store_i &s : m_stores) {
        // The id is copied for the callbacks, since s refers into m_stores, which the next load
        // replaces.
        const qint64 id = s.ID;
        const QString text = s.NAME + (id == def ? kDefaultMark : QString());
        tiles()->addWidget(new StoreRow(
            s, text,
            [self, id] {
                if (self)
                    self->openStore(id);
            },
            [self, id] {
                if (self)
                    self->openSheet(id);
            }));
    }
    tiles()->addStretch();
}

void ActivityStoreList::openStore(qint64 storeId)
{
    openThenReload(QStringLiteral("ActivityViewStore"), {{Store::ID, storeId}});
}

// Fetches the store anew by id instead of handing over the copy kept in m_stores.
void ActivityStoreList::openSheet(qint64 storeId)
{
    ActivityViewStore::openBottomSheet(this, reloader(), Store::getInstance(storeId));
}

void ActivityStoreList::addStore()
{
    // Id 0 is not above zero, so the editor opens in its adding mode.
    openThenReload(QStringLiteral("ActivityAddOrEditStore"), {{Store::ID, qint64(0)}});
}
