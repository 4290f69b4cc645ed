/*
 * Shows one product variant as a page of titled tables and offers the actions on it. The
 * constructor brings the variant's stock up to date, starts a worker for the profit and draws the
 * page. After that each redraw goes through refresh(), which checks access, loads the record into
 * m_sku and lets the section builders read from it. The worker's answer arrives later in m_benefit
 * and m_profitKnown and triggers one more redraw. The action sheet and the removal are static and
 * work from a record and callbacks passed in, so they need no view of their own.
 */
#include "product/screens/ActivityViewSKU.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/screens/CatalogChips.h"
#include "product/screens/ProductViewParts.h"
#include "records/Benefit.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("اطلاعات تنوع");
// Tells the shared benefit and figures queries that the id passed with it is a variant's, so both
// calls must use the same tag.
const QString kKind = QStringLiteral("sku");

// One list for all views of this class: getBenefit() appends to it and waitForWorkers() drains it.
// It has no lock, so both must run on the same thread.
QList<QFuture<double>> &pendingWorkers()
{
    static QList<QFuture<double>> pending;
    return pending;
}

// A titled table; the view pairs its sections in rows, so each takes at most half the window.
QWidget *group(const QList<MyTableRow::Ptr> &rows, const QString &title, QList<QWidget *> below = {})
{
    QWidget *table = MyTableRow::myTable(rows);
    // Half the window after 60 pixels are set aside, held between 200 and 500: a window of 1000
    // gives 470, one of 1400 gives 670 and is cut to 500, one of 400 gives 170 and is raised to
    // 200.
    table->setMinimumWidth(std::clamp((Common::getScreenWidth(nullptr) - 60) / 2, 200, 500));
    // The table goes first, so widgets handed in by the caller, such as the report button, stand
    // under it.
    below.prepend(table);
    auto *section = new MyExpandLayout(below, title);
    // groupTitles() finds the sections by this object name and reads the title from the property,
    // so the three must change together.
    section->setObjectName(QStringLiteral("skuGroup"));
    section->setProperty("groupTitle", title);
    return section;
}

// Product and service ids are passed as 0, leaving the variant as the only filter with a value.
void openReport(qint64 skuId, std::function<void()> onClose = {})
{
    ScreenHooks::open(QStringLiteral("ActivityReport"),
                      {{Product::ID, qint64(0)}, {SKU::ID, skuId}, {QStringLiteral("service_id"), qint64(0)}},
                      std::move(onClose));
}

// Edit and copy share one screen and differ only in the "copy" argument.
void openEditor(qint64 skuId, bool copy, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"),
                      {{Product::ID, qint64(0)}, {SKU::ID, skuId}, {QStringLiteral("copy"), copy}}, std::move(onClose));
}

// The features as lines of "name : value"; a list that does not read shows nothing.
QString featuresText(const QString &stored)
{
    KeyValues features;
    try {
        // The stored text may not parse, and an exception here would otherwise abort the whole
        // page build. Only types derived from std::exception are caught.
        features = Product::convertStringToKeyValue(stored);
    } catch (const std::exception &) {
        return {};
    }
    QString out;
    for (const KeyValue &f : features)
        out += QLatin1Char('\n') + f.name + QStringLiteral(" : ") + Test::bold(f.value.toString());
    return out;
}

} // namespace

ActivityViewSKU::ActivityViewSKU(qint64 skuId, QWidget *parent) : QWidget(parent), m_id(skuId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewSKU"));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    // Must be known before anything below: the stock update, the access checks and the unit text
    // in refresh() all use it.
    m_productId = SKU::getProuctId(m_id);
    // Done before the first draw, because loadInventory() only reads stored figures. Without a
    // positive product id there is nothing to recompute and the step is skipped.
    if (m_productId > 0)
        Inventory::updateSKUInventory(m_productId, m_id);
    // This only starts the worker. Its answer comes through the event loop, so the draw that
    // follows still shows the profit as being calculated.
    getBenefit();
    refresh();
}

