/*
 * Opens the program's screens one after another in a main window over a test account with fixed
 * records, so that each can be pictured at a chosen size and theme. Gallery::entries() yields the
 * named openers: the registered ones, then the remaining screen hooks, then those kept for the
 * end. A GalleryHost sets the clocks, fills the database and shows the window; after that show()
 * takes one entry, clears what the last one left, opens it and lets it come to rest for grab() or
 * front(). The lists, clocks, theme, start routine and sync stages are shared by the whole
 * process, so hosts have to follow one another, not overlap. A QApplication must exist before a
 * host is made.
 */
#include "Gallery.h"

#include "app/AppScreens.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "person/Person.h"
#include "product/Product.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "records/ListStruct.h"
#include "schema/DBHelper.h"
#include "core/AppEvents.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/Splash.h"
#include "sync/Sync.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/Waiting.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QtTest>

namespace Gallery {

void addProgramScreens(); // GalleryScreens.cpp

namespace {

// Built on the first call, so add() also works from a static initialiser in another source file,
// whose order against this one is undefined.
QList<Entry> &listed()
{
    static QList<Entry> list;
    return list;
}

// Kept apart from listed() so that entries() can place these after the screens it takes from
// ScreenHooks, whatever the order of registration.
QList<Entry> &listedLast()
{
    static QList<Entry> list;
    return list;
}

} // namespace

// Names are not checked for duplicates: adding one twice gives two entries.
void add(const QString &name, Show show) { listed().append({name, std::move(show)}); }

void addLast(const QString &name, Show show) { listedLast().append({name, std::move(show)}); }

// The page is made anew at each showing, not at registration, so make runs when the window and the
// fixture's records are already there.
void addPage(const QString &name, std::function<QWidget *()> make)
{
    add(name, [make = std::move(make)] { Common::openActivity(make()); });
}

// Builds the list in showing order. With A added, hooks named A and B, and Z added last, the
// result is A, B, Z: the added opener of A wins over the plain hook, because it can pass arguments
// or prepare the screen.
QList<Entry> entries()
{
    // Filled on first need. Once something is in the list this is skipped, so repeated calls do
    // not register the screens twice; an add() made before the first call counts as filled too.
    if (listed().isEmpty())
        addProgramScreens();
    // A copy, so the hook entries appended below do not stay in the shared list and pile up with
    // each call.
    QList<Entry> out = listed();
    QSet<QString> named;
    for (const Entry &e : out)
        named.insert(e.name);
    // The lambda keeps its own copy of the name, as it runs long after this loop has ended.
    for (const QString &name : ScreenHooks::names())
        if (!named.contains(name))
            out.append({name, [name] { ScreenHooks::open(name); }});
    out.append(listedLast());
    return out;
}

QList<QSize> sizes() { return {QSize(800, 600), QSize(1280, 900)}; }

} // namespace Gallery

namespace {

// The page under dialogs and sheets that open on their own.
QWidget *blankPage()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("galleryBlank"));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    w->setPalette(pal);
    // Without this a plain child widget leaves its background unpainted, and the palette colour
    // set above would not show.
    w->setAutoFillBackground(true);
    return w;
}

