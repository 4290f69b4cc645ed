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
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kDefaultMark = QStringLiteral(" (انبار پیش‌فرض) ");

// One store: picture, name and the "more" button; a left click opens, a right click the sheet.
class StoreRow : public QWidget
{
public:
    StoreRow(const Store_i &store, const QString &text, std::function<void()> open, std::function<void()> sheet)
        : m_open(std::move(open)), m_sheet(sheet)
    {
        setObjectName(QStringLiteral("storeRow_%1").arg(store.ID));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:6px;}").arg(objectName(), MyColors::bg_white().name()));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 4, 6);
        const QString dir = G::imgDir();
        auto *pic = new MyImageView(dir.isEmpty() ? QStringLiteral("f")
                                                  : dir + Store::preImageName + QString::number(store.ID) + QStringLiteral(".jpg"),
                                    {.icon = MyIcons::Kind::Store, .size = 44});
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

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton) {
            if (m_sheet)
                m_sheet();
        } else if (e->button() == Qt::LeftButton && m_open) {
            m_open();
        }
    }

private:
    std::function<void()> m_open;
    std::function<void()> m_sheet;
};

} // namespace

ActivityStoreList::ActivityStoreList(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityStoreList"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    if (Access::getValue(QStringLiteral("view_store")) == 0) {
        m_noAccess = true;
        col->addWidget(Common::noPermissionUi());
        return;
    }
    QPointer<ActivityStoreList> self(this);
    MyAppBar::Options ao;
    ao.type = 1; // the titled bar: no search on this short list
    ao.title = QStringLiteral("لیست انبارها");
    ao.desc = ao.title;
    ao.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    col->addWidget(new MyAppBar(ao));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_listHost = new QWidget;
    m_listHost->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_listHost);
    m_rows->setContentsMargins(4, 4, 4, 100); // room for the add button
    m_rows->setSpacing(4);
    scroll->setWidget(m_listHost);
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("newStoreButton"));
    m_add->setToolTip(QStringLiteral("انبار جدید"));
    m_add->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::text_always_white(), 24));
    m_add->setIconSize({24, 24});
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:28px;}")
                             .arg(MyColors::color_attention().name()));
    connect(m_add, &QPushButton::clicked, this, [this] { addStore(); });
    loadData();
}

void ActivityStoreList::loadData()
{
    if (m_noAccess)
        return;
    m_stores = Store::listStores(Access::getValue(QStringLiteral("view_store")), Login::getLoginUserName());
    rebuild();
}

QString ActivityStoreList::rowText(qint64 storeId) const
{
    if (!m_listHost)
        return {};
    auto *row = m_listHost->findChild<QWidget *>(QStringLiteral("storeRow_%1").arg(storeId));
    auto *name = row ? row->findChild<MyText *>(QStringLiteral("storeName")) : nullptr;
    return name ? name->sourceText() : QString();
}

void ActivityStoreList::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_stores.isEmpty()) {
        m_rows->addWidget(Common::emptyUi());
        return;
    }
    const qint64 def = Store::defStore();
    QPointer<ActivityStoreList> self(this);
    for (const Store_i &s : m_stores) {
        const qint64 id = s.ID;
        const QString text = s.NAME + (id == def ? kDefaultMark : QString());
        m_rows->addWidget(new StoreRow(s, text, [self, id] { if (self) self->openStore(id); },
                                       [self, id] { if (self) self->openSheet(id); }));
    }
    m_rows->addStretch();
}

void ActivityStoreList::openStore(qint64 storeId)
{
    QPointer<ActivityStoreList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityViewStore"), {{Store::ID, storeId}}, [self] {
        if (self)
            self->loadData();
    });
}

void ActivityStoreList::openSheet(qint64 storeId)
{
    QPointer<ActivityStoreList> self(this);
    ActivityViewStore::openBottomSheet(this, [self] { if (self) self->loadData(); }, Store::getInstance(storeId));
}

void ActivityStoreList::addStore()
{
    QPointer<ActivityStoreList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditStore"), {{Store::ID, qint64(0)}}, [self] {
        if (self)
            self->loadData();
    });
}

void ActivityStoreList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_add) {
        m_add->move(16, height() - m_add->height() - 16);
        m_add->raise();
    }
}