// Starts the profit computation and returns at once. The watcher brings the result back to this
// object's thread, where the members can be set without a lock.
void ActivityViewSKU::getBenefit()
{
    QPointer<ActivityViewSKU> self(this);
    auto *watcher = new QFutureWatcher<double>(this);
    connect(watcher, &QFutureWatcher<double>::finished, this, [self, watcher] {
        // The watcher serves one computation. It is released later rather than deleted here, since
        // this code runs inside its own signal.
        watcher->deleteLater();
        if (!self)
            return;
        try {
            // result() throws again whatever the worker threw. The early return then leaves
            // m_profitKnown false, so the starting -1 is never shown as a loss.
            self->m_benefit = watcher->result();
        } catch (...) {
            return; // a worker that failed leaves the row waiting
        }
        self->m_profitKnown = true;
        // The members are already set at this point, so a view hidden when the timer fires loses
        // nothing: its next refresh() shows the figure. The pointer is tested again because the
        // view may close during the 50 ms.
        QTimer::singleShot(50, self, [self] {
            if (self && self->isVisible())
                self->refresh();
        });
    });
    QFuture<double> future = Benefit::getProductBenefitByThread(m_id, kKind);
    QList<QFuture<double>> &pending = pendingWorkers();
    // Finished futures are dropped on each start, so the list does not grow with every view
    // opened.
    pending.removeIf([](const QFuture<double> &f) { return f.isFinished(); });
    pending.append(future);
    // Set after the signal is connected, so that a computation which ends very quickly is not
    // missed.
    watcher->setFuture(future);
}

// Blocks the calling thread until each listed computation has ended. The results are not used
// here.
void ActivityViewSKU::waitForWorkers()
{
    for (QFuture<double> &f : pendingWorkers()) {
        // waitForFinished() also throws a worker's exception again. Catching it inside the loop
        // lets the wait go on to the remaining futures.
        try {
            f.waitForFinished();
        } catch (...) {
            // a failed computation is over all the same
        }
    }
    pendingWorkers().clear();
}

// Rebuilds the page from the current record and swaps it in for the old frame. It starts no stock
// or profit computation, so it can be called after any change without launching workers. The order
// matters: m_sku and m_unit are filled before the section builders that read them.
void ActivityViewSKU::refresh()
{
    ++m_builds;
    // Asked on each redraw, so a right withdrawn while the page is open takes effect at the next
    // one. The denied branch returns before the record is read, and m_sku keeps what it held.
    m_noAccess = Access::isDeny(QStringLiteral("view_product"), m_productId);
    if (m_noAccess) {
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }
    m_sku = SKU::getInstance(m_id);
    const SKU_i &s = m_sku;
    // The text carries its own leading space and brackets, as in " (عدد)". loadInventory() puts it
    // after each amount, so it has to be set before that call.
    m_unit = QStringLiteral(" (") + Product::getUnit(m_productId, QStringLiteral("عدد")) + QStringLiteral(")");
    const QString currency = QLatin1Char(' ') + G::currency() + QLatin1Char(' ');

    QWidget *header = ProductViewParts::nameHeader(s.NAME, QStringLiteral("skuName"), false);

    QList<MyTableRow::Ptr> rows;
    const auto line = [&rows](const QString &title, const QString &value) {
        rows << PageLook::tableLine(title, value);
    };
    // This row shows a widget instead of text, so the text value made by tableLine() is dropped
    // before the attribute widget takes its place.
    MyTableRow::Ptr values = PageLook::tableLine(QStringLiteral("ویژگی‌ها"), QString());
    values->value.reset();
    values->setValueWidget(CatalogChips::getAttributesAsWidget(m_id));
    rows << values;
    line(QStringLiteral("کد کالا"), s.SKU_CODE);
    // The purchase price has a right of its own. When it is denied the whole row is left out, so
    // the title does not appear either.
    if (!Access::isDeny(QStringLiteral("view_buy_price"), m_productId))
        line(QStringLiteral("قیمت خرید هر ") + m_unit,
             Formater::amountBold(s.BUY_PRICE, s.LONG_AMOUNTS.text(SKU::BUY_PRICE)) + currency);
    line(QStringLiteral("قیمت فروش هر ") + m_unit,
         Formater::amountBold(s.SELL_PRICE, s.LONG_AMOUNTS.text(SKU::SELL_PRICE)) + currency);
    line(QStringLiteral("قیمت فروش دوم هر ") + m_unit,
         Formater::amountBold(s.SELL_PRICE2, s.LONG_AMOUNTS.text(SKU::SELL_PRICE2)) + currency);
    line(QStringLiteral("بارکد"), s.BAR_CODE);
    line(QStringLiteral("حداقل روز برای هشدار تاریخ انقضا"),
         Formater::amountBold(s.MIN_EXPIRE, s.LONG_AMOUNTS.text(SKU::MIN_EXPIRE)));
    line(QStringLiteral("حداقل موجودی"),
         Formater::amountBold(s.MIN_INVENTORY, s.LONG_AMOUNTS.text(SKU::MIN_INVENTORY)));
    line(QStringLiteral("شرح در فاکتور"), s.INVOICE_INFO);
    line(QStringLiteral("اطلاعات بیشتر"), s.INFO);
    line(QStringLiteral("وزن"),
         Formater::amountBold(s.WEIGHT, s.LONG_AMOUNTS.text(SKU::WEIGHT)) + QStringLiteral(" گرم "));
    // Three sizes share one row in the order length, width, height: 120, 80 and 40 read as "120 -
    // 80 - 40" followed by the unit.
    line(QStringLiteral("طول - عرض - ارتفاع"),
         Formater::amountBold(s.LENGTH, s.LONG_AMOUNTS.text(SKU::LENGTH)) + QStringLiteral(" - ")
             + Formater::amountBold(s.WIDTH, s.LONG_AMOUNTS.text(SKU::WIDTH)) + QStringLiteral(" - ")
             + Formater::amountBold(s.HEIGHT, s.LONG_AMOUNTS.text(SKU::HEIGHT))
             + QStringLiteral(" میلی‌متر "));

    QList<QWidget *> children{header, group(rows, QStringLiteral("اطلاعات تکمیلی"))};
    // A null section means the user may not see it. It must not enter the list, which is why each
    // builder's result is tested first.
    if (QWidget *stock = loadInventory())
        children << stock;
    if (QWidget *summary = loadSummary())
        children << summary;
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    children << gap << loadOnlineShop();

    // The edit, refresh and menu actions are bound to this view, and the menu hands over m_sku as
    // it stands when the menu is opened, which is the record of the latest build.
    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = SKU::TABLE,
                                            .title = kTitle,
                                            .edit = PageLook::call(this, &ActivityViewSKU::edit),
                                            .refresh = PageLook::call(this, &ActivityViewSKU::refresh),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewSKU *v) {
                                                    openBottomSheet(v, PageLook::call(v, &ActivityViewSKU::refresh),
                                                                    PageLook::closer(v), v->m_sku);
                                                })},
                                           children));
}

