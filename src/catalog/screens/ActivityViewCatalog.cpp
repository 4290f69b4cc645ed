/*
 * Shows one stored catalogue and offers the actions on it. The page part reads the record in
 * `refresh`, at first and again after the editor it opened reports back. The static part needs no
 * page: `openBottomSheet` builds the action sheet from a record, and its link entry calls
 * `getCatalogLink`, which asks the server and passes a usable reply to `showLink`. The sheet's
 * actions capture the id and the caller's two callbacks, which is how the caller's own view is
 * kept up to date.
 */
#include "catalog/screens/ActivityViewCatalog.h"

#include "account/Access.h"
#include "catalog/CatalogLink.h"
#include "catalog/screens/CatalogItemRows.h"
#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "core/QrImage.h"
#include "core/ScreenHooks.h"
#include "product/ProductOnlineLink.h"
#include "ui/AssetPicture.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/LinkDialog.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Any id other than 0 is named the second sale price, so an unexpected stored value still gets a
// caption.
QString catalogPriceName(qint64 priceId)
{
    return priceId != 0 ? QStringLiteral("قیمت فروش دوم") : QStringLiteral("قیمت فروش اول");
}

void catalogNotice(const QString &text) { MyPopup::message(QStringLiteral("توجه"), {.desc = text}); }

} // namespace

ActivityViewCatalog::ActivityViewCatalog(qint64 catalogId, QWidget *parent) : QWidget(parent), m_id(catalogId)
{
    QVBoxLayout *col = CatalogItemRows::page(this, QStringLiteral("ActivityViewCatalog"), &m_noAccess);
    // The field column, the rows and the edit button stay null from here on, so `refresh` returns
    // early on the same flag and the item getters test `m_rows`.
    if (m_noAccess)
        return;
    QPointer<ActivityViewCatalog> self(this);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, QStringLiteral("مشاهده کاتالوگ"))));

    auto *header = new QWidget;
    auto *hc = Boxes::column(header, {8, 4, 8, 4}, 0);
    m_fields = Boxes::column(nullptr, {0, 0, 0, 0}, 0);
    hc->addLayout(m_fields);
    MyText::Options bold;
    bold.bold = true;
    auto *section = new MyText(QStringLiteral("لیست کالاها"), bold);
    section->setContentsMargins(10, 8, 10, 4);
    hc->addWidget(section);
    col->addWidget(header);

    m_rows = new CatalogItemList(this, col);
    m_edit = CatalogItemRows::floatingButton(this, QStringLiteral("ویرایش"), [self] {
        if (self)
            self->edit();
    });
    refresh();
}

void ActivityViewCatalog::refresh()
{
    if (m_noAccess)
        return;
    // Read anew on each call, so the title, price and items shown come from one and the same
    // reading of the record.
    const Catalog_i c = Catalog::getLive(m_id);
    m_shownTitle = c.TITLE;
    m_shownPrice = catalogPriceName(c.PRICE_ID);
    // The labelled values are made anew: a value view shows its label only beside a value.
    while (QLayoutItem *old = m_fields->takeAt(0)) {
        // `takeAt` hands over the layout item but leaves its widget alive as a child of the page.
        // Both are deleted: without the first delete the old labels would stay visible, without
        // the second the items would leak.
        delete old->widget();
        delete old;
    }
    m_fields->addWidget(new MyTextView({.value = m_shownTitle, .label = QStringLiteral("عنوان کاتالوگ")}));
    m_fields->addWidget(new MyTextView({.value = m_shownPrice, .label = QStringLiteral("قیمت فروش")}));
    // The stored content goes to the rows as it is, without first being cut into a list of items
    // as the editor does.
    m_rows->showContent(c.CONTENT);
}

bool ActivityViewCatalog::showsEmpty() const { return m_rows && m_rows->showsEmpty(); }
CatalogItemModel *ActivityViewCatalog::itemModel() const { return m_rows ? m_rows->model() : nullptr; }

void ActivityViewCatalog::edit()
{
    QPointer<ActivityViewCatalog> self(this);
    // The callback is what brings edits onto this page, and it tests the guarded pointer because
    // the page may be gone by the time it runs.
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditCatalog"), {{Catalog::ID, m_id}}, [self] {
        if (self)
            self->refresh();
    });
}

void ActivityViewCatalog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogItemRows::placeFloatingButton(m_edit);
}