// A few records, so that lists show rows and not only their empty state.
void fillFixture()
{
    // Rows go in before the rows that refer to them, since each insert returns the id that the
    // later ones store. Cash box 1 and store 1 are used but not inserted here, so the schema's
    // default rows must already be in place.
    const qint64 group = DB::insert(
        QStringLiteral("person_group"),
        {{"name", QStringLiteral("مشتریان")}, {"type", 0}, {"parent", 0}, {"emoji", QStringLiteral("🙂")}}, true);
    // Group ids are stored as text, each closed by a '#': a group with id 5 gives "5#".
    const QString groups = QString::number(group) + QLatin1Char('#');
    const qint64 ali =
        DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("علی رضایی")}, {"person_group", groups}}, true);
    const qint64 maryam =
        DB::insert(QStringLiteral("person"),
                   {{"name", QStringLiteral("مریم کاظمی")}, {"phone", QStringLiteral("09121234567")}}, true);
    // A receiver of -1 stands for the account's own side and makes the row a receipt; as payer it
    // makes a payment. This receipt names no fund account, so no deposit row goes with it.
    DB::insert(QStringLiteral("pay_recive"), {{"payer_id", ali}, {"receiver_id", qint64(-1)}, {"amount", "1200000"}},
               true);
    // A receipt and a payment posted on the first cash box, as the payment editor writes them.
    const qint64 receipt = DB::insert(QStringLiteral("pay_recive"),
                                      {{"payer_id", maryam},
                                       {"receiver_id", qint64(-1)},
                                       {"fund_acc_id", qint64(1)},
                                       {"amount", "250000.0"},
                                       {"method", QStringLiteral("کارت به کارت")},
                                       {"date_time", QStringLiteral("1405/09/18 - 11:20:00")}},
                                      true);
    // The posting repeats the amount and person of the receipt and points back to it by
    // pay_recive_id; change one and the other has to follow.
    DB::insert(QStringLiteral("deposit"),
               {{"fund_acc_id", qint64(1)}, {"price", "250000.0"}, {"person_id", maryam}, {"pay_recive_id", receipt}},
               true);
    const qint64 payment = DB::insert(QStringLiteral("pay_recive"),
                                      {{"payer_id", qint64(-1)},
                                       {"receiver_id", ali},
                                       {"fund_acc_id", qint64(1)},
                                       {"amount", "80000.0"},
                                       {"info", QStringLiteral("بابت حمل")},
                                       {"date_time", QStringLiteral("1405/09/19 - 16:05:00")}},
                                      true);
    DB::insert(QStringLiteral("withdrawal"),
               {{"fund_acc_id", qint64(1)}, {"price", "80000.0"}, {"person_id", ali}, {"pay_recive_id", payment}},
               true);
    // Called once both postings are in: 250000 received less 80000 paid is 170000 net on this cash
    // box. The other update calls below likewise come after the rows they concern.
    FundAcc::update(1);
    // The treasury tab: costs in a group, cheques of each side and state, an overdrawn bank account.
    const qint64 rent = DB::insert(QStringLiteral("cost_group"), {{"name", QStringLiteral("اجاره")}}, true);
    DB::insert(QStringLiteral("cost"),
               {{"name", QStringLiteral("اجاره مغازه")},
                {"cost_group_id", rent},
                {"price", "12000000.0"},
                {"date_time", QStringLiteral("1405/09/01 - 10:00:00")}},
               true);
    DB::insert(QStringLiteral("cost"),
               {{"name", QStringLiteral("قبض برق")},
                {"price", "850000.0"},
                {"date_time", QStringLiteral("1405/09/12 - 12:30:00")}},
               true);
    // Due dates are counted from the fixed clock, not the real day. From 1405/09/25, the three
    // cheques fall due on 1405/09/27, 1405/09/15 and, as the ninth month has 30 days, 1405/10/15.
    const QString today = MyDate::currentDate();
    DB::insert(QStringLiteral("cheque"),
               {{"payer_id", maryam},
                {"receiver_id", qint64(-1)},
                {"amount", "3500000.0"},
                {"is_passed", 1},
                {"bank_name", QStringLiteral("ملت")},
                {"cheque_number", "452187"},
                {"due_date", MyDate::dateAddDay(today, 2)}},
               true);
    DB::insert(QStringLiteral("cheque"),
               {{"payer_id", ali},
                {"receiver_id", qint64(-1)},
                {"transfer_to_id", maryam},
                {"amount", "1200000.0"},
                {"is_passed", 2},
                {"bank_name", QStringLiteral("ملی")},
                {"due_date", MyDate::dateAddDay(today, -10)}},
               true);
    DB::insert(QStringLiteral("cheque"),
               {{"payer_id", qint64(-1)},
                {"receiver_id", ali},
                {"amount", "780000.0"},
                {"is_passed", 3},
                {"bank_name", QStringLiteral("صادرات")},
                {"due_date", MyDate::dateAddDay(today, 20)}},
               true);
    const qint64 bank =
        DB::insert(QStringLiteral("fund_acc"),
                   {{"type", 2}, {"name", QStringLiteral("بانک ملت")}, {"account_number", "1029384756"}}, true);
    // Nothing is paid in to this account, so the withdrawal alone takes it to -400000, which makes
    // it the overdrawn one.
    DB::insert(QStringLiteral("withdrawal"), {{"fund_acc_id", bank}, {"price", "400000.0"}}, true);
    FundAcc::update(bank);
    DB::insert(QStringLiteral("buy_sell"), {{"buyer_id", maryam}, {"seller_id", qint64(-1)}, {"amount", "450000"}},
               true);
    // Comes after the payments, cheques and sale that name these two people, so that they are
    // already in the database.
    Person::update(ali);
    Person::update(maryam);
    const qint64 apple = DB::insert(Product::TABLE,
                                    {{Product::NAME, QStringLiteral("سیب")},
                                     {Product::SELL_PRICE, QStringLiteral("1500")},
                                     {Product::UNIT, QStringLiteral("کیلو")},
                                     {Product::MIN_INVENTORY, QStringLiteral("10")}},
                                    true);
    const qint64 pomegranate = DB::insert(Product::TABLE,
                                          {{Product::NAME, QStringLiteral("انار")},
                                           {Product::SELL_PRICE, QStringLiteral("98000")},
                                           {Product::UNIT, QStringLiteral("کارتن")},
                                           {Product::MIN_INVENTORY, QStringLiteral("5")}},
                                          true);
    // Below their minimum stock, and a batch of apples past its expiry date, for the alerts.
    DB::insert(QStringLiteral("in_out"),
               {{"product_id", apple},
                {"store_id", qint64(1)},
                {"input", 3.0},
                {"price", 1200.0},
                {"expiry_date", QStringLiteral("1405/09/20")},
                {"date_time", QStringLiteral("1405/09/01 - 09:00:00")}},
               true);
    // Apples have 3 in stock against a minimum of 10; pomegranates have no stock row at all, so 0
    // against 5. The apple batch expired on 1405/09/20, five days before the fixed clock.
    Inventory::updateNormalProduct(apple);
    Inventory::updateNormalProduct(pomegranate);
    const qint64 install = DB::insert(QStringLiteral("service"),
                                      {{"name", QStringLiteral("نصب و راه‌اندازی")},
                                       {"unit", QStringLiteral("ساعت")},
                                       {"price", "350000.0"},
                                       {"fix_price", "200000.0"},
                                       {"tax", "10.0"}},
                                      true);
    DB::insert(QStringLiteral("service"),
               {{"name", QStringLiteral("حمل بار")}, {"unit", QStringLiteral("سرویس")}, {"price", "120000.0"}}, true);
    DB::insert(QStringLiteral("in_out"),
               {{"service_id", install},
                {"output", 2.0},
                {"price", 350000.0},
                {"date_time", QStringLiteral("1405/09/20 - 10:00:00")},
                {"info", QStringLiteral("نصب کولر")}},
               true);
    DB::insert(QStringLiteral("invoice_cost"),
               {{"name", QStringLiteral("هزینه ارسال")}, {"unit", QStringLiteral("بسته")}, {"price", "45000.0"}}, true);
    DB::insert(QStringLiteral("invoice_cost"), {{"name", QStringLiteral("بسته‌بندی")}, {"price", "15000.0"}},
               true);
    // An advanced product with one variant in the colour attribute.
    const qint64 blouse = DB::insert(Product::TABLE,
                                     {{Product::NAME, QStringLiteral("بلوز")},
                                      {Product::IS_ADVANCED_PRODUCT, "1"},
                                      {Product::VARIABLES, "#1"},
                                      {Product::UNIT, QStringLiteral("دست")}},
                                     true);
    const qint64 blueBlouse = DB::insert(QStringLiteral("sku"),
                                         {{"product_id", blouse},
                                          {"name", QStringLiteral("بلوز آبی")},
                                          {"attributes", "[{\"a\":1,\"b\":14}]"},
                                          {"sell_price", "250000"},
                                          {"online_off", "10"}},
                                         true);
    Inventory::updateAdvancedProduct(blouse);
    // The content is a run of table name, id and '#'. With ids 1 and 2 for the products and 1 for
    // the variant it reads "product1#product2#sku1#".
    DB::insert(QStringLiteral("catalog"),
               {{"title", QStringLiteral("کاتالوگ میوه و پوشاک")},
                {"is_online", 1},
                {"price_id", "1"},
                {"content", QStringLiteral("product%1#product%2#sku%3#").arg(apple).arg(pomegranate).arg(blueBlouse)}},
               true);
    DB::insert(QStringLiteral("catalog"), {{"title", QStringLiteral("کاتالوگ خالی")}}, true);
    // Two orders: one taken here, one from the server with the buyer's mobile and address.
    ListStruct apples;
    apples.product_id = apple;
    apples.count = 3;
    ListStruct blue;
    blue.product_id = blouse;
    // A variant's line carries both ids, its product's and its own; the apple line above leaves
    // sku_id at its default.
    blue.sku_id = blueBlouse;
    blue.count = 2;
    DB::insert(QStringLiteral("orderr"),
               {{"title", QStringLiteral("سفارش فروشگاه")},
                {"person_id", QString::number(ali)},
                {"content", ListStruct::encode(QList<ListStruct>{apples})},
                {"date_time", QStringLiteral("1405/09/20 - 09:30:00")}},
               true);
    DB::insert(QStringLiteral("orderr"),
               {{"title", QStringLiteral("سفارش آنلاین مریم")},
                {"person_id", QString::number(maryam)},
                {"mobile", QStringLiteral("09121234567")},
                {"address", QStringLiteral("تهران، خیابان آزادی، پلاک ۱۲")},
                {"note", QStringLiteral("تحویل عصر")},
                {"info", QStringLiteral("بسته‌بندی هدیه")},
                {"content", ListStruct::encode(QList<ListStruct>{apples, blue})},
                {"date_time", QStringLiteral("1405/09/21 - 18:10:00")}},
               true);
    // A deleted record, for the restore button of the information block.
    const qint64 pear = DB::insert(Product::TABLE, {{Product::NAME, QStringLiteral("گلابی")}}, true);
    DB::softDelete(Product::TABLE, {{Product::ID, pear}}, true);
}

} // namespace