// Returns null when the general right has the value 0 or when this product is denied; either one
// is enough to hide the section.
QWidget *ActivityViewSKU::loadInventory()
{
    if (Access::getValue(QStringLiteral("view_inventory")) == 0
        || Access::isDeny(QStringLiteral("view_inventory"), m_productId))
        return nullptr;
    const auto amount = [this](double x) -> QString { return Formater::formaterBold(x) + QLatin1Char(' ') + m_unit; };
    // The totals come from the variant's own row and the lines between them from its stores. The
    // last line is input minus output, not a sum of the store lines: an input of 50 and an output
    // of 20 show 30.
    const inventory_i all = Inventory::getSkuInventory(m_id);
    QList<MyTableRow::Ptr> rows;
    rows << PageLook::tableLine(QStringLiteral("ورودی کل"), amount(all.INPUT));
    rows << PageLook::tableLine(QStringLiteral("خروجی کل"), amount(all.OUTPUT));
    rows << MyTableRow::divider();
    for (const inventory_i &store : Inventory::getProductInventoryDetails(0, m_id))
        rows << PageLook::tableLine(Store::getName(store.STORE_ID), amount(store.INVENTORY));
    rows << PageLook::tableLine(QStringLiteral("موجودی کل"), amount(all.INPUT - all.OUTPUT));
    // The id is copied so that the button's action does not refer to the view. No closing callback
    // is passed, so coming back from this report does not redraw the page.
    const qint64 id = m_id;
    auto *report = new MyBtn([id] { openReport(id); },
                             QStringLiteral("برای مشاهده لیست ورودی و خروجی کالا روی این قسمت کلیک کنید."),
                             {.text_size = 11, .type = 6, .wrap = true});
    report->setObjectName(QStringLiteral("skuReport"));
    report->setToolTip(report->text());
    return group(rows, QStringLiteral("موجودی"), {report});
}