void ActivityViewCatalog::openBottomSheet(const Catalog_i &record, QWidget *context, std::function<void()> refresh,
                                          std::function<void()> afterDelete)
{
    // The actions run after this function has returned, when the `record` reference may no longer
    // be valid, so they capture these plain copies. The context widget is held by a guarded
    // pointer for the same reason.
    const qint64 id = record.ID;
    // Just the value 1 counts as online; with any other the sheet offers to switch the link on,
    // and doing so stores 1.
    const bool online = record.IS_ONLINE == 1;
    QPointer<QWidget> where(context);
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("لینک آنلاین کاتالوگ"), .icon = MyIcons::Kind::Link, .onClick = [id, where] {
                      MyBottomSheet::closeShown();
                      getCatalogLink(id, where);
                  }});
    items.append(
        {.title = online ? QStringLiteral("غیرفعال کردن لینک آنلاین") : QStringLiteral("فعال کردن لینک آنلاین"),
         .icon = online ? MyIcons::Kind::Pause : MyIcons::Kind::PlayCircle,
         .onClick = [id, online, where, refresh, afterDelete] {
             MyBottomSheet::closeShown();
             Catalog::setIsOnline(id, online ? 0 : 1);
             if (refresh)
                 refresh();
             // The caption, the icon and the value to store were fixed when the sheet was built,
             // so a new sheet is opened from a fresh reading. Example: a record at 1 offers
             // switching off and stores 0; the next sheet reads 0 and offers switching on.
             openBottomSheet(Catalog::getInstance(id), where, refresh, afterDelete);
         }});
    items.append({.title = QStringLiteral("نمایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                      MyBottomSheet::closeShown();
                      ScreenHooks::open(QStringLiteral("ActivityViewCatalog"), {{Catalog::ID, id}}, refresh);
                  }});
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                      MyBottomSheet::closeShown();
                      ScreenHooks::open(QStringLiteral("ActivityAddOrEditCatalog"), {{Catalog::ID, id}}, refresh);
                  }});
    const QString title = record.TITLE;
    items.append({.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Delete, .onClick = [id, title, afterDelete] {
                      // The orders' right, checked against an order of this id: an employee with
                      // the right to his own orders only cannot delete a catalogue either.
                      if (Access::isDeny(QStringLiteral("edit_order"), id)) {
                          // Refused before the sheet is closed, so it stays open for the other
                          // actions.
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      MyPopup::AlertOptions o;
                      o.desc = QStringLiteral("آیا برای حذف کاتالوگ مطمئن هستید؟");
                      o.title_icon = MyIcons::Kind::Delete;
                      // The removal waits for the confirmation. `afterDelete` may be empty, and
                      // calling an empty `std::function` throws, hence the test.
                      o.yes_work = [id, afterDelete] {
                          Catalog::remove(id);
                          if (afterDelete)
                              afterDelete();
                      };
                      MyPopup::dialogAlert(QStringLiteral("حذف کاتالوگ") + u' ' + title, o);
                  }});
    // Falls back to the host window when no context was given or it has since been destroyed, as
    // can happen when the online switch opens the sheet again.
    MyBottomSheet(where ? where.data() : Common::hostWindow(), items).show();
}

void ActivityViewCatalog::showLink(const QString &link)
{
    // The reply is outside text: it is opened only as an https address with a host, and shown,
    // copied, shared and drawn as it came in any case.
    LinkDialog::Options o;
    o.copyText = QStringLiteral("کپی لینک");
    // The code is drawn from the same text the dialog shows, so scanning it and copying the link
    // give the same address.
    o.code = QrImage::makeRounded(
        link, 180, AssetPicture::toWidth(QStringLiteral("assets/images/kestrova.png"), 48).toImage(), 24);
    LinkDialog::show(QStringLiteral("لینک کاتالوگ"), link, ProductOnlineLink::isWebLink(link), true,
                     MyIcons::Kind::Link, o);
}

void ActivityViewCatalog::getCatalogLink(qint64 catalogId, QWidget *context)
{
    // The host window is preferred to the caller's widget as the owner of both the wait and the
    // request, so that they don't depend on a page or sheet that may close before the reply comes.
    QWidget *anchor = Common::hostWindow() ? Common::hostWindow() : context;
    Common::wait(anchor, QString(), false);
    CatalogLink::request(catalogId, anchor, [](const HttpReply &reply) {
        // Done before the reply is judged, so that each of the outcomes below ends the wait and no
        // message or dialog appears beneath it.
        Common::dismissWait();
        const CatalogLink::Outcome out = CatalogLink::outcomeOf(reply);
        switch (out.kind) {
        case CatalogLink::Outcome::Error:
            // This outcome carries no text from the server, so a fixed message is shown; a
            // catalogue not found shows the server's own words.
            catalogNotice(QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
            break;
        case CatalogLink::Outcome::NotFound:
            catalogNotice(out.text);
            break;
        case CatalogLink::Outcome::Link:
            showLink(out.text);
            break;
        case CatalogLink::Outcome::Failed:
            // The whole reply is passed on, because the outcome keeps nothing of what went wrong.
            Common::handel_connection_error(reply);
            break;
        }
    });
}