// The order of the steps matters: clocks, database, fixture, window, screens, and the sync stages
// before the window is shown.
GalleryHost::GalleryHost()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::registerBundled();
    // One fixed moment for the dates the screens show and the times rows are stamped with (the
    // default rows of the schema too), so the fixture's dates keep their ages ("دیروز" for
    // 1405/09/24) whenever the gallery runs.
    m_account = std::make_unique<TestAccount>(QStringLiteral("gallery"), TestAccount::Create::Nothing);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0)); // 1405/09/25 12:00
    // Both clocks take the same moment: this one is for dates in the program's calendar, the next
    // for row times in milliseconds. Set apart, new rows would look older or newer than today.
    MyDate::setClock([now] { return now; });
    DB::setClock([ms = now.toMSecsSinceEpoch()] { return ms; });
    // Has to run after both clocks are set, and before the fixture, which needs the tables and
    // default rows it makes.
    DBHelper::createFoldersAndDB();
    fillFixture();
    // The splash would start the start-up sequence; the gallery opens its screens itself.
    Splash::setStartRoutine([](Splash &) {});
    m_window = std::make_unique<MainWindow>();
    AppScreens::install(m_window.get());
    // Repeated after install(), so that the empty routine is the one in force whatever was set in
    // between.
    Splash::setStartRoutine([](Splash &) {});
    // The gallery has no account server: its runs send and receive nothing (a failed first
    // synchronisation would cover the screens with its dialog).
    Sync::setSendStage([](auto, auto done) { done(Sync::StageResult::done()); });
    // Each stage reports done at once without touching the data, so a synchronisation started by a
    // screen ends straight away and leaves the fixture as it was.
    Sync::setReceiveStage([](auto, auto done) { done(Sync::StageResult::done()); });
    m_window->show();
    // Only a warning, because grab() renders the widgets themselves and does not read the screen.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the gallery window was not shown");
    clear();
}