// Returns null when the report right is denied. The profit row has three forms: waiting until
// m_profitKnown is set, profit for zero or more, and loss below zero. A result of -250 thus takes
// the loss title and is passed on with its sign.
QWidget *ActivityViewSKU::loadSummary()
{
    if (Access::isDeny(QStringLiteral("view_report_part"), m_productId))
        return nullptr;
    const auto amount = [](double x) -> QString {
        return Formater::formaterBold(x) + QLatin1Char(' ') + G::currency();
    };
    const ProductFigures f = Product::getProductFigures(m_id, kKind);
    QList<MyTableRow::Ptr> rows;
    rows << PageLook::tableLine(QStringLiteral("میانگین قیمت خرید"), amount(f.averageBuyPrice));
    rows << PageLook::tableLine(QStringLiteral("میانگین قیمت فروش"), amount(f.averageSellPrice));
    rows << PageLook::tableLine(QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"), amount(f.allPay));
    rows << PageLook::tableLine(QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا"), amount(f.allIncomes));
    // Until the worker answers there is no figure: the starting -1 is no loss.
    if (!m_profitKnown)
        rows << PageLook::tableLine(QStringLiteral("سود کل از فروش کالا"), QStringLiteral("در حال محاسبه…"));
    else
        rows << PageLook::tableLine(m_benefit >= 0 ? QStringLiteral("سود کل از فروش کالا")
                                                   : QStringLiteral("ضرر کل از فروش کالا"),
                                    amount(m_benefit));
    return group(rows, QStringLiteral("آمار کالا"));
}

// Takes its values from m_sku rather than reading the record again, so it must run after refresh()
// has loaded it. Only IS_ONLINE equal to 1 counts as active.
QWidget *ActivityViewSKU::loadOnlineShop()
{
    const SKU_i &s = m_sku;
    QList<MyTableRow::Ptr> rows;
    rows << PageLook::tableLine(QStringLiteral("وضعیت نمایش در آنلاین شاپ"),
                                s.IS_ONLINE == 1 ? Test::gold(QStringLiteral("فعال")) : QStringLiteral("غیرفعال"));
    rows << PageLook::tableLine(QStringLiteral("تخفیف آنلاین شاپ"),
                                Test::bold(Formater::formater(s.ONLINE_OFF)) + QStringLiteral(" ٪ "));
    rows << PageLook::tableLine(QStringLiteral("معرفی کالا"), s.ONLINE_INFO);
    rows << PageLook::tableLine(QStringLiteral("ویژگی‌های کالا"), featuresText(s.ONLINE_KEY_VALUE));
    return group(rows, QStringLiteral("آنلاین شاپ"));
}

QList<QPair<QString, QString>> ActivityViewSKU::tableRows() const { return PageLook::tableRows(m_frame); }

// Before the first build there is no frame and the list is empty. The search goes through all
// levels below the frame, because the sections lie inside other containers.
QStringList ActivityViewSKU::groupTitles() const
{
    QStringList out;
    if (!m_frame)
        return out;
    for (QWidget *g : m_frame->findChildren<QWidget *>(QStringLiteral("skuGroup")))
        out << g->property("groupTitle").toString();
    return out;
}

void ActivityViewSKU::edit()
{
    // The editor's callback may come after this view has been closed, so it holds a guarded
    // pointer instead of the bare object.
    QPointer<ActivityViewSKU> self(this);
    openEditor(m_id, false, [self] {
        if (self)
            self->refresh();
    });
}

// Works in a fixed order: the right is checked, the sheet closed, the question asked, and only a
// yes deletes. On a denial the function returns before closing, so it does not itself close an
// open sheet.
void ActivityViewSKU::askRemove(const SKU_i &sku, std::function<void()> onDelete)
{
    if (Access::isDeny(QStringLiteral("edit_product"), sku.PRODUCT_ID)) {
        Access::noPermissionPopup();
        return;
    }
    MyBottomSheet::closeShown();
    // Copied because the dialog answers later, when the record behind the reference may be gone.
    const qint64 id = sku.ID;
    MyPopup::dialogAlert(QStringLiteral("حذف کالا ") + sku.NAME,
                         {.desc = QStringLiteral("آیا برای حذف کالا مطمئن هستید؟"),
                          .yes_work =
                              [id, onDelete] {
                                  // The record goes first, so that the callback, which may close
                                  // or redraw a view, runs after the deletion. An empty callback
                                  // is allowed.
                                  SKU::remove(id);
                                  if (onDelete)
                                      onDelete();
                              },
                          .title_icon = MyIcons::Kind::Delete});
}

// Builds the sheet for any caller. The actions run after this function has returned, so they
// capture ids, callbacks and the record by value.
void ActivityViewSKU::openBottomSheet(QWidget *context, std::function<void()> onChange, std::function<void()> onDelete,
                                      const SKU_i &sku)
{
    const qint64 id = sku.ID;
    const qint64 productId = sku.PRODUCT_ID;
    // Makes a click action out of a screen name and its arguments: it closes the sheet, then opens
    // the screen with onChange as its closing callback.
    const auto opens = [onChange](const QString &screen, ScreenHooks::Args args) {
        return [screen, args, onChange] {
            MyBottomSheet::closeShown();
            ScreenHooks::open(screen, args, onChange);
        };
    };
    QList<BottomSheetStruct> items;
    items.append(
        {.title = QStringLiteral("ثبت ورودی جدید"), .icon = MyIcons::Kind::Add, .barColor = MyColors::sell_color()});
    // last() is the entry appended just above, so no other append may come between the two
    // statements.
    items.last().onClick = opens(
        QStringLiteral("ActivityAddOrEditInputOutput"),
        {{InOut::ID, qint64(0)}, {InOut::PRODUCT_ID, qint64(0)}, {InOut::SKU_ID, id}, {QStringLiteral("input"), true}});
    items.append(
        {.title = QStringLiteral("ثبت خروجی جدید"), .icon = MyIcons::Kind::Add, .barColor = MyColors::buy_color()});
    // Opens the same screen as the entry before it; only the "input" flag, false here, makes it an
    // output.
    items.last().onClick = opens(QStringLiteral("ActivityAddOrEditInputOutput"), {{InOut::ID, qint64(0)},
                                                                                  {InOut::PRODUCT_ID, qint64(0)},
                                                                                  {InOut::SKU_ID, id},
                                                                                  {QStringLiteral("input"), false}});
    // Both transfer actions pass the real product id along with the variant, unlike the input and
    // output entries, which pass 0.
    const auto transferList =
        opens(QStringLiteral("ActivityTransferList"), {{InOut::PRODUCT_ID, productId}, {InOut::SKU_ID, id}});
    const auto newTransfer = opens(QStringLiteral("ActivityAddOrEditProductTransfer"),
                                   {{InOut::ID, qint64(0)}, {InOut::PRODUCT_ID, productId}, {InOut::SKU_ID, id}});
    // The second sheet is created only on a tap, when the context widget may already be destroyed.
    // The host window then serves as its parent.
    QPointer<QWidget> ctx(context);
    items.append({.title = QStringLiteral("انتقال کالا به انبار دیگر"),
                  .icon = MyIcons::Kind::CompareArrows,
                  .onClick = [ctx, transferList, newTransfer] {
                      // The first sheet closes before the second is shown, so the two do not lie
                      // over each other.
                      MyBottomSheet::closeShown();
                      QList<BottomSheetStruct> two;
                      two.append({.title = QStringLiteral("لیست انتقالات کالا"),
                                  .icon = MyIcons::Kind::ListNumbered,
                                  .onClick = transferList});
                      two.append({.title = QStringLiteral("انتقال جدید کالا"),
                                  .icon = MyIcons::Kind::CompareArrows,
                                  .onClick = newTransfer});
                      MyBottomSheet(ctx ? ctx.data() : Common::hostWindow(), two).show();
                  }});
    items.append({.title = QStringLiteral("لیست ورودی و خروجی کالا"),
                  .icon = MyIcons::Kind::ListNumbered,
                  .onClick = [id, onChange] {
                      MyBottomSheet::closeShown();
                      openReport(id, onChange);
                  }});
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, onChange] {
                      MyBottomSheet::closeShown();
                      openEditor(id, false, onChange);
                  }});
    // Passes true for "copy"; otherwise the same call as the edit entry.
    items.append({.title = QStringLiteral("کپی تنوع"), .icon = MyIcons::Kind::Copy, .onClick = [id, onChange] {
                      MyBottomSheet::closeShown();
                      openEditor(id, true, onChange);
                  }});
    // Does not close the sheet itself, since askRemove() does so once the right has been checked.
    items.append({.title = QStringLiteral("حذف تنوع کالا"), .icon = MyIcons::Kind::Delete, .onClick = [sku, onDelete] {
                      askRemove(sku, onDelete);
                  }});
    MyBottomSheet(context, items).show();
}
