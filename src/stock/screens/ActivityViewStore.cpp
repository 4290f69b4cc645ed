/*
 * Shows one store's details with a button to its report, and offers a sheet of store actions that
 * lists can open as well. refresh() checks the view right, reads the store and replaces the frame,
 * and the editor's closing brings control back to it. The sheet is static and reports through
 * onChange, which the page binds to its own refresh(). Reports and editors are reached by hook
 * name, so this code does not depend on their classes.
 */
#include "stock/screens/ActivityViewStore.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Serves the page's button and the sheet's row alike; they differ only in what follows the
// report's closing.
void openStoreReport(qint64 storeId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityReport"), {{Store::ID, storeId}}, std::move(onClose));
}

void openStoreEditor(qint64 storeId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditStore"), {{Store::ID, storeId}}, std::move(onClose));
}

} // namespace

ActivityViewStore::ActivityViewStore(qint64 storeId, QWidget *parent) : QWidget(parent), m_id(storeId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewStore"));
    m_col = Boxes::column(this, {0, 0, 0, 0});
    refresh();
}

void ActivityViewStore::refresh()
{
    // Asked at every redraw and kept in m_noAccess, so showsNoAccess() tells what the last
    // refresh() decided, not what held when the page was opened.
    m_noAccess = Access::isDeny(QStringLiteral("view_store"), m_id);
    if (m_noAccess) {
        // Returns before the store is read, so a refused page holds none of its details.
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }
    const Store_i store = Store::getInstance(m_id);
    // Wraps tableLine() with just a title and a value, as no line of this table reacts to a click.
    // Empty values still get their line.
    const auto line = [](const QString &title, const QString &value) { return PageLook::tableLine(title, value); };
    QWidget *table = MyTableRow::myTable(
        {line(QStringLiteral("عنوان انبار"), store.NAME), line(QStringLiteral("تلفن"), store.PHONE),
         line(QStringLiteral("آدرس"), store.ADDRESS), line(QStringLiteral("اطلاعات بیشتر"), store.INFO)});
    table->setObjectName(QStringLiteral("storeTable"));
    // The button's handler goes through this guarded pointer, so a click delivered after the page
    // is gone does nothing.
    QPointer<ActivityViewStore> self(this);
    auto *report = new MyBtn(
        [self] {
            if (self)
                self->openReport();
        },
        QStringLiteral("برای مشاهده لیست ورودی خروجی کالا روی این قسمت کلیک کنید."), {.type = 4});
    report->setObjectName(QStringLiteral("storeReportButton"));
    auto *section = new MyExpandLayout({table, report}, QStringLiteral("اطلاعات انبار"));

    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = Store::TABLE,
                                            .title = QStringLiteral("اطلاعات انبار"),
                                            .edit = PageLook::call(this, &ActivityViewStore::edit),
                                            .refresh = PageLook::call(this, &ActivityViewStore::refresh),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewStore *v) {
                                                    // Reads the store anew when the sheet is asked for,
                                                    // so nothing has to be kept from the last redraw.
                                                    // The view keeps only the id.
                                                    openBottomSheet(v, PageLook::call(v, &ActivityViewStore::refresh),
                                                                    Store::getInstance(v->m_id));
                                                })},
                                           {section}));
}

void ActivityViewStore::edit()
{
    // The callback is held by the editor's opener and can fire after this page was closed, hence
    // the test before refresh().
    QPointer<ActivityViewStore> self(this);
    openStoreEditor(m_id, [self] {
        if (self)
            self->refresh();
    });
}

// Passes an empty callback, because the page shows only the store's own fields and needs no redraw
// after the report.
void ActivityViewStore::openReport() { openStoreReport(m_id, {}); }

void ActivityViewStore::openBottomSheet(QWidget *context, std::function<void()> onChange, const Store_i &store)
{
    // The handlers keep just the id. The store is a reference that may end with the caller's
    // statement, long before a row is clicked.
    const qint64 id = store.ID;
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("انبار پیش‌فرض"),
                  .icon = MyIcons::Kind::Store,
                  .onClick = [id, onChange] {
                      // The sheet is closed first, then the default is stored, and onChange comes
                      // last so that the caller redraws with the new default in place.
                      MyBottomSheet::closeShown();
                      Store::setDefStore(id);
                      MyPopup::message(QStringLiteral("توجه"),
                                       {.desc = QStringLiteral("انبار پیش‌فرض تنظیم شد.")});
                      // Tested here because this handler calls onChange itself, and calling an
                      // empty std::function throws. The other two rows only pass it on as the
                      // closing callback.
                      if (onChange)
                          onChange();
                  }});
    // The report opens over the sheet, which stays underneath.
    items.append({.title = QStringLiteral("لیست ورودی و خروجی کالا"),
                  .icon = MyIcons::Kind::ListNumbered,
                  .onClick = [id, onChange] { openStoreReport(id, onChange); }});
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, onChange] {
                      MyBottomSheet::closeShown();
                      // onChange runs when the editor closes, so it does not prove that something
                      // was saved.
                      openStoreEditor(id, onChange);
                  }});
    MyBottomSheet(context, items).show();
}