GalleryHost::~GalleryHost()
{
    // Screens and window go before the account, so a widget that still reads the database while
    // closing finds it open. The settle(0) between them carries out the deletions that were put
    // off.
    clear();
    m_window.reset();
    settle(0);
    m_account.reset();
    MyDate::setClock({});
}

void GalleryHost::setTheme(int themeId)
{
    // Set before the event goes out, so a listener that reads the global sees the new theme. Id 0
    // is the light theme; every other id is announced as not light.
    G::selected_theme_id = themeId;
    AppEvents::sendIsLightTheme(themeId == 0);
    settle(0);
}

void GalleryHost::setSize(const QSize &size)
{
    m_window->resize(size);
    settle(0);
}

// Takes away the layers over the window first, then the pages, and leaves a blank page as the
// common start for every entry.
void GalleryHost::clear()
{
    // A notice of the screen before is no part of the next one.
    if (QWidget *snack = Common::currentSnackBar()) {
        // Hidden at once, since the deletion waits until settle(0) at the end.
        snack->hide();
        snack->deleteLater();
    }
    MyBottomSheet::closeShown();
    // Goes on until no dialog is left, which also covers stacked dialogs and one that opens as
    // another closes.
    while (MyPopup::closeTopmost()) { }
    // The bulk grids' feature sheet is a layer of its own over the window.
    for (QWidget *sheet : m_window->findChildren<QWidget *>(QStringLiteral("keyValueSheet")))
        sheet->deleteLater();
    // The waiting layer is one shared object used again by later screens, so it is hidden and not
    // deleted.
    Waiting::_shared().hide();
    Common::replaceStack(blankPage());
    settle(0);
}

// Returns an empty string on success, or the message of a std::exception thrown while opening.
// Errors raised later, in events run by settle(), are not caught here. After a failure the
// half-opened screen stays until the next clear().
QString GalleryHost::show(const Gallery::Entry &entry)
{
    clear();
    try {
        entry.show();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // The first settle lets posted events run and animations begin, so that finishAnimations() can
    // find them; the second lays out what their ends have changed.
    settle();
    finishAnimations();
    settle();
    return {};
}

void GalleryHost::finishAnimations()
{
    // Pages fade and slide in; the pictures show them where they come to rest.
    for (int round = 0; round < 3; ++round) {
        // Guarded pointers, because ending one animation can run handlers that delete or stop
        // others in the list.
        QList<QPointer<QAbstractAnimation>> running;
        // A total duration of -1 means endless, as with a spinner, and has no end to jump to; such
        // animations are left running.
        for (QAbstractAnimation *a : m_window->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->totalDuration() > 0)
                running.append(a);
        // The window has no parent, so its tree is not under the application object and each is
        // searched on its own. An animation parented elsewhere is not found.
        for (QAbstractAnimation *a : qApp->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->totalDuration() > 0 && !running.contains(a))
                running.append(a);
        // Ending one animation may start the next, so the search is repeated, but at most three
        // times, which keeps a chain that restarts itself from looping for ever.
        if (running.isEmpty())
            return;
        // Jumping to the end, rather than stopping, applies the final values and lets the finished
        // handlers run. One of 250 ms looped twice has a total of 500, so it lands after its last
        // loop.
        for (const QPointer<QAbstractAnimation> &a : running)
            if (a && a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->totalDuration());
        settle(0);
    }
}

QWidget *GalleryHost::window() const { return m_window.get(); }

// A visible sheet comes before a dialog, and a dialog before the window. For a dialog it is the
// panel that is returned, not the whole layer. The pointer is good only until the next clear() or
// show().
QWidget *GalleryHost::front() const
{
    if (QWidget *sheet = MyBottomSheet::shown(); sheet && sheet->isVisible())
        return sheet;
    if (MyPopupDialog *d = MyPopup::topmost())
        return d->panel();
    return m_window.get();
}

// The image is in device pixels: at a scale of 2, an 800 by 600 window gives 1600 by 1200.
QImage GalleryHost::grab() const { return m_window->grab().toImage(); }

// Runs at least one pass, so settle(0) still handles what is already posted; a larger value keeps
// going until that many milliseconds have passed, for timers and animations.
void GalleryHost::settle(int ms)
{
    // Page changes and reveals animate for a moment; layouts settle after posted events.
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() can leave deleteLater() objects alive when control has not returned to
        // an event loop, so their deletions are sent explicitly. Otherwise closed screens would
        // linger and still be found by findChildren().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ms > 0)
            QTest::qWait(10);
    } while (t.elapsed() < ms);
    // A last pass for events posted by the deletions or handlers of the final round.
    QCoreApplication::processEvents();
}
