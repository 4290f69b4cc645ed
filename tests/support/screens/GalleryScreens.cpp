// The screens of the gallery that the screen registry does not open on its own: one line each.
// Pages go in with addPage; dialogs and sheets with add, opened over the page they belong to.
#include "Gallery.h"
#include "GridKitHost.h"
#include "LabelCanvasHost.h"
#include "LineItemsHost.h"
#include "BarcodePictures.h"
#include "ScriptedGeolocation.h"
#include "ScriptedPhoneBook.h"
#include "ScriptedVideoSource.h"
#include "core/platform/ImageFileVideoSource.h"
#include "tools/screens/BarcodeScaner.h"

#include "account/screens/ActivityAddOrEditAccount.h"
#include "bulk/screens/BAImportDialogs.h"
#include "bulk/screens/BAImportWizard.h"
#include "bulk/screens/BPImportUi.h"
#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/BENewSku.h"
#include "bulk/screens/BPSaveDialogs.h"
#include "core/grid/BPText.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityMustLogin.h"
#include "account/screens/ActivitySessions.h"
#include "account/screens/LoginByMobile.h"
#include "catalog/screens/ActivityViewCatalog.h"
#include "preinvoice/screens/ActivityPreInvoiceList.h"
#include "settings/screens/ActivityAPI.h"
#include "settings/screens/ActivityContactUs.h"
#include "settings/screens/ActivityFAQ.h"
#include "settings/screens/ActivityHelpVideo.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/ActivitySettingsState.h"
#include "settings/screens/RemovalCountdown.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/MyDate.h"
#include "person/Person.h"
#include "treasury/ChequeFilter.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "labels/LableThermalPrinter.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/ActivityLabelDesigner.h"
#include "labels/screens/ActivityLableSetting.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/LineQuickEdits.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/NarrowLineTable.h"
#include "lineitems/screens/WideLineTable.h"
#include "ui/MyEditText.h"
#include "records/Buy_Sell.h"
#include "records/Inventory.h"
#include "records/Pay_Recive.h"
#include "treasury/CostEditing.h"
#include "treasury/HolderEditing.h"
#include "treasury/MovementEditing.h"
#include "shell/screens/ActivityCounter.h"
#include "lists/screens/ActivityLists.h"
#include "schema/screens/ActivityErrorHandelling.h"
#include "db/LOAD_DB.h"
#include "lists/screens/ActivitySelect.h"
#include "product/SKU.h"
#include "orders/screens/ActivityCatalogProductsList.h"
#include "product/screens/ActivityAddOrEditProduct_advanced.h"
#include "product/screens/ActivityChangeProductPrice.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySelectAttributes.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/share/screens/ProductShare.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "printing/screens/ActivityInvoiceSettings.h"
#include "printing/screens/ActivityInvoiceSignature.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/ActivityThreeSaleSessions.h"
#include "reports/screens/ActivityReport.h"
#include "reports/screens/ReportCentre.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "treasury/screens/ActivityFinancial.h"
#include "reports/screens/ReportsScreens.h"
#include "returns/ReturnSave.h"
#include "settings/screens/ActivitySettings.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/ActivityPassword.h"
#include "shell/screens/Splash.h"
#include "shell/screens/VersionChangesPage.h"
#include "sync/Sync.h"
#include "sync/screens/ActivitySync.h"
#include "settings/screens/ExportFlow.h"
#include "shop/screens/ActivityOnlineComments.h"
#include "shop/screens/ActivityOnlineOffCodes.h"
#include "shop/screens/ActivityOnlineSellList.h"
#include "shop/screens/ActivityOnlineShop.h"
#include "shop/screens/ActivityOnlineSliders.h"
#include "shop/screens/ActivitySmsList.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "shop/screens/SmsPanel.h"
#include "shop/screens/SendTextPopup.h"
#include "tools/screens/ActivityDigitToWord.h"
#include "tools/screens/ActivitySumCalculator.h"
#include "tools/screens/SumCalculatorHelpPage.h"
#include "tools/screens/SumTextField.h"
#include "core/TextController.h"
#include "tools/screens/Calculator.h"
#include "ui/CommonUi.h"
#include "core/Common.h"
#include "core/Test.h"
#include "core/Formater.h"
#include "ui/Waiting.h"
#include "ui/PageNavigator.h"
#include "ui/DocInformation.h"
#include "ui/KitDemoPage.h"
#include "core/grid/GridModel.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BEImage.h"
#include "bulk/screens/BASaveFlow.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BulkNumPad.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridColumnChooser.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/BPDraft.h"
#include "bulk/BPContacts.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BulkPersonColumnSelector.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkPersonGroupChooser.h"
#include "person/PersonGroup.h"
#include "bulk/screens/BulkAddColumnSelector.h"
#include "bulk/screens/BASkuDialogs.h"
#include "bulk/screens/BulkAddDefaults.h"
#include "bulk/screens/BulkAddUnits.h"
#include "ui/grid/GridPage.h"
#include "ui/ColorPickerDialog.h"
#include "ui/MyDateView.h"
#include "ui/SaveDialog.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCrop.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyTagSelector.h"
#include "ui/TablesUi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QBuffer>
#include <QPointer>
#include <QDragEnterEvent>
#include <QUrl>
#include <QMimeData>
#include <QImage>
#include <QTableView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <QTabWidget>
#include <tuple>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <cmath>

#include <memory>
#include <tuple>

namespace Gallery {

namespace {

// A menu is a window of its own, which the page's picture leaves out: its picture is laid over
// the page where it opened.
void galleryLayMenu(QWidget *page, QMenu *menu)
{
    // Delivers the menu's pending show, layout and move events before it is measured, so that the
    // picture and menu->pos() below belong to the opened menu and not to one still being placed.
    // Both pointers must be live: page becomes the parent of the picture and menu is read twice.
    QApplication::processEvents();
    // The label is a child of the page, so the page frees it along with its other widgets. It
    // holds a still picture: what the menu does afterwards, closing included, does not change it.
    auto *shot = new QLabel(page);
    shot->setPixmap(menu->grab());
    shot->adjustSize();
    // A menu's pos() is in screen coordinates because it is a top-level window, while the label
    // needs coordinates inside the page. With the page's corner at (100, 50) on the screen and the
    // menu at (400, 250), the label goes to (300, 200).
    shot->move(page->mapFromGlobal(menu->pos()));
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly. The raise() after it keeps the picture above siblings that were made later or
    // raised before it.
    shot->show();
    shot->raise();
}

// A photograph-like picture for the image editor.
QByteArray editorPicture()
{
    // A QImage made from a size starts with undefined pixels. The gradient fill covers the whole
    // rectangle, corner to corner, which is what makes every pixel defined; a smaller fill would
    // leave noise in the picture.
    QImage img(1200, 800, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1200, 800);
    g.setColorAt(0, QColor(0x3a, 0x5f, 0xb0));
    g.setColorAt(1, QColor(0xe0, 0xa0, 0x40));
    p.fillRect(img.rect(), g);
    // Ends painting before the image is read for saving, so the painter holds nothing of the image
    // any more when the PNG encoder goes over it.
    p.end();
    QByteArray bytes;
    // The buffer writes into the byte array it is given, so bytes has to be declared first and
    // outlive it. Opening for writing is required before save(), which otherwise has no device to
    // write to.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Pushes the program's main page on the given tab and hands the page back, so that an entry can
// look up a widget of that tab with findChild and go on from there. The pointer belongs to the
// window's pages; callers use it at once and do not keep it.
ActivityMain *openMain(int tab)
{
    // The tab is chosen in the constructor, before the page is pushed, so the first picture
    // already shows that tab instead of a switch from another one.
    auto *main = new ActivityMain(tab);
    Common::openActivity(main);
    return main;
}

// Fixed rows for the dialog of active sessions, which here gets its list directly. The records are
// filled by position, so a field put in the middle of SessionRecord would move the later values by
// one.
QList<SessionRecord> sampleSessions()
{
    return {{QStringLiteral("t1"), QStringLiteral("windows"), QStringLiteral("DESKTOP-7K2Q"),
             QStringLiteral("5.160.12.4"), QStringLiteral("2026-12-11 10:12:00")},
            {QStringLiteral("t2"), QStringLiteral("android"), QStringLiteral("Galaxy A52"),
             QStringLiteral("5.160.12.9"), QStringLiteral("2026-12-14 18:40:00")}};
}

// The business id of the first row of the fixture's table (that matches `where`).
qint64 firstId(const QString &table, const QString &where = QStringLiteral("1"))
{
    // The id column is derived from the table's name: "person" gives SELECT person_id FROM person
    // WHERE 1 ORDER BY id LIMIT 1. A table that does not follow this naming cannot be used. The
    // condition is pasted in as SQL text, so callers pass ready conditions with numbers already in
    // them. Order is by the row column id, not by the business id that is returned.
    SqlStatement st =
        DB::db().prepareOnce(QStringLiteral("SELECT ") + table + QStringLiteral("_id FROM ") + table
                             + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY id LIMIT 1"));
    // With no matching row the answer is 0, not an error. Several entries below pass 0 on purpose
    // to get the form of a new record, so an entry that meant to open a stored record gives no
    // warning here when its condition matches nothing.
    return st.step() ? st.int64(0) : 0;
}

// A record's information block on a page of its own, as the foot of its view shows it.
QWidget *docInformationPage(const QString &table, qint64 id)
{
    auto *scroll = new QScrollArea;
    // Lets the scroll area stretch the page to its viewport. Otherwise the page would keep its own
    // size and the coloured background would end where the block ends.
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    page->setPalette(pal);
    // A plain QWidget does not paint its palette's window colour on its own. This switch is what
    // makes the colour set just above visible.
    page->setAutoFillBackground(true);
    auto *col = new QVBoxLayout(page);
    // The alignment keeps the block at its own preferred width, centred at the top, instead of
    // letting the layout stretch it over the page. The stretch added next takes up the height left
    // below it.
    col->addWidget(new DocInformation(table, id), 0, Qt::AlignHCenter | Qt::AlignTop);
    col->addStretch(1);
    // The scroll area takes ownership of the page here. It is done after the layout has been set,
    // which QScrollArea requires: a layout added later would leave the widget invisible.
    scroll->setWidget(page);
    return scroll;
}

// A sale with lines of its own, made once.
qint64 saleWithLines()
{
    // The function-local static runs the inserts on the first call and returns the same id after
    // that, so the print entries, the text-message popup and the edited return all work on one
    // sale. The id is remembered for the whole process, so it counts on the same database staying
    // open.
    static const qint64 sale = [] {
        const qint64 customer = firstId(QStringLiteral("person"));
        // The stored total agrees with the two lines below: 12 × 4,000 is 48,000, plus 1 ×
        // 1,500,000 is 1,548,000. Of that 1,000,000 is paid, which leaves 548,000 open. A change
        // to a line needs the same change here, because the amount is written by hand.
        const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                     {{"buyer_id", customer},
                                      {"seller_id", qint64(-1)},
                                      {"amount", "1548000"},
                                      {"pay", "1000000"},
                                      {"date_time", QStringLiteral("1405/09/24 10:30")}},
                                     true);
        // A line sold by the shop puts its quantity in "output"; bought or returned goods use
        // "input" elsewhere in this code. This line is tied to a product, and the return entry
        // later finds it by product_id > 0.
        DB::insert(QStringLiteral("in_out"),
                   {{"buy_sell_id", id},
                    {"product_id", firstId(QStringLiteral("product"))},
                    {"output", "12"},
                    {"price", "4000"},
                    {"invoice_row_id", 1}},
                   true);
        // A free row: it has a name and a unit of its own and no product_id. That difference lets
        // a query on product_id > 0 pick the goods line and pass over this one.
        DB::insert(QStringLiteral("in_out"),
                   {{"buy_sell_id", id},
                    {"name", QStringLiteral("هزینه ارسال")},
                    {"unit", QStringLiteral("سرویس")},
                    {"output", "1"},
                    {"price", "1500000"},
                    {"invoice_row_id", 2}},
                   true);
        return id;
    }();
    return sale;
}

// The print screen of that sale on a paper and template of the user's stored choice.
void openInvoicePrint(const QString &paper, int theme)
{
    // The choice is written before the screen is opened, under keys that begin with the login
    // name. Both keys are set on each call, so one print entry does not inherit paper or template
    // from another. The values stay stored afterwards, and an entry that opens the print screen
    // directly gets whatever was written last.
    PrefStore &prefs = MyPreferences::getPrefrences();
    prefs.setString(Login::getLoginUserName() + QStringLiteral("__selectedPaperSize"), paper);
    prefs.setInt(Login::getLoginUserName() + QStringLiteral("__selectedTheme"), theme);
    // Of the three document ids the sale's alone is set; the other two are 0, which marks this as
    // the print of a sale and not of a return or a pre-invoice.
    ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{QStringLiteral("buy_sell_id"), saleWithLines()},
                                                            {QStringLiteral("back_buy_sell_id"), qint64(0)},
                                                            {QStringLiteral("pre_invoice_id"), qint64(0)},
                                                            {QStringLiteral("print_at_once"), false},
                                                            {QStringLiteral("delivery_note"), false}});
}

// A transfer of the fixture's first product from the default store to a second one, made once.
qint64 sampleTransfer()
{
    // Run once per process, so the list, view, edit and product entries that call it share a
    // single transfer. A second run would add another store of the same name and move three more
    // pieces.
    static const qint64 id = [] {
        const qint64 product = firstId(QStringLiteral("product"));
        const qint64 branch = DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, true);
        // A transfer is one row of in_out and not a pair: store_id is the store that receives,
        // from_store_id the one that gives, and "input" the quantity moved. Store 1 is the default
        // store, so 3 pieces go from it to the new branch.
        const qint64 transfer = DB::insert(QStringLiteral("in_out"),
                                           {{"product_id", product},
                                            {"store_id", branch},
                                            {"from_store_id", qint64(1)},
                                            {"input", "3"},
                                            {"date_time", QStringLiteral("1405/09/24 - 10:30:00")},
                                            {"info", QStringLiteral("برای فروش شعبه")}},
                                           true);
        // The row above was written straight into the table, so the product's stock is worked out
        // again after it. Done before the insert, it would not count the transfer.
        Inventory::updateNormalProduct(product);
        return transfer;
    }();
    return id;
}

// An advanced product with two variants, one of them with stock in two stores, made once.
// The product, then the variant.
QPair<qint64, qint64> sampleVariant()
{
    // Made on the first call and remembered as a pair: first is the product, second the variant
    // with stock. Entries that need a product id take first, those that need a variant take
    // second; both are qint64, so the compiler does not notice a swap.
    static const QPair<qint64, qint64> ids = [] {
        const qint64 shirt = DB::insert(
            QStringLiteral("product"),
            {{"name", QStringLiteral("پیراهن")}, {"unit", QStringLiteral("دست")}, {"is_advanced_product", qint64(1)}},
            true);
        // This variant carries prices, a code, the online flag and a feature list, so its view has
        // something in those places. The variant after it gets a name alone, which puts a nearly
        // empty row beside the full one in the list.
        const qint64 red = DB::insert(QStringLiteral("sku"),
                                      {{"product_id", shirt},
                                       {"name", QStringLiteral("قرمز سایز L")},
                                       {"sku_code", "SH-1"},
                                       {"buy_price", "120000"},
                                       {"sell_price", "185000"},
                                       {"is_online", qint64(1)},
                                       {"online_key_value", QStringLiteral("[{\"جنس\":\"نخ\"}]")}},
                                      true);
        DB::insert(QStringLiteral("sku"), {{"product_id", shirt}, {"name", QStringLiteral("آبی سایز M")}}, true);
        const qint64 branch = DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار فروشگاه")}}, true);
        // Three movements give the variant its stock: 12 in and 3 out at store 1, and 4 in at the
        // new store. That leaves 9 and 4, so 13 in all, spread over two stores.
        DB::insert(QStringLiteral("in_out"),
                   {{"product_id", shirt},
                    {"sku_id", red},
                    {"store_id", qint64(1)},
                    {"input", "12"},
                    {"price", "120000"},
                    {"date_time", QStringLiteral("1405/09/20 - 10:00:00")}},
                   true);
        DB::insert(QStringLiteral("in_out"),
                   {{"product_id", shirt},
                    {"sku_id", red},
                    {"store_id", branch},
                    {"input", "4"},
                    {"price", "120000"},
                    {"date_time", QStringLiteral("1405/09/21 - 10:00:00")}},
                   true);
        // A sale from store 1 at the selling price, without a buy_sell_id, so it counts as a
        // movement of stock but belongs to no invoice.
        DB::insert(QStringLiteral("in_out"),
                   {{"product_id", shirt},
                    {"sku_id", red},
                    {"store_id", qint64(1)},
                    {"output", "3"},
                    {"price", "185000"},
                    {"date_time", QStringLiteral("1405/09/22 - 10:00:00")}},
                   true);
        // Works out the variant's stock after all three movements have been written. It needs both
        // ids: the product and the variant.
        Inventory::updateSKUInventory(shirt, red);
        return QPair<qint64, qint64>{shirt, red};
    }();
    return ids;
}

// An advanced product of colours, made once: a white variant and a black one, each with its
// colour chip (white is the colour of the card the chip sits on).
qint64 colourVariants()
{
    // The product comes into being on the first call, not when the entries are registered. It
    // stays off the other screens because its one caller is an entry added with addLast; a call
    // from an earlier entry would put the product in every product list shown after it.
    static const qint64 id = [] {
        // "variables" names the attribute the product varies by, here attribute 1, and each
        // variant's "attributes" picks a value of it: "a" is the attribute's id and "b" the
        // value's id.
        const qint64 shirt = DB::insert(QStringLiteral("product"),
                                        {{"name", QStringLiteral("تی\u200cشرت")},
                                         {"unit", QStringLiteral("عدد")},
                                         {"is_advanced_product", qint64(1)},
                                         {"variables", QStringLiteral("1")}},
                                        true);
        // The colour values the program adds: 11 is «سفید», 12 «مشکی».
        DB::insert(QStringLiteral("sku"),
                   {{"product_id", shirt},
                    {"name", QStringLiteral("سفید")},
                    {"sku_code", "TS-W"},
                    {"attributes", QStringLiteral("[{\"a\":1,\"b\":11}]")}},
                   true);
        DB::insert(QStringLiteral("sku"),
                   {{"product_id", shirt},
                    {"name", QStringLiteral("مشکی")},
                    {"sku_code", "TS-B"},
                    {"attributes", QStringLiteral("[{\"a\":1,\"b\":12}]")}},
                   true);
        return shirt;
    }();
    return id;
}

// The line editor of a document in a mode, with two products, a variant and a free row, its
// parties the fixture's first person and the shop; wide or narrow whatever the window size.
LineItemsHost *lineItemsPage(int mode, bool wide)
{
    const qint64 person = firstId(QStringLiteral("person"));
    // The shop is party -1. In modes 1 and 4 it is the buyer and the person the seller; in the
    // other modes the parties are the other way round. So mode 2 gives buyer = person and seller =
    // -1.
    const bool shopBuys = mode == 1 || mode == 4;
    // forceWide decides the layout from the argument, so the same page can be pictured wide in a
    // small window and narrow in a large one. Tax is on in modes 1 and 2 alone.
    auto *host = new LineItemsHost({.mode = mode,
                                    .buyer_id = shopBuys ? -1 : person,
                                    .seller_id = shopBuys ? person : -1,
                                    .haveTax = mode == 1 || mode == 2,
                                    .forceWide = wide});
    ListMakerState &state = host->maker().state();
    // Advanced products are left out, as their variants are sold rather than the product itself.
    // The filter also keeps out the product that sampleVariant() may add further down, so the two
    // plain lines do not depend on whether that has run.
    SqlStatement st = DB::db().prepareOnce(QStringLiteral(
        "SELECT product_id FROM product WHERE remove = 0 AND is_advanced_product = 0 ORDER BY id LIMIT 2"));
    // The quantity goes up after each use, so the first product gets 2 and the second 3. Different
    // quantities make it visible in a picture if two lines were mixed up.
    double count = 2;
    while (st.step())
        state.loadProductToListFast(QStringLiteral("product") + QString::number(st.int64(0)), 0, count++);
    // The order of the lines is relied on by the popup entries: 0 and 1 are plain products, 2 is
    // this variant and 3 the free row added below. A line put in between would make those entries
    // open the wrong popup or read the wrong id.
    state.loadProductToListFast(QStringLiteral("sku") + QString::number(sampleVariant().second));
    // The free row has neither a product nor a variant id; its name, unit and price are its whole
    // content. One package at 25,000 with 10 percent off comes to 22,500.
    auto free = std::make_shared<ListStruct>();
    free->name = QStringLiteral("بسته‌بندی هدیه");
    free->unit = QStringLiteral("بسته");
    free->fee = 25000;
    free->count = 1;
    free->off_percent = 10;
    // This line is appended to the list directly and not through the state's load functions, so
    // changed() has to follow to tell the editor that its lines are different.
    host->maker().lines.append(free);
    host->maker().changed();
    return host;
}

// The scanner over the picture source: a folder with one picture of the blue blouse's code,
// held in the scan window as a camera would see it, or beside it (single mode would close at
// the first read, and an empty list would fill).
BarcodeScaner *openScanner(bool multi, bool codeInWindow = true)
{
    // Static, so the folders last until the process ends: the picture is drawn once for each of
    // the two variants, and a source that still reads from the folder does not lose it when this
    // function returns.
    static QTemporaryDir folders;
    const QString folder = folders.filePath(codeInWindow ? QStringLiteral("in") : QStringLiteral("beside"));
    const QString picture = folder + QStringLiteral("/blouse.png");
    // The picture serves as its own marker. On later calls the file exists and the drawing is
    // skipped, so opening the scanner again costs no more than opening the page.
    if (!QFile::exists(picture)) {
        QDir().mkpath(folder);
        // The two variants differ in the shift of the code alone: none for the scan window, (430,
        // 230) to put it beside the window in a frame of 1280 × 720. Each has a folder of its own,
        // so that a source never alternates between a readable and an unreadable frame.
        QImage frame = BarcodePictures::frame(BarcodePictures::Kind::Code128, QStringLiteral("BLZ-BLUE-M"), {1280, 720},
                                              240, codeInWindow ? QPoint() : QPoint(430, 230));
        QPainter p(&frame);
        QLinearGradient g(0, 0, 1280, 720);
        g.setColorAt(0, QColor(0x4a, 0x55, 0x68));
        g.setColorAt(1, QColor(0x9a, 0x7b, 0x5a));
        // Multiplying leaves black black and turns white into the gradient's colour. The bars
        // therefore stay dark while the paper white background takes on a camera-like tint, and
        // the code remains readable. Painting the gradient normally would cover the code.
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(frame.rect(), g);
        p.end();
        frame.save(picture);
    }
    // The source is installed before the page is opened and taken away right after, so that the
    // page starts with the picture folder while the screens shown later do not.
    VideoSource::setService(std::make_shared<ImageFileVideoSource>(folder));
    auto *page = new BarcodeScaner({}, multi, false);
    Common::openActivity(page);
    VideoSource::setService(nullptr);
    return page;
}

// The list with three reads: two items, the first read twice (its highlight), then a long
// pause so that the picture's own reads do not change the rows while they are shown. The
// fixture's items carry no barcodes (other screens would show them): the apple and the blue
// blouse get theirs only while they are read, inside a savepoint that is rolled back.
BarcodeScaner *openScannerList()
{
    // The page is opened in list mode with the code in its window, so the picture source may
    // deliver reads of its own as soon as events run. The calls below follow without handing
    // control back to the event loop.
    BarcodeScaner *page = openScanner(true);
    // A savepoint can be undone by itself, even inside a larger transaction, so the two bar codes
    // disappear again without touching rows that other entries have written.
    DB::db().exec(QStringLiteral("SAVEPOINT gallery_scanner"));
    // The rows are found by name, so these names have to match the fixture's. If one did not, the
    // update would change nothing and the read of that code below would find no item.
    DB::db().exec(QStringLiteral("UPDATE product SET bar_code = '6260000000017' WHERE name = 'سیب'"));
    DB::db().exec(QStringLiteral("UPDATE sku SET bar_code = 'BLZ-BLUE-M' WHERE name = 'بلوز آبی'"));
    // With no pause between reads, the first two reads are taken directly one after the other.
    // With a pause in force the second could fall into the waiting time of the first.
    page->onDelaySaved(0);
    page->_onDetect({QStringLiteral("6260000000017")});
    page->_onDetect({QStringLiteral("BLZ-BLUE-M")});
    // The pause is raised before the third read, so that this read is the one the long wait
    // follows. That order gives the repeated first item its highlight and then keeps the rows
    // still.
    page->onDelaySaved(60);
    page->_onDetect({QStringLiteral("6260000000017")});
    // ROLLBACK TO undoes the changes but leaves the savepoint itself open; RELEASE then closes it.
    // Without the second statement the transaction begun by the savepoint would go on, and later
    // writes would be part of it.
    DB::db().exec(QStringLiteral("ROLLBACK TO gallery_scanner"));
    DB::db().exec(QStringLiteral("RELEASE gallery_scanner"));
    return page;
}

} // namespace

// The bulk grids' pickers' catalogue, made once: two main groups (one with sub-groups with
// emoji, one without), tags, and a product of colour and size. Its current group and tags, and
// its variant's attributes (white, large).
struct GalleryPickerProduct
{
    // The ids of the made rows: the product, its main group and sub-group, and the size attribute.
    // They start at 0 and are filled in one by one while galleryPickerProduct() builds the
    // records.
    qint64 product = 0, main = 0, sub = 0, size = 0;
    // Tag ids as the product row stores them, with a # before, between and after them, for example
    // "#13#11#".
    QString tags;
    // The chosen values of one variant as a JSON list with one object per attribute, "a" being the
    // attribute and "b" its value. It is text for a picker to start from; no variant row is stored
    // with it.
    QString attributes;
};

// Returns a reference to a record built on the first call, so it stays valid for the rest of the
// process. Its callers are entries added with addLast: the groups, tags and product it inserts
// would otherwise turn up in the lists and choosers of the ordinary entries.
const GalleryPickerProduct &galleryPickerProduct()
{
    static const GalleryPickerProduct made = [] {
        GalleryPickerProduct g;
        // One table holds three kinds of row, told apart by type: 1 is a main group, 2 a sub-group
        // whose parent is a main group's id, and 3 a tag. Main groups and tags have parent 0. The
        // new row's id is returned, so a main group must be made before its sub-groups.
        const auto category = [](const QString &name, const QString &emoji, qint64 type, qint64 parent) {
            return DB::insert(QStringLiteral("product_category"),
                              {{"name", name}, {"emoji", emoji}, {"type", type}, {"parent", parent}}, true);
        };
        g.main = category(QStringLiteral("پوشاک"), QStringLiteral("👕"), 1, 0);
        g.sub = category(QStringLiteral("پیراهن"), QStringLiteral("👔"), 2, g.main);
        category(QStringLiteral("شلوار"), QStringLiteral("👖"), 2, g.main);
        category(QStringLiteral("کفش"), QStringLiteral("👟"), 2, g.main);
        // Left without an emoji on purpose, as is one of the tags below, so that the pickers show
        // an entry with a picture and one without side by side.
        category(QStringLiteral("کلاه و شال‌گردن"), QString(), 2, g.main);
        const qint64 food = category(QStringLiteral("خوراکی"), QStringLiteral("🍎"), 1, 0);
        category(QStringLiteral("نوشیدنی"), QStringLiteral("🥤"), 2, food);
        category(QStringLiteral("لوازم تحریر"), QStringLiteral("✏️"), 1, 0);
        const qint64 sale = category(QStringLiteral("حراج"), QStringLiteral("🔥"), 3, 0);
        category(QStringLiteral("جدید"), QStringLiteral("✨"), 3, 0);
        const qint64 gift = category(QStringLiteral("مناسب هدیه"), QStringLiteral("🎁"), 3, 0);
        category(QStringLiteral("پرفروش"), QString(), 3, 0);
        // The ids go in with the gift tag first although it was inserted after the sale tag, so
        // the stored order differs from the order of creation. With sale 11 and gift 13 the text
        // is "#13#11#".
        g.tags = QStringLiteral("#%1#%2#").arg(gift).arg(sale);
        const qint64 size =
            DB::insert(QStringLiteral("sku_attribute"), {{"name", QStringLiteral("سایز")}, {"type", "0"}}, true);
        g.size = size;
        // Overwritten on each pass of the loop, so after it the variable holds the id of the last
        // name in the list, the large size. Reordering the names would change which size the
        // variant is given.
        qint64 large = 0;
        for (const QString &name : {QStringLiteral("کوچک"), QStringLiteral("متوسط"), QStringLiteral("بزرگ")}) {
            large = DB::insert(QStringLiteral("sku_value"), {{"sku_attribute_id", size}, {"name", name}}, true);
        }
        // The product varies by two attributes: 1, the colour that is already in the database, and
        // the size made above. With the size at id 9, "variables" becomes "#1#9#".
        g.product = DB::insert(QStringLiteral("product"),
                               {{"name", QStringLiteral("پیراهن مردانه")},
                                {"is_advanced_product", qint64(1)},
                                {"main_group", g.main},
                                {"sub_group", g.sub},
                                {"tags", g.tags},
                                {"variables", QStringLiteral("#1#%1#").arg(size)}},
                               true);
        // The colour values the program adds: 11 is «سفید».
        g.attributes = QStringLiteral("[{\"a\":1,\"b\":11},{\"a\":%1,\"b\":%2}]").arg(size).arg(large);
        return g;
    }();
    return made;
}

// Registers the entries; the code inside the lambdas runs when an entry is shown. Records are
// therefore created at the first showing that needs them, and the order of the entries decides
// what is in the database for each. Statements outside the lambdas, such as the longer auto-save
// interval of the sale editor, take effect during registration itself.
void addProgramScreens()
{
    // The barcode scanner: list mode with rows, single mode, its pause dialog, a code found
    // nowhere, a failed camera and a machine without one.
    add(QStringLiteral("BarcodeScaner"), [] { openScannerList(); });
    // Single mode with the code beside the scan window: a readable code would be taken at once and
    // close the page before its picture could be made.
    add(QStringLiteral("BarcodeScaner_single"), [] { openScanner(false, false); });
    add(QStringLiteral("BarcodeScaner_empty"), [] { openScanner(true, false); });
    // Opens the settings from the list with rows, so the dialog is seen over a filled list and not
    // over an empty one.
    add(QStringLiteral("BarcodeScaner_delaySettings"), [] { openScannerList()->_openScanDelaySettings(); });
    add(QStringLiteral("BarcodeScaner_notFound"), [] {
        BarcodeScaner *page = openScanner(true);
        // In this entry the code lies inside the scan window, so the camera picture could be read
        // while the popup is up. The long pause is set first to hold such reads back.
        page->onDelaySaved(60);
        page->_showBarcodeNotFoundPopup(QStringLiteral("4006381333931"));
    });
    add(QStringLiteral("BarcodeScaner_cameraError"), [] {
        // install() makes the scripted source the current one and returns it, so the script can be
        // written first and the page opened after. The failure text has to be in place before the
        // page starts its camera, because the first start is the one that is to fail.
        auto source = ScriptedVideoSource::install();
        source->failStarts = QStringLiteral("the camera was unplugged");
        Common::openActivity(new BarcodeScaner({}, true, false));
        VideoSource::setService(nullptr);
    });
    add(QStringLiteral("BarcodeScaner_noCamera"), [] {
        auto source = ScriptedVideoSource::install();
        // Set before the page is made, for the same reason as the scripted failure above: the page
        // has to find no camera from its very first question.
        source->noCamera = true;
        Common::openActivity(new BarcodeScaner({}, false, false));
        VideoSource::setService(nullptr);
    });
    // The map screens with a device position at hand: the picker moves there and shows its
    // circles under the marker.
    add(QStringLiteral("LocationPickerWidget"), [] {
        // The scripted position is put in place before the picker opens, because the picker moves
        // to the device's position on opening. Nothing in this entry takes it away again, so it is
        // still there for map screens shown later.
        ScriptedGeolocation::install();
        ScreenHooks::open(QStringLiteral("LocationPickerWidget"),
                          {{QStringLiteral("confirm_text"), QStringLiteral("تایید موقعیت")}});
    });
    add(QStringLiteral("LocationDisplay"), [] {
        ScreenHooks::open(QStringLiteral("LocationDisplay"), {{QStringLiteral("latitude"), 35.6892},
                                                              {QStringLiteral("longitude"), 51.389},
                                                              {QStringLiteral("label"), QStringLiteral("علی رضایی")},
                                                              {QStringLiteral("zoom"), 15}});
    });
    addPage(QStringLiteral("Splash"), [] { return new Splash; });
    // A first synchronisation's progress over the start-up, as the run shows it.
    add(QStringLiteral("SyncFirstProgress"), [] {
        // The start-up page is pushed first and also handed to the waiting box, so the progress
        // lies over it as it does in a first run.
        auto *splash = new Splash;
        Common::openActivity(splash);
        // Groups the digits, turns them into Persian ones and sets them in bold, so 1234 appears
        // as a grouped bold number in the sentence below.
        auto n = [](qint64 v) { return Test::bold(Common::enToFa(Formater::formater_int(v))); };
        // The two signs in the text are placeholders: % takes the rows sent, 1,234, and @ the
        // total, 56,789. They are replaced one after the other, so the first number's markup must
        // not contain an @, or the second replacement would hit it as well.
        Waiting::_shared().show(
            splash, false,
            QStringLiteral("درحال ارسال اطلاعات...\n(% از @)").replace(u'%', n(1234)).replace(u'@', n(56789)));
    });
    // The status screen after a failed run, with rows waiting and the next run 20 seconds away.
    add(QStringLiteral("ActivitySync"), [] {
        // The screen reads its state from the preferences, so the history of a failed run is
        // written there before it is opened: an earlier success, the time of the error and its
        // reason.
        PrefStore &prefs = MyPreferences::getPrefrences();
        prefs.setString(Sync::lastSyncKey(), QStringLiteral("2026/12/16 09:30:00"));
        // The error is dated 10 seconds back from now. That elapsed time is what leaves the next
        // run 20 seconds away; a fixed date would show a run long overdue.
        prefs.setDouble(Sync::_lastSendDataErrorKey(), double(MyDate::now().toSecsSinceEpoch() - 10));
        prefs.setString(Sync::_lastSendDataErrorReasonKey(), QStringLiteral("اتصال به اینترنت یافت نشد"));
        // Gives the screen a fixed count in place of counting the rows that wait in the fixture,
        // which would vary with the entries shown before. It must be set before the screen opens.
        ActivitySync::setWaitingRowsSource([] { return qint64(1234); });
        ScreenHooks::open(QStringLiteral("ActivitySync"));
    });
    addPage(QStringLiteral("ActivityMustLogin"), [] { return new ActivityMustLogin; });
    addPage(QStringLiteral("ActivityLogin"), [] { return new ActivityLogin; });
    // The help screens with what the information service would send (the gallery has no server).
    addPage(QStringLiteral("ActivityFAQ"), [] {
        // The page is built with false and then given its questions directly. The second question
        // has plain text, the first a line break and an address, so both forms of answer are
        // covered.
        auto *p = new ActivityFAQ(false);
        p->setQuestions(
            {{QStringLiteral("چطور از اطلاعاتم پشتیبان بگیرم؟"),
              QStringLiteral(
                  "از تنظیمات، بخش پشتیبان‌گیری.<br>راهنما: https://example.com/backup"),
              QStringLiteral("پشتیبان")},
             {QStringLiteral("چطور کالای جدید تعریف کنم؟"), QStringLiteral("در زبانه کالاها دکمه افزودن را بزنید."),
              QStringLiteral("کالا")}});
        // Opens the first tile so that an answer is visible; the other stays closed for
        // comparison. The tiles exist once setQuestions() has run, and first() needs a list that
        // is not empty, so the order matters.
        p->tiles().first()->toggle();
        return p;
    });
    addPage(QStringLiteral("ActivityHelpVideo"), [] {
        auto *p = new ActivityHelpVideo(false);
        // A video may have several addresses, joined by # in a single text. The first one here has
        // two and the second has one, so the list shows both cases.
        p->setVideos({{QStringLiteral("ثبت فاکتور فروش"), QStringLiteral("https://youtube.com/a#https://aparat.com/b")},
                      {QStringLiteral("تعریف کالا"), QStringLiteral("https://instagram.com/p")}});
        return p;
    });
    add(QStringLiteral("ActivityHelpVideo.openPopUp"), [] {
        auto *p = new ActivityHelpVideo(false);
        p->setVideos(
            {{QStringLiteral("ثبت فاکتور فروش"), QStringLiteral("https://youtube.com/a#https://aparat.com/b")}});
        // The page is opened before the popup, so the popup lies over it. openPopUp() is static
        // and knows nothing of the page, which is why title and addresses are passed to it a
        // second time.
        Common::openActivity(p);
        ActivityHelpVideo::openPopUp(QStringLiteral("ثبت فاکتور فروش"),
                                     QStringLiteral("https://youtube.com/a#https://aparat.com/b"));
    });
    addPage(QStringLiteral("ActivityAPI"), [] {
        auto *p = new ActivityAPI(false);
        // The values the server would answer with are handed straight to the page, so it shows its
        // filled state without a request.
        p->showInfo(QStringLiteral("k3f9-2c41-a8d0-77e2"), 12500, QStringLiteral("https://example.com/api"));
        return p;
    });
    add(QStringLiteral("ActivityContactUs.showChannels"), [] {
        auto *p = new ActivityContactUs;
        Common::openActivity(p);
        p->showChannels();
    });
    addPage(QStringLiteral("ActivitySettings"), [] { return new ActivitySettings; });
    // One entry for each section of the settings. The texts are plain UTF-8 literals in a tuple
    // and become QStrings inside the loop, since the titles are not ASCII.
    for (const auto &[name, section, title] :
         {std::tuple{"backup", ActivitySettingsState::Section::Backup, "فایل پشتیبان"},
          std::tuple{"security", ActivitySettingsState::Section::Security, "امنیت"},
          std::tuple{"sync", ActivitySettingsState::Section::Sync, "همگام‌سازی"},
          std::tuple{"view", ActivitySettingsState::Section::View, "نمایش"},
          std::tuple{"currency", ActivitySettingsState::Section::Currency, "واحد پول و تاریخ"},
          std::tuple{"alerts", ActivitySettingsState::Section::Alerts, "هشدارها"},
          std::tuple{"removal", ActivitySettingsState::Section::Removal, "حذف اطلاعات"}}) {
        // Copies the binding into a variable of its own for the lambda to capture: C++17 does not
        // allow a structured binding to be captured. The lambda runs long after the loop, so it
        // needs its own copy in any case.
        const ActivitySettingsState::Section shown = section;
        const QString shownTitle = QString::fromUtf8(title);
        addPage(QStringLiteral("ActivitySettings.") + QLatin1String(name), [shown, shownTitle] {
            auto *p = new ActivitySettings;
            p->state()->open(shown, shownTitle);
            return p;
        });
    }
    add(QStringLiteral("ActivitySettings._showAlertDaysPicker"), [] {
        auto *p = new ActivitySettings;
        Common::openActivity(p);
        // The section is opened before its picker, so the alert settings are what can be seen
        // behind the picker.
        p->state()->open(ActivitySettingsState::Section::Alerts, QStringLiteral("هشدارها"));
        p->state()->_showAlertDaysPicker(QStringLiteral("birthday_alert_days"), QStringLiteral("یادآوری تاریخ تولد"),
                                         MyIcons::Kind::Cake, 3);
    });
    add(QStringLiteral("ActivitySettings.removalCountdown"), [] {
        auto *p = new ActivitySettings;
        Common::openActivity(p);
        p->state()->open(ActivitySettingsState::Section::Removal, QStringLiteral("حذف اطلاعات"));
        // Held at 7 seconds for the picture.
        RemovalCountdown::setManualClock(true);
        // The sign in the middle of the text is where the remaining seconds are put in. The action
        // to run at the end is an empty function, so even a countdown that ran out would remove
        // nothing.
        auto *c = new RemovalCountdown(
            QStringLiteral("حذف اطلاعات سرور بعد از  ٪  ثانیه"), true, [] {}, p);
        c->start();
        // Three ticks from the start bring the display to 7, so the count begins at 10. Ticks
        // before start() would be of no use, since the countdown has not begun then.
        for (int i = 0; i < 3; ++i)
            c->tick();
    });
    add(QStringLiteral("TooManyDevices"), [] {
        // The dialog needs the login flow of a live login page, so the page is opened first and
        // its flow passed on together with the two sample sessions.
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        TooManyDevices::_showActiveSessionsDialog(login->flow(), sampleSessions());
    });
    addPage(QStringLiteral("ActivitySessions"), [] { return new ActivitySessions; });
    add(QStringLiteral("LoginByMobile"), [] {
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        LoginByMobile::start(login);
    });
    addPage(QStringLiteral("ActivityAddOrEditAccount_signup"), [] { return new ActivityAddOrEditAccount(false); });
    addPage(QStringLiteral("ActivityPassword"), [] { return new ActivityPassword([] {}, true); });
    add(QStringLiteral("ActivityMain"), [] { openMain(ActivityMain::Counter); });
    add(QStringLiteral("ActivityMain_persons"), [] { openMain(ActivityMain::Persons); });
    add(QStringLiteral("ActivityMain_products"), [] { openMain(ActivityMain::Products); });
    add(QStringLiteral("ActivityMain_products_selection"), [] {
        // When the tab is not found the entry still shows the plain products tab. value(0) gives 0
        // for an empty list, where an index would be out of range, so an account without products
        // does not stop the run.
        if (auto *tab = openMain(ActivityMain::Products)->findChild<ActivityListProduct *>())
            tab->toggleSelection(tab->data().shownIds().value(0));
    });
    // A dialog over a whole tab: its dim layer covers the bars, tiles and floating button.
    add(QStringLiteral("ActivityMain.dialog"), [] {
        openMain(ActivityMain::Counter);
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("اطلاعات با موفقیت ذخیره شد")});
    });
    // A notice shown while a dialog is open: part of the dialog's layer, above its dim layer.
    add(QStringLiteral("ActivityMain.dialog.notice"), [] {
        openMain(ActivityMain::Counter);
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("اطلاعات با موفقیت ذخیره شد")});
        // The notice comes after the dialog, as its place depends on what is open at that moment:
        // before the dialog it would belong to the page and lie under the dim layer.
        Common::showSnackBar(QStringLiteral("متن مورد نظر کپی شد."), MyIcons::Kind::Copy);
    });
    add(QStringLiteral("ActivityMain_products.newProduct"), [] {
        // Finds the button by its object name and presses it as a user would, so the entry shows
        // what the button really opens. Renaming the object would leave the plain tab in the
        // picture without any error.
        if (auto *button = openMain(ActivityMain::Products)->findChild<QAbstractButton *>(QStringLiteral("newProduct")))
            button->click();
    });
    add(QStringLiteral("ActivityListProduct.openAlertsDialog"), [] {
        // Works the alert lists out again before the tab is opened, so that the dialog counts
        // products added or changed by entries shown earlier.
        ProductAlertHooks::refreshForced();
        if (auto *tab = openMain(ActivityMain::Products)->findChild<ActivityListProduct *>())
            tab->openAlertsDialog();
    });
    add(QStringLiteral("ReportDetails_lowInventory"),
        [] { ReportsScreens::openAlertList(ProductAlertHooks::List::LowInventory); });
    add(QStringLiteral("ReportDetails_expireSoon"),
        [] { ReportsScreens::openAlertList(ProductAlertHooks::List::ExpireSoon); });
    add(QStringLiteral("ActivityMain_reports"), [] { openMain(ActivityMain::Reports); });
    add(QStringLiteral("Report_persons"), [] {
        // The report is calculated while the event loop runs, so the entry has to wait for it. The
        // page is opened first, the calculation started next, and the wait comes last.
        auto *centre = new ReportCentre;
        Common::openActivity(centre);
        centre->calculate();
        // qWaitFor keeps handling events, which lets the calculation end and the page update
        // itself, and looks at busy() again and again for at most 20 seconds. When the time runs
        // out the entry warns and goes on, so the picture then shows the unfinished state.
        if (!QTest::qWaitFor([centre] { return !centre->busy(); }, 20000))
            qWarning("the report centre did not finish its calculation");
    });
    add(QStringLiteral("Report_range"), [] {
        auto *centre = new ReportCentre;
        Common::openActivity(centre);
        // The chosen persons live in static members of Report and not in the page. They are set
        // before the period is switched, so that the page shows the range for one chosen person
        // rather than for everyone.
        Report::allPersons = false;
        Report::selectedPersons = {firstId(QStringLiteral("person"))};
        centre->setPeriod(Report::Range);
    });
    add(QStringLiteral("Report_products"), [] {
        auto *centre = new ReportCentre;
        Common::openActivity(centre);
        // The section is chosen before the calculation is started, so the results are those of the
        // section in the picture. The finance and profit entries keep the same order.
        centre->setSection(Report::Products);
        centre->calculate();
        if (!QTest::qWaitFor([centre] { return !centre->busy(); }, 20000))
            qWarning("the report centre did not finish its calculation");
    });
    add(QStringLiteral("Report_financial"), [] {
        auto *centre = new ReportCentre;
        Common::openActivity(centre);
        centre->setSection(Report::Financial);
        centre->calculate();
        if (!QTest::qWaitFor([centre] { return !centre->busy(); }, 20000))
            qWarning("the report centre did not finish its calculation");
    });
    add(QStringLiteral("Report_profit"), [] {
        auto *centre = new ReportCentre;
        Common::openActivity(centre);
        centre->setSection(Report::Profit);
        centre->calculate();
        if (!QTest::qWaitFor([centre] { return !centre->busy(); }, 20000))
            qWarning("the report centre did not finish its calculation");
    });
    add(QStringLiteral("ActivityTops_most_sell"), [] {
        // The heading is a static member and no argument of the screen, so it must be set before
        // the screen is opened. The argument "key" chooses the list; the two have to be kept in
        // step by hand.
        Report::title = QStringLiteral("بیشترین فروش");
        ScreenHooks::open(QStringLiteral("ActivityTops"), {{QStringLiteral("key"), QStringLiteral("most_sell")}});
    });
    add(QStringLiteral("ActivityTops_most_input"), [] {
        Report::title = QStringLiteral("بیشترین ورودی کالا");
        ScreenHooks::open(QStringLiteral("ActivityTops"), {{QStringLiteral("key"), QStringLiteral("most_input")}});
    });
    add(QStringLiteral("ActivityMain_financial"), [] { openMain(ActivityMain::Financial); });
    add(QStringLiteral("ActivityFinancial_cheques"), [] {
        // The finance page opens on its own first tab; the cheque tab is chosen once the page is
        // in the window. If the page is not found inside the main page, the entry shows the
        // finance tab as it opens.
        if (auto *tab = openMain(ActivityMain::Financial)->findChild<ActivityFinancial *>())
            tab->chooseTab(Treasury::ChequeTab);
    });
    add(QStringLiteral("ActivityFinancial_dueSoon"), [] { openMain(ActivityMain::Counter)->openDueCheques(); });
    add(QStringLiteral("ActivityFinancial_accounts"), [] {
        if (auto *tab = openMain(ActivityMain::Financial)->findChild<ActivityFinancial *>())
            tab->chooseTab(Treasury::AccTab);
    });
    add(QStringLiteral("ActivityFinancial.viewChequeSummury"), [] {
        if (auto *tab = openMain(ActivityMain::Financial)->findChild<ActivityFinancial *>()) {
            // The summary belongs to the cheque tab, so that tab is chosen first and is also what
            // can be seen behind the summary.
            tab->chooseTab(Treasury::ChequeTab);
            tab->viewChequeSummury();
        }
    });
    add(QStringLiteral("DashboardToolsMenu"), [] {
        if (auto *dashboard = openMain(ActivityMain::Counter)->findChild<ActivityCounter *>())
            dashboard->openToolsMenu();
    });
    add(QStringLiteral("AppDrawer"), [] { openMain(ActivityMain::Counter)->openDrawer(); });
    addPage(QStringLiteral("VersionChangesPage"), [] { return new VersionChangesPage; });
    addPage(QStringLiteral("KitDemoPage"), [] { return new KitDemoPage; });
    addPage(QStringLiteral("GridKitHost"), [] { return new GridKitHost; });
    // The kit's page around the demo grid: counters, the save badge, the search strip open and
    // the bulk strip under the cells.
    addPage(QStringLiteral("GridPage"), [] {
        auto *page =
            new GridPage({.title = QStringLiteral("ویرایش گروهی کالاها"),
                          .searchHint = QStringLiteral("جست‌وجو در نام، کد یا بارکد…")});
        auto *host = new GridKitHost;
        // The demo grid becomes the body of the page, which takes it over as a child. The history,
        // the strip and the model used below all come from this one host, so the page's parts and
        // the grid belong together.
        page->setBody(host);
        page->setHasColumns(true);
        page->setHistory(host->history());
        // This text and the save count below are fixed samples. They are not worked out from the
        // demo grid and do not follow changes to its rows.
        page->setCounters(QStringLiteral("60 مورد  •  3 تغییر  •  2 انتخاب"));
        page->setSaveCount(3);
        page->setSearchOpen(true);
        GridBulkStrip *strip = host->view()->bulkStrip();
        // The head stands where the row names are in the grid, and the inputs follow it. It has to
        // be given to the strip along with the inputs, as the strip starts without either.
        auto *head = new QLabel(QStringLiteral("2 مورد انتخاب‌شده"));
        head->setAlignment(Qt::AlignCenter);
        strip->setHead(head);
        QList<QWidget *> inputs;
        QList<int> widths;
        // One input is made for each column of the model, in the same order and with the column's
        // own width, so that every field lies under the column it would change. The two lists are
        // read in parallel, so they must stay equal in length.
        for (int c = 0; c < host->model()->columnCount(); ++c) {
            auto *input = new QLineEdit;
            input->setPlaceholderText(host->model()->column(c).title);
            inputs.append(input);
            widths.append(host->model()->column(c).width);
        }
        strip->setInputs(inputs, widths);
        // The strip is switched on last, when head and inputs are in place, so it appears
        // complete.
        strip->setShown(true);
        return page;
    });
    // The bulk grids' pickers and the online-shop feature list sheet, over a blank page.
    addLast(QStringLiteral("BulkEditPickers.pickGroup"), [] {
        const GalleryPickerProduct &g = galleryPickerProduct();
        // The last argument, the action on a choice, is empty: in the gallery nothing is done with
        // what is picked. The group and sub-group given are the ones the made product has, so the
        // sheet opens with a choice already marked.
        BulkEditPickers::pickGroup(Common::hostWindow(), g.main, g.sub, {});
    });
    addLast(QStringLiteral("BulkEditPickers.pickTags"),
            [] { BulkEditPickers::pickTags(Common::hostWindow(), galleryPickerProduct().tags, {}); });
    addLast(QStringLiteral("BulkEditPickers.pickAttributes"), [] {
        const GalleryPickerProduct &g = galleryPickerProduct();
        // The picker gets the variant's attribute text as its current choice and the product to
        // know which attributes it varies by, so both colour and size open with a value marked.
        BulkEditPickers::pickAttributes(Common::hostWindow(), g.attributes, g.product, {});
    });
    // The new-variant dialog of the bulk editor, from attributes with values chosen.
    addLast(QStringLiteral("BENewSku.show"), [] {
        // show() may return no dialog, and the entry then ends with nothing open. When there is
        // one, the chips below are looked up inside it.
        MyPopupDialog *d = BENewSku::show(Common::hostWindow(), galleryPickerProduct().product, {});
        if (!d)
            return;
        const auto chips = d->findChildren<BulkEditChip *>(QStringLiteral("newSkuValue"));
        // Presses every second chip: with six chips those are 0, 2 and 4. The list was taken
        // before the first press, so chips rebuilt by a press would not disturb the loop.
        for (int i = 0; i < chips.size(); i += 2)
            chips[i]->click();
    });
    // The advanced products' dialogs of the bulk product entry: some attributes, values and
    // combinations chosen.
    addLast(QStringLiteral("BASkuTools.pickVariables"), [] {
        const GalleryPickerProduct &g = galleryPickerProduct();
        // The size comes before the colour here, the reverse of what is stored with the product,
        // so the dialog starts from a choice in an order of the user's own.
        BASkuTools::pickVariables(Common::hostWindow(), QStringLiteral("#%1#1#").arg(g.size), {});
    });
    addLast(QStringLiteral("BASkuTools.pickValues"), [] {
        const GalleryPickerProduct &g = galleryPickerProduct();
        // The text gives the values already chosen and the second argument the attributes to
        // offer, colour first and then size. Both come from the same made product, so the values
        // fit their attributes.
        BASkuTools::pickValues(Common::hostWindow(), g.attributes, QStringLiteral("#1#%1#").arg(g.size), {});
    });
    addLast(QStringLiteral("BASkuTools.generate"), [] {
        const GalleryPickerProduct &g = galleryPickerProduct();
        MyPopupDialog *d = BASkuTools::generate(Common::hostWindow(), QStringLiteral("#1#%1#").arg(g.size), 5000, {});
        // Counts the colour chips pressed. The count goes up for chips of attribute 1 alone,
        // because && does not evaluate its right side for the others, so the first three colours
        // are pressed wherever they stand among the chips.
        int taps = 0;
        for (BulkEditChip *chip : d->findChildren<BulkEditChip *>(QStringLiteral("skuChip")))
            if (chip->property("attributeId").toLongLong() == 1 && taps++ < 3)
                chip->click();
        // For the size, the button that takes all values is pressed instead of single chips. Three
        // colours with three sizes make 3 × 3 = 9 combinations for the dialog to list.
        for (QPushButton *all : d->findChildren<QPushButton *>(QStringLiteral("skuAll")))
            if (all->property("attributeId").toLongLong() == g.size)
                all->click();
    });
    addLast(QStringLiteral("BulkNumPad"), [] {
        BulkNumPad::show(Common::hostWindow(), QStringLiteral("+10%"), QStringLiteral("چای سبز ۱۰۰ گرمی"),
                         QStringLiteral("قیمت فروش"), QStringLiteral("125000"), {});
    });
    // The person grid's save: the confirmation of new persons with opening balances, and its outcome.
    addLast(QStringLiteral("BPSaveDialogs.confirm"), [] {
        // The message is put together by the program's own text functions from the sample counts:
        // 12 persons to save and 3 of them with an opening balance. The action on a yes is empty,
        // so nothing is written.
        BPSaveDialogs::confirm(
            false, BPText::saveConfirm(12) + QLatin1Char('\n') + BPText::debtSummary(3, QStringLiteral("2,200,000")),
            [] {});
    });
    addLast(QStringLiteral("BPSaveDialogs.showSaved"),
            [] { BPSaveDialogs::showSaved(false, BPText::savedDesc(12) + BPText::savedIdFixed(1), [] {}); });
    // Last of all: the sheet is no dialog that the next screen would close.
    addLast(QStringLiteral("BEKeyValue.show"), [] {
        BEKeyValue::show(Common::hostWindow(),
                         QStringLiteral("[{\"حجم حافظه\":\"۲ ترابایت\"},{\"رنگ\":\"مشکی\"},{\"گارانتی\":\"۱۸ ماه\"}]"),
                         QStringLiteral("پیراهن مردانه"), {});
    });
    // The bulk product entry with typed rows: prices (the sell price by the margin), a unit pair
    // whose second cell is locked, an advanced product with a variant (dashes and inherited
    // locks), and its column chooser.
    addPage(QStringLiteral("ActivityBulkAdd_filled"), [] {
        auto *page = new ActivityBulkAdd(5);
        _ActivityBulkAddState *s = page->state();
        // The margin has to be there before the buying prices are typed, because the selling price
        // follows from it on entry: 185,000 with 20 percent gives 222,000, and 62,500 gives
        // 75,000. No selling price is typed in this entry.
        s->_defaults.margin = QStringLiteral("20");
        s->_addRows(4);
        // Writes a cell the way typing does, through _set(), so that dependent values and locks
        // follow. The column is looked up by its key and used without a check, so a key has to
        // exist in the catalogue.
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
        };
        QStringList keys = {"bar_code", "buy_price", "sell_price", "__inventory", "unit",
                            "zarib",    "qty",       "sku_code",   "attributes"};
        page->_applyColumns(BulkAddColumnSelector::columnsOf(keys));
        set(0, "name", QStringLiteral("چای سیاه ۵۰۰ گرمی"));
        set(0, "bar_code", QStringLiteral("6260000000017"));
        set(0, "buy_price", QStringLiteral("185000"));
        set(0, "__inventory", QStringLiteral("24"));
        set(1, "name", QStringLiteral("شکر سفید"));
        set(1, "buy_price", QStringLiteral("62500"));
        set(1, "unit", QStringLiteral("کیلو"));
        set(1, "zarib", QStringLiteral("12"));
        set(2, "name", QStringLiteral("پیراهن مردانه"));
        // Marks the row as an advanced product directly in its record. It is done before the
        // variant row is tied to it, so the variant already has an advanced parent when its cells
        // are written.
        s->row(2)->advanced = true;
        set(2, "unit", QStringLiteral("عدد"));
        BARow *sku = s->row(3);
        // Turns an ordinary row into a variant by its flag and by its parent's row id. The id is
        // the grid's own, not one from the database, as none of these rows has been saved.
        sku->isSku = true;
        sku->parentId = s->row(2)->id;
        set(3, "name", QStringLiteral("پیراهن مردانه - آبی"));
        set(3, "sku_code", QStringLiteral("SH-BL"));
        // The parent must say which attributes it varies by before the variant names a value:
        // attribute 1 here, for which the variant takes value 14.
        s->row(2)->variables = QStringLiteral("#1#");
        set(3, "attributes", QStringLiteral("[{\"a\":1,\"b\":14}]"));
        set(3, "buy_price", QStringLiteral("420000"));
        // Flags and parent were set in the records directly, which the grid does not notice. This
        // has the visible rows drawn again with the locks and dashes that follow from them.
        s->markVisibleStale();
        return page;
    });
    // The exit sheet of a bulk product entry holding a typed row.
    add(QStringLiteral("ActivityBulkAdd_exit"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        // Lets the opened page finish its start, so that its rows are there before row(0) is used
        // on the next line.
        QCoreApplication::processEvents();
        // A typed name is what makes the entry worth asking about: with it in place, _back() below
        // brings up the exit sheet instead of just leaving the page.
        page->state()->_set(*page->state()->row(0), page->state()->_nameColumn, QStringLiteral("چای سیاه"));
        page->_back();
    });
    // The bulk product entry's chosen cells (expiry date, group without a name, a
    // feature list) with the search strip open, and its options sheet beside the menu.
    addPage(QStringLiteral("ActivityBulkAdd_search"), [] {
        auto *page = new ActivityBulkAdd(5);
        _ActivityBulkAddState *s = page->state();
        // The columns are fixed here so that the picture has one of each special kind: a date, a
        // group, a feature list, a price and the tags.
        page->_applyColumns(
            BulkAddColumnSelector::columnsOf({"__expire", "main_group", "online_key_value", "buy_price", "tags"}));
        s->_addRows(2);
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
        };
        set(0, "name", QStringLiteral("شیر پرچرب"));
        set(0, "__expire", QStringLiteral("1403/07/30"));
        set(0, "online_key_value", QStringLiteral("[{\"حجم\":\"۱ لیتر\"},{\"چربی\":\"۳٪\"}]"));
        set(0, "buy_price", QStringLiteral("48000"));
        set(1, "name", QStringLiteral("شیر کم‌چرب"));
        set(1, "__expire", QStringLiteral("1403/08/15"));
        // Puts the row's key straight into the selection set. The new drawing asked for at the end
        // makes it visible.
        s->_selected.insert(s->row(1)->key());
        // The strip is opened before the text goes into its field. Both typed names contain the
        // word searched for, so both rows stay in view under the search.
        page->setSearchOpen(true);
        page->searchField()->setText(QStringLiteral("شیر"));
        s->markVisibleStale();
        return page;
    });
    add(QStringLiteral("ActivityBulkAdd_settings"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        // Opens the options with the page already laid out, so that the sheet finds its place
        // beside the menu it belongs to.
        page->_openSettings();
    });
    // The bulk product entry with two rows selected: the selection bar under the table with a
    // price and a ticked switch typed into it, and the column menu of the sell price.
    const auto bulkAddSelected = [] {
        // Shared by the four entries that need a filled grid with a selection. It opens the page
        // itself and returns it, so an entry can go on with a menu or a dialog over the same
        // starting state.
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkAddState *s = page->state();
        page->_applyColumns(BulkAddColumnSelector::columnsOf(
            {"bar_code", "buy_price", "sell_price", "main_group", "is_online", "info"}));
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
        };
        set(0, "name", QStringLiteral("چای سیاه ۵۰۰ گرمی"));
        set(0, "buy_price", QStringLiteral("185000"));
        set(1, "name", QStringLiteral("شکر سفید"));
        set(2, "name", QStringLiteral("برنج هاشمی"));
        // _bulkRow holds what is typed into the bar under the table. Writing it there changes none
        // of the product rows: the price and the switch wait in the bar as they do before the user
        // applies them.
        s->_set(s->_bulkRow, *BAColumns::byKey(QStringLiteral("sell_price")), QStringLiteral("250000"));
        s->_set(s->_bulkRow, *BAColumns::byKey(QStringLiteral("is_online")), QStringLiteral("1"));
        // Rows 0 and 2 are selected and row 1 between them is not, so the picture shows both
        // states next to each other. Rows are named by their keys, which stay the same when rows
        // move.
        s->_setSelected(s->row(0)->key(), true);
        s->_setSelected(s->row(2)->key(), true);
        // Lets the selection bar appear and the table shrink for it before the page is returned,
        // since the column menu is placed by the header's geometry.
        QCoreApplication::processEvents();
        return page;
    };
    add(QStringLiteral("ActivityBulkAdd_selection"), [bulkAddSelected] { bulkAddSelected(); });
    add(QStringLiteral("ActivityBulkAdd_columnMenu"), [bulkAddSelected] {
        ActivityBulkAdd *page = bulkAddSelected();
        QHeaderView *h = page->gridView()->body()->horizontalHeader();
        // The column's position is looked up by key because it depends on which columns are shown
        // and in what order. A key that is not shown would give -1.
        const int sell = int(page->gridModel()->columnKeys().indexOf(QStringLiteral("sell_price")));
        // The lower right corner of the column's header cell, from where the menu drops. For a
        // cell that starts at 200, is 120 wide and stands in a header 36 high, this is (320, 36),
        // turned into screen coordinates for the menu below.
        const QPoint at(h->sectionViewportPosition(sell) + h->sectionSize(sell), h->height());
        galleryLayMenu(
            page, page->_columnMenu(*BAColumns::byKey(QStringLiteral("sell_price")), h->viewport()->mapToGlobal(at)));
    });
    // With the prefix of the last run: a centred field hides its hint while it has the focus.
    add(QStringLiteral("ActivityBulkAdd_genCodes"), [bulkAddSelected] {
        ActivityBulkAdd *page = bulkAddSelected();
        // Set before the dialog is opened, as the dialog fills its prefix field from it at the
        // start.
        page->state()->_lastCodePrefix = QStringLiteral("KLA");
        page->_genCodes(*BAColumns::byKey(QStringLiteral("product_code")));
    });
    add(QStringLiteral("ActivityBulkAdd_genBarcodes"),
        [bulkAddSelected] { bulkAddSelected()->_genBarcodes(*BAColumns::byKey(QStringLiteral("bar_code"))); });
    // The exit list of a bulk person entry holding a named row, its search strip open.
    add(QStringLiteral("ActivityBulkPerson_exit"), [] {
        // A draft left by an earlier entry, or by an earlier showing of this one at another size,
        // could bring its rows back. Removing it before the page is made gives each showing the
        // same start.
        BPDraft::remove();
        auto *page = new ActivityBulkPerson({}, 5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        // The next line writes to row 0, so there must be one. Rows are added when the page has
        // started without any, and not otherwise, so the count stays as the page made it.
        if (page->state()->rowCount() == 0)
            page->state()->_addRows(5);
        page->state()->_set(*page->state()->row(0), page->state()->_nameColumn, QStringLiteral("مریم احمدی"));
        page->setSearchOpen(true);
        page->_back();
    });
    // The bulk person entry with typed rows of new persons.
    addPage(QStringLiteral("ActivityBulkPerson_add"), [] {
        BPDraft::remove();
        // No person ids are given, so the page is the entry of new persons; with ids it opens on
        // stored persons, as the edit entry below does.
        auto *page = new ActivityBulkPerson({}, 5);
        _ActivityBulkPersonState *s = page->state();
        s->_addRows(5);
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BPColumns::byKey(QString::fromLatin1(key)), text);
        };
        set(0, "name", QStringLiteral("مریم احمدی"));
        set(0, "phone", QStringLiteral("09121234567"));
        set(0, "address", QStringLiteral("تهران، خیابان آزادی\nپلاک ۱۲"));
        set(1, "name", QStringLiteral("رضا کریمی"));
        set(1, "phone", QStringLiteral("09351112233"));
        // The page is not in the window yet when it is returned. Marking the rows stale makes sure
        // that the typed values are drawn when it is.
        s->markVisibleStale();
        return page;
    });
    // The bulk person entry over two chosen persons: stored values faded, a typed phone in
    // bold and a cleared address in red.
    addPage(QStringLiteral("ActivityBulkPerson_edit"), [] {
        // The persons are inserted once and their ids kept, while the page is made anew for each
        // showing. Without the static, every theme and size would add two more persons to the
        // lists.
        static const QList<qint64> ids = [] {
            const qint64 group = DB::insert(QStringLiteral("person_group"), {{"name", QStringLiteral("همکار")}}, true);
            // Reads the groups again right after one was inserted, so that the new group's name is
            // known when the grid shows the first person's groups.
            PersonGroup::getPersonGroupArray(true);
            // The person belongs to two groups, 1 and the new one. The field has a # before,
            // between and after the ids, so with group 7 it holds "#1#7#".
            const qint64 a = DB::insert(QStringLiteral("person"),
                                        {{"name", QStringLiteral("علی رضایی")},
                                         {"phone", QStringLiteral("09121234567")},
                                         {"person_group", QStringLiteral("#1#%1#").arg(group)},
                                         {"address", QStringLiteral("اصفهان، میدان نقش جهان")}},
                                        true);
            const qint64 b = DB::insert(QStringLiteral("person"),
                                        {{"name", QStringLiteral("سارا محمدی")},
                                         {"phone", QStringLiteral("09137654321")},
                                         {"address", QStringLiteral("شیراز، خیابان زند")}},
                                        true);
            return QList<qint64>{a, b};
        }();
        auto *page = new ActivityBulkPerson(ids, 5);
        _ActivityBulkPersonState *s = page->state();
        // The two changes below assume that both persons were loaded. If the page has a different
        // number of rows they are left out, and the entry shows the grid as it is.
        if (s->rowCount() == 2) {
            // Goes in as an edit of a stored value, not as a plain set, so the cell counts as
            // changed and is drawn bold. The other row's address is marked for clearing, which is
            // a state of its own and differs from an empty edit.
            s->_setFromEditor(*s->row(0), *BPColumns::byKey(QStringLiteral("phone")), QStringLiteral("09350001122"));
            s->_markClear(*s->row(1), *BPColumns::byKey(QStringLiteral("address")));
        }
        return page;
    });
    // The bulk person entry's menu, its column chooser and its settings sheet.
    add(QStringLiteral("ActivityBulkPerson_menu"), [] {
        BPDraft::remove();
        auto *page = new ActivityBulkPerson({}, 5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        // The menu is opened without a button to hang from. Since it is a window of its own, it is
        // then copied onto the page so that the page's picture includes it.
        page->openMoreMenu(nullptr);
        galleryLayMenu(page, page->moreMenu());
    });
    addPage(QStringLiteral("BulkPersonColumnSelector"), [] {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        GridColumnChooser *chooser =
            BulkPersonColumnSelector::make(page, BPColumns::all(), {"phone", "person_group", "birthday"});
        // The chooser is a window by default. Plain widget flags make it an ordinary child of the
        // page, so that the layout can hold it and the page's picture contains it.
        chooser->setWindowFlags(Qt::Widget);
        v->addWidget(chooser, 0, Qt::AlignHCenter);
        return page;
    });
    add(QStringLiteral("ActivityBulkPerson_settings"), [] {
        BPDraft::remove();
        auto *page = new ActivityBulkPerson({}, 5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        page->_openSettings();
    });
    // The bulk person entry with rows selected: the boxes ticked, the marks of rows with an
    // error and a warning, a row's picture, and the selection bar with a value to apply.
    const auto bulkPersonSelection = [] {
        // Fills the page with a state a user would reach in several steps: typed rows, a picture,
        // an error, a warning and a selection. The three entries below share it and get the opened
        // page back.
        BPDraft::remove();
        auto *page = new ActivityBulkPerson({}, 5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkPersonState *s = page->state();
        if (s->rowCount() == 0)
            s->_addRows(5);
        const auto set = [s](int row, const char *key, const QString &text) {
            const QString k = QString::fromLatin1(key);
            s->_set(*s->row(row), k == QLatin1String("name") ? s->_nameColumn : *BPColumns::byKey(k), text);
        };
        set(0, "name", QStringLiteral("مریم احمدی"));
        set(0, "phone", QStringLiteral("09121234567"));
        set(1, "name", QStringLiteral("رضا کریمی"));
        set(1, "phone", QStringLiteral("09121234567"));
        set(2, "name", QStringLiteral("سارا محمدی"));
        // A plain coloured square stands for a person's picture. It is encoded to JPEG bytes first
        // because the state takes a picture as a file's bytes and not as an image.
        QImage face(80, 80, QImage::Format_RGB32);
        face.fill(QColor(0x4a, 0x90, 0xd9));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "JPG");
        s->_applyImageTo(*s->row(0), jpeg);
        // _ck() makes the key of one cell from its row and column. Errors and warnings are stored
        // by this key, so the mark lands on the phone cell and not on the whole row.
        const QString phone0 = _ActivityBulkPersonState::_ck(*s->row(0), *BPColumns::byKey(QStringLiteral("phone")));
        // The check is not run; its result is written in directly. Two places belong together:
        // _errors has the text of the cell and _errorRows the row that gets the mark. The message
        // fits the rows, as rows 1 and 2 on screen were given the same number.
        s->_errors.insert(phone0, QStringLiteral("ردیف 1: این شماره در ردیف 2 هم آمده است"));
        s->_errorRows.insert(s->row(0)->key);
        // The warning follows the same pattern as the error, on the name cell of the third row.
        // Its row has no error, so the two marks can be told apart.
        s->_warnings.insert(_ActivityBulkPersonState::_ck(*s->row(2), s->_nameColumn),
                            QStringLiteral("ردیف 3: شخصی با این نام ثبت شده است"));
        s->_warnRows.insert(s->row(2)->key);
        s->_setSelected(*s->row(0), true);
        s->_setSelected(*s->row(1), true);
        s->_set(s->_bulkRow, *BPColumns::byKey(QStringLiteral("address")), QStringLiteral("تهران"));
        // The value above was put into the bulk row itself, so the fields of the bar are built
        // again to show it. Before that they would still be empty.
        page->_rebuildBulkInputs();
        s->markVisibleStale();
        return page;
    };
    add(QStringLiteral("ActivityBulkPerson_selection"), [bulkPersonSelection] { bulkPersonSelection(); });
    add(QStringLiteral("ActivityBulkPerson_rowMenu"), [bulkPersonSelection] {
        ActivityBulkPerson *page = bulkPersonSelection();
        // Takes the selection away before the menu opens, so that the menu belongs to row 0 alone
        // and not to the two rows selected during setup.
        page->state()->_clearSelection();
        // Once the page has its final size, where the menu opens from the row's cell.
        QTimer::singleShot(0, page, [page] { galleryLayMenu(page, page->_rowMenu(*page->state()->row(0))); });
    });
    add(QStringLiteral("ActivityBulkPerson_columnMenu"), [bulkPersonSelection] {
        ActivityBulkPerson *page = bulkPersonSelection();
        // Waits for the next turn of the event loop, when the page has its final size and the
        // header its place. The page is the timer's context, so the call is dropped if the page
        // has been closed by then.
        QTimer::singleShot(
            0, page, [page] { galleryLayMenu(page, page->_columnMenu(*BPColumns::byKey(QStringLiteral("phone")))); });
    });
    // The bulk person entry's many pictures: the question before the crop pages.
    add(QStringLiteral("ActivityBulkPerson_images"), [] {
        BPDraft::remove();
        auto *page = new ActivityBulkPerson({}, 5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkPersonState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("مریم احمدی"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("رضا کریمی"));
        // The first file is named after row 0 and the other two after no row at all, so the
        // question has to deal with pictures of both sorts. It is asked before the crop pages, so
        // the paths need not lead to real files.
        s->_pickImages({QStringLiteral("/pictures/مریم احمدی.jpg"), QStringLiteral("/pictures/IMG_2041.png"),
                        QStringLiteral("/pictures/IMG_2042.png")});
    });
    // The contacts picker over a scripted phone book, and the desktop's answer without one.
    add(QStringLiteral("BPContacts._showPicker"), [] {
        // Used here as a reader of contact cards and not installed as the phone book. It lives in
        // this function alone, so the contacts are copied into the list below before the picker
        // opens.
        ScriptedPhoneBook book;
        // The five cards differ on purpose: a number with spaces, an international one with an
        // address, one with a note but no number, a Latin name with brackets in its number, and a
        // name too long for a line.
        book.addVCards(QStringLiteral(
            "BEGIN:VCARD\nFN:مریم احمدی\nTEL:0912 123 4567\nEND:VCARD\n"
            "BEGIN:VCARD\nFN:رضا کریمی\nTEL:+98 935 111 2233\n"
            "ADR:;;خیابان آزادی;تهران;;;\nEND:VCARD\n"
            "BEGIN:VCARD\nFN:فروشگاه نور\nNOTE:تامین‌کننده\nEND:VCARD\n"
            "BEGIN:VCARD\nFN:Sara Karimi\nTEL:(021) 8877-6655\nEND:VCARD\n"
            "BEGIN:VCARD\nFN:علی رضایی با نامی بلند که در یک خط جا نمی‌شود\n"
            "TEL:09123334455\nEND:VCARD\n"));
        QList<BPContact> contacts;
        // fromPhoneBook() may find nothing it can use in a contact and then returns an empty
        // optional; such a contact is left out of the list.
        for (const PhoneBookService::Contact &c : book.contacts)
            if (std::optional<BPContact> b = BPContacts::fromPhoneBook(c))
                contacts << *b;
        BPContacts::sortByName(contacts);
        BPContacts::_showPicker(Common::hostWindow(), contacts, {});
    });
    add(QStringLiteral("BPContacts.pick_desktop"), [] {
        // Makes sure that no phone book is installed, whatever ran before, so that pick() gives
        // the answer for a computer without one.
        PhoneBook::setService(nullptr);
        BPContacts::pick(Common::hostWindow(), {});
    });
    addLast(QStringLiteral("BPPickers.pickGroups"), [] {
        // Groups typed by the user but not saved yet are kept apart as pending. They are cleared
        // first and then set to a single one, so the picker shows exactly this one. The choice
        // "#1#900001#" marks a stored group and the pending one together.
        BPPickers::clearPending();
        BPPickers::restorePending({{QStringLiteral("900001"), QStringLiteral("مشتریان نمایشگاه")}});
        BPPickers::pickGroups(Common::hostWindow(), QStringLiteral("#1#900001#"), {});
    });
    addLast(QStringLiteral("BulkAddLongText.show"), [] {
        BulkAddLongText::show(Common::hostWindow(), QStringLiteral("تهران، خیابان آزادی\nکوچه سوم، پلاک ۱۲"), 1000,
                              QStringLiteral("مریم احمدی"), QStringLiteral("آدرس"), {});
    });
    addLast(QStringLiteral("BADate.pick"), [] {
        BADate::pick(Common::hostWindow(), QStringLiteral("1370/05/12"), 0, true, {}, QStringLiteral("مریم احمدی"));
    });
    // Saving the bulk product entry: the confirmation with its summary and preview, and the
    // error dialog over the marked cells.
    add(QStringLiteral("ActivityBulkAdd_saveConfirm"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkAddState *s = page->state();
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
        };
        set(0, "name", QStringLiteral("چای سیاه ۵۰۰ گرمی با طعم هل و دارچین، بستهٔ خانواده"));
        set(0, "sell_price", QStringLiteral("222000"));
        set(0, "buy_price", QStringLiteral("185000"));
        set(0, "__inventory", QStringLiteral("24"));
        set(1, "name", QStringLiteral("شکر سفید"));
        set(1, "sell_price", QStringLiteral("75000"));
        set(2, "name", QStringLiteral("برنج هاشمی"));
        set(2, "sell_price", QStringLiteral("1250000"));
        set(2, "buy_price", QStringLiteral("1100000"));
        set(2, "__inventory", QStringLiteral("8.5"));
        // Opens the confirmation directly with the rows that would be saved, without the checks
        // that _save() makes first. The second row has neither buying price nor stock and the
        // third a fractional stock of 8.5, so the summary covers uneven data.
        BASaveFlow::_confirmSave(page, s->_rowsToSave());
    });
    add(QStringLiteral("ActivityBulkAdd_saveErrors"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkAddState *s = page->state();
        const auto set = [s](int row, const char *key, const QString &text) {
            s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
        };
        set(0, "name", QStringLiteral("چای سیاه"));
        set(0, "bar_code", QStringLiteral("6260000000017"));
        set(1, "bar_code", QStringLiteral("6260000000017"));
        set(1, "buy_price", QStringLiteral("100"));
        // The rows contain two mistakes: both have the same bar code, and the second has no name.
        // _save() therefore ends in the error dialog and nothing is stored.
        s->_save();
    });
    // The name cells: a selected row, a picture, an advanced product with its variant, and
    // rows with an error and a warning.
    add(QStringLiteral("ActivityBulkAdd_nameCells"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("چای سیاه ۵۰۰ گرمی"));
        // A single colour is enough to tell a picture from the empty thumbnail. RGB32 has no
        // transparency, and fill() sets every pixel, which a new image leaves undefined.
        QImage pic(100, 100, QImage::Format_RGB32);
        pic.fill(QColor(0xc0, 0x70, 0x30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pic.save(&buffer, "PNG");
        s->_setPicture(*s->row(0), bytes);
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("پیراهن مردانه"));
        // The row is made an advanced product before a variant is added to it. The variant then
        // becomes a row of its own in the grid.
        s->row(1)->advanced = true;
        s->_addSku(*s->row(1));
        // The key of a cell is the row's key, a bar and the column's key, so a row with key r2 has
        // its name at "r2|name". The error and the warning are written in directly and are not
        // results of a check.
        s->_errors.insert(s->row(1)->key() + QStringLiteral("|name"), QStringLiteral("نام تکراری است."));
        s->_warnings.insert(s->row(2)->key() + QStringLiteral("|buy_price"), QStringLiteral("قیمت خرید خالی است."));
        s->_selected.insert(s->row(3)->key());
        // Errors, warnings and selection were put into the state's containers directly, so the
        // grid has to be told to draw its rows again.
        page->refreshRows();
    });
    // The row menu of a product row holding a picture, over rows with an error, a warning and a variant.
    add(QStringLiteral("ActivityBulkAdd_rowMenu"), [] {
        auto *page = new ActivityBulkAdd(5);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("چای سیاه ۵۰۰ گرمی"));
        QImage pic(100, 100, QImage::Format_RGB32);
        pic.fill(QColor(0xc0, 0x70, 0x30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pic.save(&buffer, "PNG");
        // The picture goes to the row whose menu is opened below, because the menu of a row with a
        // picture is the one to be shown.
        s->_setPicture(*s->row(0), bytes);
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("پیراهن مردانه"));
        s->row(1)->advanced = true;
        s->_addSku(*s->row(1));
        s->_errors.insert(s->row(1)->key() + QStringLiteral("|name"), QStringLiteral("نام تکراری است."));
        s->_warnings.insert(s->row(2)->key() + QStringLiteral("|buy_price"), QStringLiteral("قیمت خرید خالی است."));
        s->_selected.insert(s->row(3)->key());
        page->refreshRows();
        page->_rowMenu(s->row(0));
    });
    // The defaults dialog of new rows with a unit, a tax, a margin and an expiry date set.
    add(QStringLiteral("BulkAddDefaults"), [] {
        // The defaults are passed in as a record, so the dialog opens filled without changing the
        // stored defaults of the account. The action on saving is empty.
        BADefaults d;
        d.unit = QStringLiteral("عدد");
        d.tax = QStringLiteral("9");
        d.margin = QStringLiteral("25");
        d.expire = QStringLiteral("1405/06/31");
        d.online = true;
        BulkAddDefaults::show(Common::hostWindow(), d, {});
    });
    // The unit sheet of a unit cell holding "کارتن".
    add(QStringLiteral("BulkAddUnits"),
        [] { BulkAddUnits::show(nullptr, QStringLiteral("کارتن"), QStringLiteral("واحد"), {}); });
    addPage(QStringLiteral("BulkAddColumnSelector"), [] {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        GridColumnChooser *chooser = BulkAddColumnSelector::make(page, {"unit", "zarib", "qty", "buy_price"});
        chooser->setWindowFlags(Qt::Widget);
        v->addWidget(chooser, 0, Qt::AlignHCenter);
        return page;
    });
    // The column chooser of the grids, on a page of its own so that the window's picture holds it.
    addPage(QStringLiteral("GridColumnChooser"), [] {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        GridColumnChooser::Options o;
        // A preset is a title with the list of keys it switches on. The note is shown in the
        // chooser as explanation; the column it speaks of is also part of the preset and of the
        // starting choice.
        o.presets = {{QStringLiteral("قیمت‌ها"), {"name", "buy_price", "sell_price"}}};
        o.note = QStringLiteral("ستون «نام کالا» همیشه نمایش داده می‌شود.");
        auto *chooser = new GridColumnChooser(GridKitHost::demoCatalogue(), {"name", "sell_price", "qty"}, o, page);
        chooser->setWindowFlags(Qt::Widget);
        v->addWidget(chooser);
        return page;
    });
    // Four modes in two widths make eight pages, named like LineItemsHost_mode1_wide. Mode and
    // width are copied into the lambda, since the page is built long after the loop has ended.
    for (const int mode : {1, 2, 4, 5}) {
        for (const bool wide : {true, false}) {
            addPage(QStringLiteral("LineItemsHost_mode%1_%2")
                        .arg(mode)
                        .arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow")),
                    [mode, wide] { return lineItemsPage(mode, wide); });
        }
    }
    // The wide table's search with its suggestions open, and the row-number dialog.
    add(QStringLiteral("WideLineTable_search"), [] {
        auto *host = lineItemsPage(2, true);
        Common::openActivity(host);
        // The tables inside the editor are made for the layout in use, so the page gets a turn of
        // the event loop before the wide table is asked for.
        QCoreApplication::processEvents();
        if (WideLineTable *table = host->view()->wideTable()) {
            // Takes the first letter of a name that is on the page, so there is at least that
            // product to suggest, whatever the fixture's products are called.
            table->searchField()->setText(host->maker().lines.at(0)->name.left(1));
            // Runs the search at once, so the suggestions do not depend on any wait between typing
            // and searching.
            table->runSearch();
        }
    });
    // The narrow entry row with a letter typed: its suggestion tiles over the lines.
    add(QStringLiteral("NarrowLineTable_search"), [] {
        auto *host = lineItemsPage(2, false);
        Common::openActivity(host);
        QCoreApplication::processEvents();
        NarrowLineTable *table = host->view()->narrowTable();
        // The table and its editor are checked together: without either the pointer is null and
        // the entry shows the page without suggestions.
        if (QWidget *editor = table ? table->searchField()->editor() : nullptr) {
            editor->setFocus(Qt::OtherFocusReason);
            // The event carries the letter as its text and no key code, which is how a letter
            // arrives that has no key of its own on a Latin keyboard. Sending it to the editor
            // takes the same path as typing, which setting the text would not do.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, host->maker().lines.at(0)->name.left(1));
            QApplication::sendEvent(editor, &press);
        }
    });
    add(QStringLiteral("WideLineTable_rowNumber"), [] {
        auto *host = lineItemsPage(2, true);
        Common::openActivity(host);
        if (WideLineTable *table = host->view()->wideTable())
            table->changeRowIdPopup(host->maker().lines.at(1));
    });
    // The line popups over their editor: a new sale line with two more picked, an existing
    // purchase line of a product with sub-units, and a return line from a movement row.
    add(QStringLiteral("ProductLinePopup_sale"), [] {
        auto *host = lineItemsPage(2, true);
        Common::openActivity(host);
        ListMakerState &state = host->maker().state();
        const auto &lines = host->maker().lines;
        // Items are named by kind and id in one text, such as product12 or sku7. These are the two
        // products and the variant in the order lineItemsPage() builds them, so the third one
        // reads sku_id and not product_id.
        state.selected_products = {QStringLiteral("product") + QString::number(lines.at(0)->product_id),
                                   QStringLiteral("product") + QString::number(lines.at(1)->product_id),
                                   QStringLiteral("sku") + QString::number(lines.at(2)->sku_id)};
        // The popup opens on the first item while all three stay in selected_products, so it
        // appears as one of several still to be entered.
        state.loadProductInPopup(state.selected_products.first());
    });
    add(QStringLiteral("ProductLinePopup_purchase"), [] {
        auto *host = lineItemsPage(1, true);
        Common::openActivity(host);
        // An empty key together with a line means that an existing line is edited; the sale entry
        // above does the opposite and gives a key without a line. value(1) returns an empty
        // pointer if there is no such line, and does not stop the run.
        host->maker().state().loadProductInPopup(QString(), host->maker().lines.value(1));
    });
    add(QStringLiteral("ServiceLinePopup"), [] {
        auto *host = lineItemsPage(2, true);
        Common::openActivity(host);
        host->maker().state().loadServiceInPopup(firstId(QStringLiteral("service")));
    });
    add(QStringLiteral("InvoiceCostLinePopup"), [] {
        auto *host = lineItemsPage(2, true);
        Common::openActivity(host);
        host->maker().state().loadInvoiceCostInPopup(firstId(QStringLiteral("invoice_cost")));
    });
    add(QStringLiteral("FreeRowPopup"), [] {
        auto *host = lineItemsPage(1, true);
        Common::openActivity(host);
        host->maker().state().loadYehoiInPopup(host->maker().lines.value(3));
    });
    add(QStringLiteral("LineQuickEdits_count"), [] {
        auto *host = lineItemsPage(2, false);
        Common::openActivity(host);
        LineQuickEdits::updateCountPopup(host->maker(), host->maker().lines.value(1));
    });
    add(QStringLiteral("ReturnLinePopup"), [] {
        auto *host = lineItemsPage(5, false);
        Common::openActivity(host);
        SqlStatement st =
            DB::db().prepareOnce(QStringLiteral("SELECT in_out_id FROM in_out WHERE remove = 0 ORDER BY id LIMIT 1"));
        // The line to be returned is found by its movement row, since the popup takes its data
        // from there. With no movement in the table the id is 0.
        host->maker().state().loadProductInPopup_only_back_product(QString(), st.step() ? st.int64(0) : 0);
    });
    addPage(QStringLiteral("MyCrop"), [] { return new MyCrop({.imageBytes = editorPicture()}); });
    addPage(QStringLiteral("MyCrop_paint"), [] {
        auto *editor = new MyCrop({.imageBytes = editorPicture()});
        editor->openTool(MyCrop::Tool::Paint);
        return editor;
    });
    addPage(QStringLiteral("ActivitySelectAttributes"), [] {
        // Static, so that the list outlives this call, whatever the page keeps of it. It starts
        // with attribute 1, so the page opens with one attribute already chosen.
        static QList<qint64> chosen{1};
        return new ActivitySelectAttributes({}, chosen);
    });
    add(QStringLiteral("SendTextPopup.buySellSendText"), [] {
        // A sale with lines of its own, with its item list attached.
        SendTextPopup::buySellSendText(Common::hostWindow(), saleWithLines());
        // The popup has just been opened, so the one on top is this one. The attachment control is
        // looked up as a plain widget and gets a real mouse click, as it need not be a button with
        // a click() of its own.
        if (MyPopupDialog *d = MyPopup::topmost())
            if (auto *attach = d->findChild<QWidget *>(QStringLiteral("sendTextAttach")))
                QTest::mouseClick(attach, Qt::LeftButton);
    });
    add(QStringLiteral("ActivityInvoiceA4_template1"), [] { openInvoicePrint(QStringLiteral("A4"), 0); });
    add(QStringLiteral("ActivityInvoiceA4_template2"), [] { openInvoicePrint(QStringLiteral("A5"), 1); });
    add(QStringLiteral("ActivityInvoiceA4_roll"), [] { openInvoicePrint(QStringLiteral("8cm"), 0); });
    add(QStringLiteral("ActivityInvoiceA4_options"), [] {
        openInvoicePrint(QStringLiteral("A4"), 0);
        // The page on top is the one just opened. If something else is there the cast gives null,
        // and the entry goes without the options popup.
        if (auto *screen = qobject_cast<ActivityInvoiceA4 *>(Common::navigator()->top()))
            screen->morePopup();
    });
    add(QStringLiteral("ActivityInvoiceSettings"),
        [] { ScreenHooks::open(QStringLiteral("ActivityInvoiceSettings")); });
    // The tab is chosen by its number, so the two numbers have to follow any change in the order
    // of the tabs. The capture [tab = tab] makes an ordinary variable out of the structured
    // binding, which could not be captured as it is.
    for (const auto &[name, tab] :
         {std::pair{"ActivityInvoiceSettings_more", 6}, std::pair{"ActivityInvoiceSettings_pictures", 7}})
        add(QString::fromLatin1(name), [tab = tab] {
            ScreenHooks::open(QStringLiteral("ActivityInvoiceSettings"));
            if (auto *screen = qobject_cast<ActivityInvoiceSettings *>(Common::navigator()->top()))
                screen->tabs()->setCurrentIndex(tab);
        });
    add(QStringLiteral("ActivityInvoiceSignature"), [] {
        ScreenHooks::open(QStringLiteral("ActivityInvoiceSignature"));
        if (auto *pad = qobject_cast<ActivityInvoiceSignature *>(Common::navigator()->top())) {
            SignatureDrawing &d = pad->drawing();
            // The first stroke is drawn as a pen would, with a pressure. Forty steps of 8 take it
            // from x = 60 to x = 380, swinging up to 40 above and below y = 120. Start, points and
            // end have to carry the same pointer number, 1.
            d._startStroke(1, SignatureDrawing::Pointer::Stylus, QPointF(60, 120), 0.6);
            for (int i = 1; i <= 40; ++i)
                d._continueStroke(1, QPointF(60 + i * 8, 120 + 40 * std::sin(i / 4.0)));
            d._finishStroke(1);
            // The second stroke starts and ends in the same place without a move between, so it is
            // a dot, made by a finger and under a pointer number of its own.
            d._startStroke(2, SignatureDrawing::Pointer::Touch, QPointF(420, 90));
            d._finishStroke(2);
            // The strokes went into the drawing directly and not through the area's events, so the
            // area is asked to paint itself again.
            pad->area()->update();
        }
    });
    add(QStringLiteral("ActivityShippingLable"), [] {
        QVariantList ids;
        // Takes up to three sales that have not been removed. The column comes back as text, while
        // the screen is given numbers, so each id is converted on its way into the list.
        for (const QString &id : DB::db().queryColumn(
                 QStringLiteral("SELECT buy_sell_id FROM buy_sell WHERE remove = 0 ORDER BY id LIMIT 3")))
            ids << id.toLongLong();
        ScreenHooks::open(QStringLiteral("ActivityShippingLable"),
                          {{QStringLiteral("ids"), ids}, {QStringLiteral("flag"), false}});
    });
    // A stored A4 profile of 24 labels with every item shown, beside its preview, on each tab.
    const auto storedLabelProfile = [] {
        // Stores a profile under a new key on each call, so every tab and every showing works on a
        // profile of its own. The record's remaining fields keep their defaults, which is how all
        // items come to be shown.
        MyPaper p;
        p.name = QStringLiteral("برچسب قفسه");
        p.fixTitle = QStringLiteral("فروشگاه نمونه");
        p.paperTop = p.paperRight = p.paperBottom = p.paperLeft = 8;
        p.lableWidth = 48;
        p.lableHeight = 32;
        p.repeat = 24;
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, p);
        // store() works with the key, but the page is opened with the row's setting_id, so the id
        // is looked up by the key afterwards. The result is 0 if no row was found.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
        st.bind(1, key);
        return st.step() ? st.int64(0) : qint64(0);
    };
    for (int tab = 0; tab < 3; ++tab)
        addPage(QStringLiteral("ActivityLableSetting_a4_tab%1").arg(tab), [storedLabelProfile, tab] {
            auto *page = new ActivityLableSetting(storedLabelProfile());
            page->tabBar()->setCurrentIndex(tab);
            return page;
        });
    // The designer's canvas on a stand-in owner: the initial items with a turned date and a QR
    // code, the name selected with its handles; and the same zoomed in, without the border.
    const auto canvasHost = [](bool zoomed) {
        MyPaper paper;
        // The same function serves both pictures: the plain one has the border and normal size,
        // the zoomed one neither.
        paper.border = !zoomed;
        LabelTemplateLayout layout = LabelTemplateLayout::initial();
        LabelTemplateElement date;
        date.field = LabelField::date;
        date.x = 4;
        date.y = 46;
        date.width = 30;
        date.height = 6;
        // Turned the other way from the name item below, which gets 8 degrees, so both directions
        // are seen.
        date.rotation = -12;
        LabelTemplateElement qr;
        qr.field = LabelField::qr;
        qr.x = 74;
        qr.y = 36;
        qr.width = 20;
        qr.height = 20;
        qr.scale = 0.8;
        // Changes items of the initial layout by their index, so it relies on their order: item 1
        // is the name, and there must be at least three. The new items are appended afterwards,
        // which leaves these indexes as they were.
        layout.elements[1].width = 60;
        layout.elements[1].rotation = 8;
        layout.elements[2].alignment = QStringLiteral("right");
        layout.elements << date << qr;
        auto *host = new LabelCanvasHost(paper, layout);
        // The selection is set in the owner and not on the canvas, so the canvas has to be drawn
        // again for the handles to appear.
        host->selected = 1;
        host->redraw();
        // The zoom is set in the next turn of the event loop, when the canvas has its size in the
        // window. If the host is gone by then, the timer is dropped with it.
        if (zoomed)
            QTimer::singleShot(0, host, [host] { host->canvas()->setZoom(2); });
        return host;
    };
    addPage(QStringLiteral("LabelCanvas"), [canvasHost] { return canvasHost(false); });
    addPage(QStringLiteral("LabelCanvas_zoomed"), [canvasHost] { return canvasHost(true); });
    // The thermal label printer's sheet: the printer used last first (twice), then the others.
    add(QStringLiteral("LableThermalPrinter._showPicker"), [] {
        // The list covers the cases the sheet has to tell apart: two devices of the same name but
        // different kind, one without a name, and one without an address. The name passed in as
        // last used fits the first two, which is why both come first.
        const QList<EscPos::Device> devices{
            {EscPos::Kind::Bluetooth, QStringLiteral("XP-365B"), QStringLiteral("00:11:22:33:44:55"), 0},
            {EscPos::Kind::BluetoothLe, QStringLiteral("XP-365B"), QStringLiteral("00:11:22:33:44:56"), 0},
            {EscPos::Kind::Network, QStringLiteral("192.168.1.40:9100"), QStringLiteral("192.168.1.40"), 9100},
            {EscPos::Kind::Usb, QStringLiteral("lp0"), QStringLiteral("/dev/usb/lp0"), 0},
            {EscPos::Kind::BluetoothLe, QString(), QStringLiteral("00:11:22:33:44:57"), 0},
            {EscPos::Kind::Other, QStringLiteral("Label printer"), QString(), 0}};
        LableThermalPrinter::_showPicker(Common::hostWindow(), devices, QStringLiteral("XP-365B"),
                                         [](const std::optional<EscPos::Device> &) {});
    });
    // The designer on a stored template, the name selected with its panel; and a new template.
    addPage(QStringLiteral("ActivityLabelDesigner"), [] {
        MyPaper p;
        p.name = QStringLiteral("برچسب قفسه");
        // Without a layout of its own a profile is no template; with the initial one stored in it,
        // the designer opens on a template that can be edited. It has to be set before the profile
        // is stored.
        p.customLayout = LabelTemplateLayout::initial();
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, p);
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
        st.bind(1, key);
        auto *page = new ActivityLabelDesigner(st.step() ? st.int64(0) : qint64(0));
        // Called as the canvas would on a click, so the panel of the selected item opens along
        // with the selection.
        page->canvas()->onSelect(1);
        return page;
    });
    // The new template with its panel scrolled to the item chips and the hint below them.
    addPage(QStringLiteral("ActivityLabelDesigner_new"), [] {
        auto *page = new ActivityLabelDesigner(0);
        // Scrolling needs the final positions of the chips, so it waits for the page to be shown
        // and laid out. The margins of 0 scroll just as far as is needed to bring the chip into
        // view.
        QTimer::singleShot(0, page, [page] {
            if (auto *scroll = qobject_cast<QScrollArea *>(page->controlPanel()))
                scroll->ensureWidgetVisible(page->chip(LabelField::qr), 0, 0);
        });
        return page;
    });
    add(QStringLiteral("SendTextPopup.payReciveSendText"),
        [] { SendTextPopup::payReciveSendText(Common::hostWindow(), firstId(QStringLiteral("pay_recive")), 0); });
    // Builds the argument from a condition. It is called inside the entries' lambdas, so the
    // record is looked up when the entry is shown, after the database has been filled. In the
    // conditions -1 is the shop: as receiver_id for money that came in, as payer_id for money paid
    // out.
    const auto payArgs = [](const QString &where) {
        return ScreenHooks::Args{{QStringLiteral("pay_recive_id"), firstId(QStringLiteral("pay_recive"), where)}};
    };
    add(QStringLiteral("ActivityViewPayResive_receipt"), [payArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewPayResive"),
                          payArgs(QStringLiteral("receiver_id = -1 AND fund_acc_id = 1")));
    });
    add(QStringLiteral("ActivityViewPayResive_payment"), [payArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewPayResive"), payArgs(QStringLiteral("payer_id = -1")));
    });
    // The voucher of a receipt from a person, on A4 with its margin and orientation controls,
    // on a roll, and of a cheque.
    const auto openResid = [](const QString &paper, const QString &table, const QString &where) {
        // The voucher has a paper setting apart from that of the invoice, so the two groups of
        // print entries do not affect each other. It is written before the screen opens.
        MyPreferences::getPrefrences().setString(Login::getLoginUserName() + QStringLiteral("__selectedPaperSizeResid"),
                                                 paper);
        const qint64 id = firstId(table, where);
        const bool cheque = table == QLatin1String("cheque");
        // Exactly one of the two record ids is set, depending on the table, and the other is 0;
        // that tells the screen whether it prints a payment or a cheque.
        ScreenHooks::open(QStringLiteral("ActivityChapResid"),
                          {{QStringLiteral("pay_recive_id"), cheque ? qint64(0) : id},
                           {QStringLiteral("person_id"), qint64(0)},
                           {QStringLiteral("cheque_id"), cheque ? id : qint64(0)}});
    };
    add(QStringLiteral("ActivityChapResid_payment"), [openResid] {
        openResid(QStringLiteral("A4"), QStringLiteral("pay_recive"), QStringLiteral("receiver_id = -1"));
    });
    add(QStringLiteral("ActivityChapResid_roll"), [openResid] {
        openResid(QStringLiteral("8cm"), QStringLiteral("pay_recive"), QStringLiteral("payer_id = -1"));
    });
    add(QStringLiteral("ActivityChapResid_cheque"),
        [openResid] { openResid(QStringLiteral("A5"), QStringLiteral("cheque"), QStringLiteral("1")); });
    // The print hub, and the product label screen for the first three products on A4 in the
    // default profile (its links left as they are: no QR code is asked for here).
    add(QStringLiteral("ActivityChapkhane"), [] { ScreenHooks::open(QStringLiteral("ActivityChapkhane")); });
    add(QStringLiteral("ActivityChapLable"), [] {
        QStringList keys;
        // Takes the first three products in the order of their rows, without looking at whether
        // they were removed or archived.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product ORDER BY id LIMIT 3"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        MyPaper paper;
        paper.name = QStringLiteral("برچسب قفسه");
        paper.qr = false;
        paper.repeat = 2;
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, paper);
        SqlStatement id = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
        id.bind(1, key);
        // The profile to print with is chosen through a static setter, not through the arguments,
        // so it has to be set before the screen is opened.
        ActivityChapLable::setSelectedProfile(id.step() ? id.int64(0) : 0);
        ScreenHooks::open(QStringLiteral("ActivityChapLable"), {{QStringLiteral("keys"), keys}});
    });
    add(QStringLiteral("ActivityViewPayResive.openBottomSheet_receipt"), [payArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                          payArgs(QStringLiteral("receiver_id = -1 AND fund_acc_id = 1")));
    });
    // A sale of its own, made once: lines of a product, a variant and a free row, a percentage
    // discount, a receipt and a cheque, a tracking code.
    const auto viewedSale = [] {
        // Run once, so the view and its bottom sheet show the same sale. This one is separate from
        // saleWithLines() because it needs what a view can show: a discount, tax, a number,
        // payments and a tracking code.
        static const qint64 sale = [] {
            const qint64 customer = firstId(QStringLiteral("person"));
            const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                         {{"buyer_id", customer},
                                          {"seller_id", qint64(-1)},
                                          {"off_percent", "5"},
                                          {"have_tax", qint64(1)},
                                          {"invoice_number", qint64(1042)},
                                          {"tracking_code", "TRK-22045871"},
                                          {"invoice_info", QStringLiteral("تحویل در محل")},
                                          {"date_time", QStringLiteral("1405/09/24 - 10:30:00")}},
                                         true);
            // The stored price is the fee after discount and tax: 4,000 less 10 percent is 3,600,
            // and 9 percent tax on that is 324, which gives 3,924. Twelve pieces come to 47,088.
            // The price is written by hand, so it has to follow any change of fee, discount or
            // tax.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"output", "12"},
                        {"fee", "4000"},
                        {"off_percent", "10"},
                        {"tax", "9"},
                        {"price", "3924"},
                        {"invoice_row_id", 1}},
                       true);
            // Neither discount nor tax, so price and fee are equal. With the first line the goods
            // and services come to 47,088 + 150,000 = 197,088, before the sale's own discount of 5
            // percent.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"name", QStringLiteral("هزینه ارسال")},
                        {"unit", QStringLiteral("سرویس")},
                        {"output", "1"},
                        {"fee", "150000"},
                        {"price", "150000"},
                        {"invoice_row_id", 2},
                        {"invoice_info", QStringLiteral("پست پیشتاز")}},
                       true);
            // Tied to the sale by buy_sell_id, so it counts as a payment of this invoice. It goes
            // from the customer to the shop and into the first cash box. The cheque below is tied
            // in the same way, which gives the view two kinds of payment.
            DB::insert(QStringLiteral("pay_recive"),
                       {{"buy_sell_id", id},
                        {"payer_id", customer},
                        {"receiver_id", qint64(-1)},
                        {"fund_acc_id", qint64(1)},
                        {"amount", "100000"},
                        {"date_time", QStringLiteral("1405/09/24 - 10:31:00")}},
                       true);
            DB::insert(QStringLiteral("cheque"),
                       {{"buy_sell_id", id},
                        {"payer_id", customer},
                        {"receiver_id", qint64(-1)},
                        {"amount", "50000"},
                        {"is_passed", qint64(1)},
                        {"due_date", "1405/10/24"}},
                       true);
            return id;
        }();
        return sale;
    };
    add(QStringLiteral("ActivityViewBuySell_sale"), [viewedSale] {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{"buy_sell_id", viewedSale()}});
    });
    add(QStringLiteral("ActivityViewBuySell_purchase"), [] {
        // A purchase of its own, made once, partly paid.
        static const qint64 purchase = [] {
            const qint64 supplier = firstId(QStringLiteral("person"));
            // Five pieces at 20,000 are 100,000; the fixed discount of 2,000 leaves 98,000, and
            // the payment of 50,000 below leaves 48,000 still owed to the supplier. For a purchase
            // the shop, -1, is the buyer and also the payer.
            const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                         {{"buyer_id", qint64(-1)},
                                          {"seller_id", supplier},
                                          {"off", "2000"},
                                          {"invoice_number", qint64(311)},
                                          {"date_time", QStringLiteral("1405/09/20 - 16:05:00")}},
                                         true);
            // Bought goods come in, so the quantity is in "input" here, where the sales above have
            // "output".
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"input", "5"},
                        {"fee", "20000"},
                        {"price", "20000"},
                        {"invoice_row_id", 1}},
                       true);
            DB::insert(QStringLiteral("pay_recive"),
                       {{"buy_sell_id", id},
                        {"payer_id", qint64(-1)},
                        {"receiver_id", supplier},
                        {"fund_acc_id", qint64(1)},
                        {"amount", "50000"}},
                       true);
            return id;
        }();
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{"buy_sell_id", purchase}});
    });
    // A sale whose first line's price has more digits than a double holds (as the server may
    // store it), beside an ordinary line: every digit shows in the view and in the editor.
    const auto longSale = [] {
        static const qint64 sale = [] {
            const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                         {{"buyer_id", firstId(QStringLiteral("person"))},
                                          {"seller_id", qint64(-1)},
                                          {"invoice_number", qint64(1077)},
                                          {"date_time", QStringLiteral("1405/09/25 - 09:15:00")}},
                                         true);
            // The amounts are passed as text. A double keeps about 15 to 17 digits, so as a number
            // this value would turn into 100000000000000000000000 before it reached the database,
            // and the entry would show nothing of what it is for.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"output", "2.0"},
                        {"fee", "99999999999999999999999.0"},
                        {"price", "99999999999999999999999.0"},
                        {"invoice_row_id", 1}},
                       true);
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"name", QStringLiteral("هزینه ارسال")},
                        {"unit", QStringLiteral("سرویس")},
                        {"output", "1.0"},
                        {"fee", "150000.0"},
                        {"price", "150000.0"},
                        {"invoice_row_id", 2}},
                       true);
            return id;
        }();
        return sale;
    };
    add(QStringLiteral("ActivityViewBuySell_long_amounts"), [longSale] {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{"buy_sell_id", longSale()}});
    });
    add(QStringLiteral("ActivityAddOrEditBuySell_long_amounts"), [longSale] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{QStringLiteral("buy_sell_id"), longSale()}});
    });
    // A customer's sale of one line priced 23 nines, settled by one receipt of the whole amount
    // into the first cash box, and a received cheque of 18 digits: every digit shows in the
    // sale's view and editor, the person's report and the cash box's report.
    const auto longSettledSale = [] {
        static const qint64 sale = [] {
            const QString amount = QStringLiteral("99999999999999999999999.0");
            // The customer is new and belongs to this sale, so the huge amounts stay with one
            // person and do not change the balances of the fixture's persons. The name is used
            // again further down to find the person.
            const qint64 customer =
                DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("پخش عمده البرز")}}, true);
            const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                         {{"buyer_id", customer},
                                          {"seller_id", qint64(-1)},
                                          {"invoice_number", qint64(1078)},
                                          {"date_time", QStringLiteral("1405/09/25 - 10:30:00")}},
                                         true);
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"output", "1.0"},
                        {"fee", amount},
                        {"price", amount},
                        {"invoice_row_id", 1}},
                       true);
            // The receipt has the same amount as the single line, so the sale is settled exactly:
            // the remainder has to come out as 0, which rounding on either side would spoil.
            const qint64 receipt = DB::insert(QStringLiteral("pay_recive"),
                                              {{"buy_sell_id", id},
                                               {"payer_id", customer},
                                               {"receiver_id", qint64(-1)},
                                               {"fund_acc_id", qint64(1)},
                                               {"amount", amount},
                                               {"date_time", QStringLiteral("1405/09/25 - 10:31:00")}},
                                              true);
            // Not tied to the sale, as it has no buy_sell_id; it belongs to the customer alone and
            // so shows in the person's report without changing what the sale has left to pay.
            DB::insert(QStringLiteral("cheque"),
                       {{"payer_id", customer},
                        {"receiver_id", qint64(-1)},
                        {"amount", QStringLiteral("9999999999999999.99")},
                        {"is_passed", qint64(1)},
                        {"cheque_number", QStringLiteral("552301")},
                        {"due_date", QStringLiteral("1405/10/30")},
                        {"date_time", QStringLiteral("1405/09/26 - 09:00:00")}},
                       true);
            // The rows were inserted directly, so the figures derived from them are worked out
            // now: first for the receipt, then for the sale that the receipt pays.
            Pay_Recive::update(receipt);
            Buy_Sell::update(id);
            return id;
        }();
        return sale;
    };
    add(QStringLiteral("ActivityViewBuySell_long_settled"), [longSettledSale] {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{"buy_sell_id", longSettledSale()}});
    });
    add(QStringLiteral("ActivityAddOrEditBuySell_long_settled"), [longSettledSale] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buy_sell_id"), longSettledSale()}});
    });
    // The persons tab and the person picker with that sale in: the side panel's last sale and
    // receipt, and the customer's balance in the picker, show every digit.
    const auto longCustomer = [longSettledSale] {
        // Called for its records and not for its id: it makes sure that the customer exists before
        // the search by name on the next line. The name there has to be the same as in the insert.
        longSettledSale();
        const qint64 customer = firstId(QStringLiteral("person"), QStringLiteral("name = 'پخش عمده البرز'"));
        // Works out the person's stored balance from the sale, receipt and cheque, so that the
        // person picker has a figure to show.
        Person::update(customer, false);
        return customer;
    };
    add(QStringLiteral("ActivityMain_persons_long_amounts"), [longCustomer] {
        longCustomer();
        openMain(ActivityMain::Persons);
    });
    addPage(QStringLiteral("ActivitySelect_person_long_balance"), [longCustomer] {
        longCustomer();
        ActivitySelect::Options o;
        o.kind = QStringLiteral("person");
        return new ActivitySelect(o);
    });
    add(QStringLiteral("ActivityViewBuySell.openBottomSheet_sale"), [viewedSale] {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell.openBottomSheet"), {{"buy_sell_id", viewedSale()}});
    });
    add(QStringLiteral("ActivityAddOrEditPayRecive_new_receipt"), [] {
        // A receipt is told from a payment by its parties: with the shop, -1, as receiver the form
        // is one for money coming in. No pay_recive_id is given, so it opens empty.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPayRecive"),
                          {{QStringLiteral("payer_id"), firstId(QStringLiteral("person"))},
                           {QStringLiteral("receiver_id"), qint64(-1)}});
    });
    add(QStringLiteral("ActivityAddOrEditPayRecive_edit_payment"), [] {
        // Looks for a payment the shop has made. The payer is passed along with the id, so that
        // the form opens as a payment.
        const qint64 id = firstId(QStringLiteral("pay_recive"), QStringLiteral("payer_id = -1"));
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPayRecive"),
                          {{QStringLiteral("payer_id"), qint64(-1)}, {QStringLiteral("pay_recive_id"), id}});
    });
    // A bank account with its details, a transfer into it from the first cash box and a paid
    // cost with its group, made once.
    const auto holderRecords = [] {
        // Unlike the other sample records this id is kept in a plain static and checked before
        // use, so the records are made again when the database has been changed for another.
        static qint64 bank = 0;
        // The remembered id holds as long as the database is open and the row under it is still a
        // bank account, type 2. A cash box or nothing under the same id, as after a fresh account,
        // leads to new records.
        if (bank > 0 && DB::isOpen()
            && Tables::getIntValue(QStringLiteral("fund_acc"), QStringLiteral("type"), bank) == 2)
            return bank;
        // Records are made through the program's own editing functions here and not by plain
        // inserts, so balances and the linked rows come about as they do when a user saves. The
        // arguments ask for the form of a new holder, id 0, of type 2, a bank account.
        HolderEditing::Form h = HolderEditing::open(2, 0);
        h.name = QStringLiteral("بانک ملت");
        h.ownerName = QStringLiteral("فروشگاه کستروا");
        h.accountNumber = QStringLiteral("4455-12-889");
        h.cardNumber = QStringLiteral("6037 9911 9999 9990");
        h.shabaNumber = QStringLiteral("IR120170000000445512889001");
        h.bankBranch = QStringLiteral("شعبه مرکزی");
        h.openingBalance = QStringLiteral("1500000");
        bank = HolderEditing::save(h);
        // A deposit into the bank whose other side is holder 1, the first cash box, so it is
        // stored as a transfer. With the opening balance of 1,500,000 the account then stands at
        // 1,620,000.
        MovementEditing::Form t = MovementEditing::open(MovementEditing::Side::Deposit, 0, bank);
        t.other = 1;
        t.amount = QStringLiteral("120000");
        t.info = QStringLiteral("انتقال از صندوق");
        MovementEditing::save(t);
        CostEditing::GroupForm g;
        g.name = QStringLiteral("قبوض");
        CostEditing::Form c = CostEditing::open(0);
        c.name = QStringLiteral("قبض برق");
        // The group is saved here, in the middle of filling in the cost, because the cost needs
        // the id that saving returns.
        c.groupId = CostEditing::saveGroup(g);
        c.amount = QStringLiteral("85000");
        c.fromDate = QStringLiteral("1405/08/01");
        c.toDate = QStringLiteral("1405/08/30");
        CostEditing::save(c);
        return bank;
    };
    add(QStringLiteral("ActivityAddOrEditFund_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditFund"), {{QStringLiteral("fund_acc_id"), qint64(0)}});
    });
    add(QStringLiteral("ActivityAddOrEditAcc_edit"), [holderRecords] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditAcc"), {{QStringLiteral("fund_acc_id"), holderRecords()}});
    });
    add(QStringLiteral("ActivityAddOrEditAcc_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditAcc"), {{QStringLiteral("fund_acc_id"), qint64(0)}});
    });
    add(QStringLiteral("ActivityViewFund"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewFund"), {{QStringLiteral("fund_acc_id"), qint64(1)}});
    });
    add(QStringLiteral("ActivityViewAcc"), [holderRecords] {
        ScreenHooks::open(QStringLiteral("ActivityViewAcc"), {{QStringLiteral("fund_acc_id"), holderRecords()}});
    });
    add(QStringLiteral("ActivityViewFund.openBottomSheet"), [holderRecords] {
        // The default cash box's sheet: five entries.
        holderRecords();
        // Holder 1 exists in every fresh account. The records are made beforehand so that the
        // transfer out of this box is part of what the sheet belongs to.
        ScreenHooks::open(QStringLiteral("ActivityViewFund.openBottomSheet"),
                          {{QStringLiteral("fund_acc_id"), qint64(1)}});
    });
    add(QStringLiteral("ActivityViewAcc.openBottomSheet"), [holderRecords] {
        ScreenHooks::open(QStringLiteral("ActivityViewAcc.openBottomSheet"),
                          {{QStringLiteral("fund_acc_id"), holderRecords()}});
    });
    add(QStringLiteral("ActivityAddOrEditDeposit_transfer"), [holderRecords] {
        const qint64 bank = holderRecords();
        // A deposit that is one side of a transfer has the id of the matching withdrawal in
        // withdrawal_id; a plain deposit has none. The second condition picks the one that went
        // into this bank.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditDeposit"),
                          {{QStringLiteral("deposit_id"),
                            firstId(QStringLiteral("deposit"),
                                    QStringLiteral("withdrawal_id > 0 AND fund_acc_id = ") + QString::number(bank))}});
    });
    add(QStringLiteral("ActivityAddOrEditWithdrawal_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditWithdrawal"),
                          {{QStringLiteral("withdrawal_id"), qint64(0)}, {QStringLiteral("fund_acc_id"), qint64(1)}});
    });
    add(QStringLiteral("ActivityViewDeposit_transfer"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(
            QStringLiteral("ActivityViewDeposit"),
            {{QStringLiteral("deposit_id"), firstId(QStringLiteral("deposit"), QStringLiteral("withdrawal_id > 0"))}});
    });
    add(QStringLiteral("ActivityViewWithdrawal_cost"), [holderRecords] {
        holderRecords();
        // The records include two withdrawals: the one of the transfer and the one of the cost.
        // The condition on cost_id picks the latter.
        ScreenHooks::open(
            QStringLiteral("ActivityViewWithdrawal"),
            {{QStringLiteral("withdrawal_id"), firstId(QStringLiteral("withdrawal"), QStringLiteral("cost_id > 0"))}});
    });
    add(QStringLiteral("ActivityViewDeposit.openBottomSheet"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(
            QStringLiteral("ActivityViewDeposit.openBottomSheet"),
            {{QStringLiteral("deposit_id"), firstId(QStringLiteral("deposit"), QStringLiteral("withdrawal_id > 0"))}});
    });
    add(QStringLiteral("ActivityViewWithdrawal.openBottomSheet"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(
            QStringLiteral("ActivityViewWithdrawal.openBottomSheet"),
            {{QStringLiteral("withdrawal_id"), firstId(QStringLiteral("withdrawal"), QStringLiteral("cost_id > 0"))}});
    });
    add(QStringLiteral("ActivityAddOrEditCost_edit"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCost"),
                          {{QStringLiteral("cost_id"), firstId(QStringLiteral("cost"))}});
    });
    add(QStringLiteral("ActivityAddOrEditCost_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCost"), {{QStringLiteral("cost_id"), qint64(0)}});
    });
    add(QStringLiteral("ActivityViewCost"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(QStringLiteral("ActivityViewCost"),
                          {{QStringLiteral("cost_id"), firstId(QStringLiteral("cost"))}});
    });
    add(QStringLiteral("ActivityViewCost.openBottomSheet"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(QStringLiteral("ActivityViewCost.openBottomSheet"),
                          {{QStringLiteral("cost_id"), firstId(QStringLiteral("cost"))}});
    });
    add(QStringLiteral("ActivityAddOrEditCostGroup_edit"), [holderRecords] {
        holderRecords();
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCostGroup"),
                          {{QStringLiteral("cost_group_id"), firstId(QStringLiteral("cost_group"))}});
    });
    // The quick product panel shows only in its own entry.
    const auto speedPanel = [](bool on) {
        // The setting is stored for the user and outlives the entry that writes it, so the editor
        // entries that must not show the panel switch it off themselves. They cannot count on
        // being shown before the one that switches it on.
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("showSpeedPanell"),
                                 on ? QStringLiteral("1") : QStringLiteral("0"));
    };
    add(QStringLiteral("ActivityAddOrEditBuySell_new_sale"), [speedPanel] {
        speedPanel(false);
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buyer_id"), firstId(QStringLiteral("person"))},
                           {QStringLiteral("seller_id"), qint64(-1)}});
    });
    add(QStringLiteral("ActivityAddOrEditBuySell_new_purchase"), [speedPanel] {
        speedPanel(false);
        // The buyer is the shop, which makes it a purchase, and the seller is 0, so the form opens
        // with no supplier chosen yet.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buyer_id"), qint64(-1)}, {QStringLiteral("seller_id"), qint64(0)}});
    });
    add(QStringLiteral("ActivityAddOrEditBuySell_edit_sale"), [speedPanel] {
        speedPanel(false);
        ScreenHooks::open(
            QStringLiteral("ActivityAddOrEditBuySell"),
            {{QStringLiteral("buy_sell_id"), firstId(QStringLiteral("buy_sell"), QStringLiteral("seller_id = -1"))}});
    });
    add(QStringLiteral("ActivityAddOrEditBuySell_speed_panel"), [speedPanel] {
        speedPanel(true);
        // The chosen products are kept as one text with a # before each id: 3, 5 and 8 give
        // "#3#5#8". Unlike the tag lists above there is no # at the end.
        QString items;
        // Products with variants are left out, as the panel adds a product with a single press and
        // could not ask which variant is meant.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id FROM product WHERE remove = 0 AND product_id NOT IN (SELECT product_id FROM sku) ORDER BY id LIMIT 7"));
        while (st.step())
            items += QLatin1Char('#') + QString::number(st.int64(0));
        Settings::setString(QStringLiteral("speed_panel_products"), items, false);
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buyer_id"), firstId(QStringLiteral("person"))},
                           {QStringLiteral("seller_id"), qint64(-1)}});
    });
    add(QStringLiteral("ActivityAddOrEditProductBack_sale_return"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductBack"),
                          {{QStringLiteral("buyer_id"), firstId(QStringLiteral("person"))},
                           {QStringLiteral("seller_id"), qint64(-1)}});
    });
    // A return of two of that sale's product line and one unlinked line, made once.
    add(QStringLiteral("ActivityAddOrEditProductBack_edit"), [] {
        // Written once and then opened for editing at each showing. saleWithLines() is called in
        // here, so the sale being returned is in the database before the return refers to it.
        static const qint64 id = [] {
            ReturnSave::Request r;
            r.buyer = firstId(QStringLiteral("person"));
            r.seller = -1;
            r.dateTime = QStringLiteral("1405/09/25 - 11:00:00");
            r.invoiceInfo = QStringLiteral("مرجوعی بخشی از فاکتور آذر");
            ListStruct linked;
            linked.product_id = firstId(QStringLiteral("product"));
            linked.name = Tables::getStringValue(QStringLiteral("product"), QStringLiteral("name"), linked.product_id);
            // back_attach_id ties the returned line to the movement row of the sale. The condition
            // product_id > 0 passes over the free row for the shipping, which belongs to the same
            // sale.
            linked.back_attach_id = firstId(QStringLiteral("in_out"),
                                            QStringLiteral("buy_sell_id = %1 AND product_id > 0").arg(saleWithLines()));
            linked.fee = 4000;
            linked.count = 2;
            // Copied after the first line has been filled in, so product, name and fee are the
            // same; then the tie to the sale is cut and the quantity lowered. With 2 and 1 pieces
            // at 4,000 the return comes to 12,000.
            ListStruct loose = linked;
            loose.back_attach_id = 0;
            loose.count = 1;
            r.lines = {linked, loose};
            return ReturnSave::write(r);
        }();
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductBack"), {{QStringLiteral("back_buy_sell_id"), id}});
    });
    // The editor's gear, and the three sales with a second one open. No draft auto-save lands
    // during a long run, so no later new sale is offered one.
    ActivityAddOrEditBuySellState::autoSaveIntervalMs = 24 * 3600 * 1000;
    // Opens an empty sale or purchase and returns its page. The event loop gets a turn before the
    // page is fetched from the top of the navigator. The result is null if there is no navigator
    // or another page is on top, so callers check it.
    const auto editorOnTop = [](bool purchase) {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buyer_id"), purchase ? qint64(-1) : firstId(QStringLiteral("person"))},
                           {QStringLiteral("seller_id"), purchase ? qint64(0) : qint64(-1)}});
        QCoreApplication::processEvents();
        return qobject_cast<ActivityAddOrEditBuySell *>(Common::navigator() ? Common::navigator()->top() : nullptr);
    };
    add(QStringLiteral("ActivityAddOrEditBuySell.sellSettingsPopup"), [editorOnTop, speedPanel] {
        speedPanel(false);
        if (ActivityAddOrEditBuySell *page = editorOnTop(false))
            page->sellSettingsPopup();
    });
    add(QStringLiteral("ActivityAddOrEditBuySell.buySettingsPopup"), [editorOnTop, speedPanel] {
        speedPanel(false);
        if (ActivityAddOrEditBuySell *page = editorOnTop(true))
            page->buySettingsPopup();
    });
    add(QStringLiteral("ActivityThreeSaleSessions_second"), [speedPanel] {
        speedPanel(false);
        ScreenHooks::open(QStringLiteral("ActivityThreeSaleSessions"),
                          {{QStringLiteral("buyer_id"), firstId(QStringLiteral("person"))}});
        QCoreApplication::processEvents();
        // The page is fetched after a turn of the event loop, and if it is there its second sale,
        // index 1, is opened. The first one keeps the customer given in the arguments.
        if (auto *screen =
                qobject_cast<ActivityThreeSaleSessions *>(Common::navigator() ? Common::navigator()->top() : nullptr))
            screen->_selectSale(1);
    });
    // Three cheques made once: a received one due in ten days, endorsed; a paid one passed from a
    // bank account; a received one that bounced.
    const auto chequeArgs = [](const QString &where) {
        // The static flag is there for its side effect: the three cheques are inserted on the
        // first call and not again. The condition, in contrast, is evaluated on each call, so the
        // entries can ask for different cheques.
        static const bool seeded = [] {
            const qint64 customer = firstId(QStringLiteral("person"));
            // A second person, different from the first, so that a cheque can be passed on or paid
            // to somebody other than the one it came from.
            const qint64 other = firstId(QStringLiteral("person"), QStringLiteral("person_id <> %1").arg(customer));
            const qint64 bank = firstId(QStringLiteral("fund_acc"), QStringLiteral("type = 2"));
            const auto put = [](KeyValues values) { DB::insert(QStringLiteral("cheque"), values, true); };
            // is_passed gives the state: 1 for a cheque still waiting, 2 for one that was passed,
            // 3 for one that bounced. The due date is counted from today and not fixed, so the
            // cheque is still ten days away whenever the gallery is run. transfer_to_id is what
            // makes it an endorsed one.
            put({{"payer_id", customer},
                 {"receiver_id", qint64(-1)},
                 {"name", Person::getName(customer)},
                 {"amount", "12500000"},
                 {"is_passed", qint64(1)},
                 {"due_date", MyDate::dateAddDay(MyDate::currentDate(), 10)},
                 {"cheque_number", "4471203"},
                 {"bank_name", QStringLiteral("ملت")},
                 {"transfer_to_id", other},
                 {"transfer_date_time", MyDate::currentDateTime()},
                 {"date_time", MyDate::currentDateTime()},
                 {"info", QStringLiteral("بابت فاکتور آذر")}});
            // Written by the shop, -1 as payer, and drawn on a bank account. firstId() gives 0 for
            // the account when no bank account is in the database yet.
            put({{"payer_id", qint64(-1)},
                 {"receiver_id", other},
                 {"name", Person::getName(other)},
                 {"amount", "3200000"},
                 {"fund_acc_id", bank},
                 {"is_passed", qint64(2)},
                 {"due_date", MyDate::currentDate()},
                 {"cheque_number", "900112"},
                 {"bank_name", QStringLiteral("صادرات")},
                 {"date_time", MyDate::currentDateTime()}});
            put({{"payer_id", customer},
                 {"receiver_id", qint64(-1)},
                 {"name", Person::getName(customer)},
                 {"amount", "800000"},
                 {"is_passed", qint64(3)},
                 {"due_date", MyDate::currentDate()},
                 {"date_time", MyDate::currentDateTime()}});
            return true;
        }();
        Q_UNUSED(seeded);
        return ScreenHooks::Args{{QStringLiteral("cheque_id"), firstId(QStringLiteral("cheque"), where)}};
    };
    add(QStringLiteral("ActivityViewCheque_received"), [chequeArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewCheque"),
                          chequeArgs(QStringLiteral("receiver_id = -1 AND is_passed = 1")));
    });
    add(QStringLiteral("ActivityViewCheque_passed"), [chequeArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewCheque"), chequeArgs(QStringLiteral("is_passed = 2")));
    });
    add(QStringLiteral("ActivityViewCheque.openBottomSheet"), [chequeArgs] {
        ScreenHooks::open(QStringLiteral("ActivityViewCheque.openBottomSheet"), chequeArgs(QStringLiteral("1")));
    });
    add(QStringLiteral("ActivityAddOrEditCheque_new_received"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"),
                          {{QStringLiteral("payer_id"), firstId(QStringLiteral("person"))},
                           {QStringLiteral("receiver_id"), qint64(-1)}});
    });
    add(QStringLiteral("ActivityAddOrEditCheque_edit_paid"), [chequeArgs] {
        // Goes through chequeArgs() even though just the number is needed, so that the cheques are
        // certain to exist before one is looked up.
        const qint64 id = chequeArgs(QStringLiteral("payer_id = -1")).value(QStringLiteral("cheque_id")).toLongLong();
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"), {{QStringLiteral("cheque_id"), id},
                                                                      {QStringLiteral("payer_id"), qint64(-1)},
                                                                      {QStringLiteral("receiver_id"), qint64(-1)}});
    });
    add(QStringLiteral("ActivityChequeFilter"), [] {
        // The filter travels as a value inside a QVariant, since the arguments of a screen are
        // variants. It has two state groups and the days of one month set, so the form opens with
        // choices to show.
        ScreenHooks::open(
            QStringLiteral("ActivityChequeFilter"),
            {{QStringLiteral("filter"), QVariant::fromValue(ChequeFilter{.groupIds = {1, 4},
                                                                         .dueFrom = QStringLiteral("1405/09/01"),
                                                                         .dueTo = QStringLiteral("1405/09/30")})}});
    });
    add(QStringLiteral("SendTextPopup.sendTextBySMS_Share"), [] {
        SendTextPopup::sendTextBySMS_Share(Common::hostWindow(), QStringLiteral("با تشکر از خرید شما"),
                                           QStringLiteral("09121234567"));
    });
    // The online shop's forms as the demo shop fills them; nothing is asked of a server.
    {
        // The settings screen, one page per tab, on the demo shop's record.
        const QStringList tabNames = {QString(),
                                      QStringLiteral(".shop"),
                                      QStringLiteral(".payment"),
                                      QStringLiteral(".shipping"),
                                      QStringLiteral(".other"),
                                      QStringLiteral(".featured"),
                                      QStringLiteral(".online"),
                                      QStringLiteral(".look")};
        // A tab's place in the list is also its index in the page. The first suffix is empty, so
        // tab 0 is registered under the plain name of the screen and the other seven under the
        // name with a suffix.
        for (int tab = 0; tab < tabNames.size(); ++tab)
            addPage(QStringLiteral("ActivityOnlineShop") + tabNames[tab], [tab] {
                // The settings are made inside the lambda, when the page is shown, because the
                // featured products below are looked up in the database, which need not be there
                // during registration.
                ShopSettings s;
                s.setValue(QStringLiteral("name"), QStringLiteral("چای و دمنوش بهار"));
                s.setValue(QStringLiteral("shop_id"), QStringLiteral("bahar_tea"));
                s.setValue(QStringLiteral("mobile"), QStringLiteral("09121234567"));
                s.setValue(QStringLiteral("address"), QStringLiteral("تهران، خیابان ولیعصر، پلاک ۱۲"));
                s.setValue(QStringLiteral("site"), QStringLiteral("shop.example"));
                s.setValue(QStringLiteral("shipping_type"), QStringLiteral("4"));
                s.setValue(QStringLiteral("shipping_static_price"), QStringLiteral("45000"));
                s.setValue(QStringLiteral("shipping_weight_price"), QStringLiteral("12000"));
                s.setValue(QStringLiteral("min_price"), QStringLiteral("150000"));
                // The featured goods in one text, each followed by a #. With products 1 and 2 it
                // reads product1#product2#sku7#. The second search leaves out the first product's
                // id, so two different products are named.
                s.setValue(
                    QStringLiteral("shegeft_angiz"),
                    QStringLiteral("product%1#product%2#sku7#")
                        .arg(firstId(QStringLiteral("product")))
                        .arg(firstId(QStringLiteral("product"),
                                     QStringLiteral("product_id <> %1").arg(firstId(QStringLiteral("product"))))));
                auto *page = new ActivityOnlineShop(s);
                // The page may be without tabs, so they are checked before one is chosen.
                if (page->tabs())
                    page->tabs()->setCurrentIndex(tab);
                return page;
            });
    }
    addPage(QStringLiteral("ActivityOnlineSliders"), [] {
        // The addresses are in a domain reserved for examples, so no picture can arrive and the
        // page shows its slides without one.
        return new ActivityOnlineSliders(QList<Slider>{
            {QStringLiteral("https://shop.example/img/slide-1.jpg"), QStringLiteral("https://shop.example/p/12")},
            {QStringLiteral("https://shop.example/img/slide-2.jpg"), QStringLiteral("https://shop.example/c/3")}});
    });
    addPage(QStringLiteral("ActivityOnlineOffCodes"), [] {
        return new ActivityOnlineOffCodes(QList<OffCode>{{QStringLiteral("YALDA"), QStringLiteral("15")},
                                                         {QStringLiteral("WELCOME"), QStringLiteral("5.5")}});
    });
    // The text-message templates as the panel answers them: one approved, one waiting, one
    // refused with the reviewer's remark; nothing is asked of a server.
    const auto smsDraft = [] {
        // The texts have their placeholders in braces, which the previews fill in. The length
        // limit is kept low at 35, so that the samples come near it and the counters have
        // something to show.
        SmsPanelRequests::PanelDraft d;
        d.sellBody = QStringLiteral("فاکتور شما به مبلغ {price} ثبت شد.");
        d.reciveBody = QStringLiteral("مبلغ {price} از شما دریافت شد.");
        d.debtBody = QStringLiteral("مانده حساب شما {debt} است.");
        d.maxLength = 35;
        // Filled by position, so the order of the record's fields matters. The fifth value is the
        // state of the review: "1" approved here, "0" waiting in the next, "2" refused in the
        // last, which also has the remark as its sixth value.
        d.sell = {true,
                  true,
                  QStringLiteral("با تشکر از خرید شما"),
                  QStringLiteral("فروشگاه نمونه - 09120000000"),
                  QStringLiteral("1"),
                  QString(),
                  true,
                  false};
        d.recive = {true,
                    true,
                    QStringLiteral("با تشکر از پرداخت شما"),
                    QStringLiteral("فروشگاه نمونه - 09120000000"),
                    QStringLiteral("0"),
                    QString(),
                    false,
                    false};
        d.debt = {true,
                  true,
                  QStringLiteral("مشتری گرامی"),
                  QStringLiteral("فروشگاه"),
                  QStringLiteral("2"),
                  QStringLiteral("نام فروشگاه و شماره موبایل در انتهای پیامک نیامده است."),
                  false,
                  false};
        return d;
    };
    addPage(QStringLiteral("ActivitySmsPanelDraft"), [smsDraft] { return new ActivitySmsPanelDraft(smsDraft()); });
    // The same page scrolled to its end: the review states under the previews.
    add(QStringLiteral("ActivitySmsPanelDraft_reviews"), [smsDraft] {
        auto *page = new ActivitySmsPanelDraft(smsDraft());
        Common::openActivity(page);
        // The end of a scroll bar is known when its contents have been laid out, and nested
        // layouts settle over several rounds of events. After a single round the maximum could
        // still be 0 and the page would stay at the top.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    });
    // The sends' answers as the user sees them; nothing is sent from the gallery.
    add(QStringLiteral("SmsPanel.sendSellSms"), [] { SmsPanel::showReply({200, "{}"}); });
    add(QStringLiteral("SmsPanel.sendReciveSms"), [] { SmsPanel::showReply({200, "draft_not_init"}); });
    add(QStringLiteral("SmsPanel.sendDebtSms"), [] {
        SmsPanel::showReply(
            {200, QStringLiteral("{\"message\":\"<bold>اعتبار<//bold> شما کم است: <b>۳</b> پیامک\"}").toUtf8()});
    });
    // The text-message list with sent messages in the three delivery states; its empty form;
    // a delivery check's answer and the summary of a group send. Nothing is asked of the panel.
    const auto smsSent = [] {
        SmsPanelRequests::ListPage page;
        page.remainingSms = 1250;
        const qint64 person = firstId(QStringLiteral("person"));
        // Read once, so that the ages of all the rows are counted from the same moment.
        const qint64 now = MyDate::now().toSecsSinceEpoch();
        // A small table of what differs between the messages; the loop below adds what they have
        // in common. "ago" is in seconds: 300 is five minutes, 7,200 two hours, 90,000 twenty-five
        // hours and 400,000 about four and a half days, so the list shows dates from minutes to
        // days old.
        const struct
        {
            qint64 id;
            const char *mobile;
            const char *kind;
            int state;
            qint64 ago;
        } rows[] = {{5012, "09121234567", "debt", 1, 300},
                    {5011, "09351112233", "sell", 0, 7200},
                    {5010, "09121234567", "recive", 7, 90000},
                    {5009, "<bold>0912</bold>", "other", 1, 400000}};
        // The last row has markup in place of a plain number, so the picture also shows how the
        // list writes a text with tags in it.
        for (const auto &r : rows) {
            SmsPanelRequests::SentMessage m;
            m.messageId = r.id;
            m.mobile = QString::fromUtf8(r.mobile);
            m.personId = person;
            m.sendDateTime = now - r.ago;
            m.draftKey = QString::fromLatin1(r.kind);
            m.deliveryState = r.state;
            page.messages.append(m);
        }
        return page;
    };
    addPage(QStringLiteral("ActivitySmsList"), [smsSent] { return new ActivitySmsList(smsSent()); });
    addPage(QStringLiteral("ActivitySmsList_empty"), [] {
        // A page without messages and with no credit left, which is set explicitly so that the
        // heading shows a 0.
        SmsPanelRequests::ListPage page;
        page.remainingSms = 0;
        return new ActivitySmsList(page);
    });
    add(QStringLiteral("ActivitySmsList_delivery"), [] {
        SmsPanelRequests::Delivery d;
        d.messageText = QStringLiteral("مشتری گرامی\nمانده حساب شما <bold>۱۲۰٬۰۰۰<//bold> تومان است.\nفروشگاه نمونه");
        d.sendDateTime = MyDate::now().toSecsSinceEpoch() - 3600;
        // Five seconds after sending, counted from the send time and not from the clock, so the
        // difference is the same in every picture.
        d.deliveryDateTime = d.sendDateTime + 5;
        d.deliveryState = QStringLiteral("رسیده به گوشی");
        d.cost = 1;
        ActivitySmsList::showDelivery(d);
    });
    add(QStringLiteral("ActivitySmsList_summary"), [] {
        const qint64 person = firstId(QStringLiteral("person"));
        // One outcome of each sort for the summary to count: sent, refused for lack of credit, no
        // answer in time, refused with a message of its own, and not sent at all. They all name
        // the same person, as the summary is about the outcomes.
        QList<SmsBulkSend::Outcome> outcomes;
        outcomes.append({person, true, true, {200, "{}"}});
        outcomes.append({person, true, true, {200, "no_credit"}});
        outcomes.append({person, true, true, HttpReply::timeout()});
        outcomes.append({person, true, true, {200, "{\"message\":\"شماره در فهرست سیاه است.\"}"}});
        outcomes.append({person, false, false, {}});
        ActivitySmsList::showGroupSummary(outcomes);
    });
    addPage(QStringLiteral("ActivityOnlineComments"), [] {
        // The second value is the state of the comment, and each of 0 to 3 appears once. The third
        // comment has HTML in its title and text, so the picture shows how the page writes such
        // input.
        return new ActivityOnlineComments(QList<OnlineComments::Struct>{
            {1, 0, QStringLiteral("سارا محمدی"), QStringLiteral("چای خوش‌عطر"),
             QStringLiteral("بسته‌بندی عالی بود و زود رسید. باز هم می‌خرم."),
             QStringLiteral("1405/09/20 10:15")},
            {2, 1, QStringLiteral("Ali"), QStringLiteral("Good value"), QStringLiteral("Fine tea, fast delivery."),
             QStringLiteral("1405/09/21 18:40")},
            {3, 2, QStringLiteral("مهمان"), QStringLiteral("<b>x</b>"), QStringLiteral("<a href='javascript:1'>y</a>"),
             QStringLiteral("1405/09/22 08:05")},
            {4, 3, QStringLiteral("رضا"), QStringLiteral("نظر حذف‌شده"), QStringLiteral("متن نظر"),
             QStringLiteral("1405/09/23 12:00")}});
    });
    addPage(QStringLiteral("ActivityOnlineSellList"), [] {
        // Builds one order from the values that differ. The date and the code are ASCII, hence
        // Latin-1; the information is passed as a QString because it is not.
        auto sale = [](qint64 id, double amount, const char *date, const char *code, const QString &info) {
            OnlineSale s;
            s.buy_sell_id = id;
            s.amount = amount;
            s.add_date = QString::fromLatin1(date);
            s.pay_code = QString::fromLatin1(code);
            s.info = info;
            return s;
        };
        // The orders go through fromReply(), as a server's answer does. They differ on purpose:
        // one with line breaks in its text, one with sale id 0 and no payment code, and one with a
        // fraction in its amount and no information.
        return new ActivityOnlineSellList(
            OnlineSellList::fromReply({sale(12, 1250000, "2026-12-10 14:05:00", "A-77120034",
                                            QStringLiteral("چای سبز ۲ بسته<br>ارسال با پیک<br>تهران، خیابان ولیعصر")),
                                       sale(0, 480000, "2026-12-11 09:30:00", "", QStringLiteral("قهوه ترک ۱ بسته")),
                                       sale(13, 99500.5, "2026-12-12 20:00:00", "B-5521", QString())}));
    });
    addPage(QStringLiteral("ActivityLists_sells"), [] { return new ActivityLists(QStringLiteral("sells")); });
    addPage(QStringLiteral("ActivityLists_recives"), [] { return new ActivityLists(QStringLiteral("recives")); });
    addPage(QStringLiteral("ActivitySelect_person"), [] {
        ActivitySelect::Options o;
        o.kind = QStringLiteral("person");
        return new ActivitySelect(o);
    });
    addPage(QStringLiteral("ActivitySelect_person_multi"), [] {
        ActivitySelect::Options o;
        o.kind = QStringLiteral("person");
        o.is_multi_select = true;
        return new ActivitySelect(o);
    });
    addPage(QStringLiteral("ActivitySelectProduct_multi"),
            [] { return new ActivitySelectProduct({}, std::make_shared<QStringList>(), true); });
    add(QStringLiteral("ActivityListProduct.startCreateNewPoroduct"),
        [] { ActivityListProduct::startCreateNewPoroduct({}); });
    // Number to words with an amount typed, so that the words and the copy button show.
    add(QStringLiteral("ActivityDigitToWord_words"), [] {
        auto *page = new ActivityDigitToWord;
        Common::openActivity(page);
        // Types the number key by key, so the words are worked out as for a user. The page has to
        // be open before, since keys go to a live editor. The fraction makes the words cover more
        // than a whole number.
        QTest::keyClicks(page->field()->editor(), QStringLiteral("987654321.05"));
    });
    // The smart sum with a list summed, an invalid token and the tape open; then with the
    // settings panel open in Persian digits; and its help page.
    add(QStringLiteral("ActivitySumCalculator_tape"), [] {
        auto *page = new ActivitySumCalculator(QStringLiteral("جمع هوشمند اعداد"));
        Common::openActivity(page);
        // The first four lines are a labelled amount, a product, a number with separators and a
        // negative one: 250,000 + 45,000 + 1,250,000 - 25,000 = 1,520,000. The last two are in
        // Persian digits, a wrongly grouped number and a percentage.
        page->controller()->setText(QStringLiteral("قبض برق: 250000\n3*15000\n1,250,000\n-25000\n۱٬۲\n۹٪"));
        // Calculates at once, so the result does not depend on a timer, and before the tape is
        // opened, so the tape has its lines.
        page->field()->_calculate();
        page->field()->setTapeOpen(true);
    });
    add(QStringLiteral("ActivitySumCalculator_settings"), [] {
        auto *page = new ActivitySumCalculator(QStringLiteral("جمع هوشمند اعداد"));
        Common::openActivity(page);
        page->controller()->setText(QStringLiteral("1250000.5\n2500"));
        // Set before the calculation, so that the result is already written in Persian digits:
        // 1,250,000.5 and 2,500 make 1,252,500.5.
        page->setPersianDigits(true);
        page->field()->_calculate();
        page->_openSettings();
    });
    addPage(QStringLiteral("SumCalculatorHelpPage"), [] { return new SumCalculatorHelpPage; });
    add(QStringLiteral("Calculator"), [] {
        // The calculator keeps the address of this controller and lives on after the lambda has
        // returned, so the controller is static.
        static TextController holder;
        MyPopup::panel(QString(), new Calculator(&holder, [] {}), 320, true);
    });
    add(QStringLiteral("ActivityTransferList_product"), [] {
        // The transfer is made first and belongs to the fixture's first product, the same one the
        // list is opened for, so the list has at least one row.
        sampleTransfer();
        ScreenHooks::open(QStringLiteral("ActivityTransferList"),
                          {{QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    add(QStringLiteral("ActivityViewTransfer_row"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewTransfer"), {{QStringLiteral("in_out_id"), sampleTransfer()}});
    });
    add(QStringLiteral("ActivityAddOrEditProductTransfer_edit"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductTransfer"),
                          {{QStringLiteral("in_out_id"), sampleTransfer()}});
    });
    add(QStringLiteral("ActivityAddOrEditProductTransfer_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductTransfer"),
                          {{QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    add(QStringLiteral("ActivityViewTransfer.openBottomSheet_row"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewTransfer.openBottomSheet"),
                          {{QStringLiteral("in_out_id"), sampleTransfer()}});
    });
    add(QStringLiteral("ActivityViewProduct_normal"), [] {
        // Makes sure that the product has stock in a second store, so its view shows the same
        // figures whether or not a transfer entry was shown before.
        sampleTransfer();
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"),
                          {{QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    add(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"),
                          {{QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    // Sharing a product: the field dialog of the text form, and the picture card as it is shared.
    add(QStringLiteral("ActivityViewProduct_normal.shareProduct"), [] {
        // "form" chooses the way of sharing: 1 goes to the text form with its field dialog, while
        // -1 in the next entry leaves the choice open and shows the chooser.
        ScreenHooks::open(
            QStringLiteral("ActivityViewProduct_normal.shareProduct"),
            {{QStringLiteral("form"), 1}, {QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    add(QStringLiteral("ActivityViewProduct_normal.shareProduct_chooser"), [] {
        ScreenHooks::open(
            QStringLiteral("ActivityViewProduct_normal.shareProduct"),
            {{QStringLiteral("form"), -1}, {QStringLiteral("product_id"), firstId(QStringLiteral("product"))}});
    });
    addPage(QStringLiteral("ShareProductPage"), [] {
        ProductModel model;
        model.name = QStringLiteral("نوشابه خانواده");
        // The picture is that of the fixture's first product, while name, code and price are
        // samples, so the card has something in every field whatever the record holds.
        model.picturePath = ProductShareText::picturePath(firstId(QStringLiteral("product")));
        model.barcode = QStringLiteral("6260000000017");
        model.productCode = QStringLiteral("P-600");
        model.information = QStringLiteral("بطری شیشه‌ای، ۱٫۵ لیتری");
        model.sellPrice = 150000;
        // The card's frame is a widget needed just long enough to be turned into a picture, so it
        // is owned here and freed at the end. capture() has to come before that; the page keeps
        // the picture, not the widget.
        std::unique_ptr<QWidget> frame(ProductShare::cardFrame(model));
        QPixmap card = QPixmap::fromImage(ProductShare::capture(frame.get()));
        auto *page = new QScrollArea;
        auto *picture = new QLabel;
        picture->setPixmap(card);
        picture->setAlignment(Qt::AlignCenter);
        page->setWidget(picture);
        page->setWidgetResizable(true);
        return page;
    });
    addPage(QStringLiteral("emptyUi"), [] { return Common::emptyUi(); });
    addPage(QStringLiteral("noPermissionUi"), [] { return Common::noPermissionUi(); });
    addPage(QStringLiteral("tryAgain"),
            [] { return Common::tryAgain(QStringLiteral("اتصال به سرور برقرار نشد."), [] {}); });
    add(QStringLiteral("ActivityViewCatalog"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewCatalog"), {{"catalog_id", firstId(QStringLiteral("catalog"))}});
    });
    add(QStringLiteral("ActivityAddOrEditCatalog_edit"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCatalog"),
                          {{"catalog_id", firstId(QStringLiteral("catalog"))}});
    });
    add(QStringLiteral("ActivityViewCatalog.openBottomSheet"), [] {
        // The list is opened first, because the sheet slides over the page on top and would
        // otherwise have a blank one behind it.
        ScreenHooks::open(QStringLiteral("ActivitycatalogList"));
        ScreenHooks::open(QStringLiteral("ActivityViewCatalog.openBottomSheet"),
                          {{"catalog_id", firstId(QStringLiteral("catalog"))}});
    });
    add(QStringLiteral("ActivityViewCatalog.showLink"), [] {
        ScreenHooks::open(QStringLiteral("ActivitycatalogList"));
        ActivityViewCatalog::showLink(QStringLiteral("https://shop.example/c/gallery/4242"));
    });
    add(QStringLiteral("ActivityViewService"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewService"), {{"service_id", firstId(QStringLiteral("service"))}});
    });
    add(QStringLiteral("ActivityAddOrEditService_edit"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditService"),
                          {{"service_id", firstId(QStringLiteral("service"))}});
    });
    add(QStringLiteral("ActivityViewInvoiceCost"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewInvoiceCost"),
                          {{"invoice_cost_id", firstId(QStringLiteral("invoice_cost"))}});
    });
    // The transaction report of each kind of record, once its gathering has ended; payments and
    // cheques join their invoice's row only where asked.
    const auto openReport = [](const ScreenHooks::Args &args, bool merged = false) {
        // Written for every report and not just for the merged one, so a merged entry does not
        // leave its setting to the next. It comes before the screen is opened, which starts
        // gathering.
        MyPreferences::getPrefrences().setBool(QLatin1String(EntityReport::mergePreference), merged);
        ScreenHooks::open(QStringLiteral("ActivityReport"), args);
        // Keeps the events running until no report is busy any more, for at most five seconds. The
        // outcome is not acted on: a report that takes longer is pictured as far as it has got.
        const bool ended = QTest::qWaitFor(
            [] {
                // Opening by name returns no page, so the reports are looked for under all
                // top-level windows. If there is none, the loop finds nothing busy and the wait
                // ends at once.
                for (QWidget *w : QApplication::topLevelWidgets())
                    for (ActivityReport *r : w->findChildren<ActivityReport *>())
                        if (r->busy())
                            return false;
                return true;
            },
            5000);
        Q_UNUSED(ended);
    };
    add(QStringLiteral("ActivityReport"), [openReport] {
        openReport({{"service_id", firstId(QStringLiteral("service"))}});
    });
    add(QStringLiteral("ActivityReport_product"), [openReport] {
        // Asks for a product that occurs in a movement, as the first product by row might have
        // none and its report would be empty. The person's entry does the same with the buyers of
        // sales.
        openReport({{"product_id", firstId(QStringLiteral("product"),
                                           QStringLiteral("product_id IN (SELECT product_id FROM in_out)"))}});
    });
    add(QStringLiteral("ActivityReport_person"), [openReport] {
        openReport({{"person_id", firstId(QStringLiteral("person"),
                                          QStringLiteral("person_id IN (SELECT buyer_id FROM buy_sell)"))}});
    });
    add(QStringLiteral("ActivityReport_employee"), [openReport] {
        openReport({{"insert_by_user", Login::getLoginUserName()}});
    });
    add(QStringLiteral("ActivityReport_account"), [openReport] { openReport({{"fund_acc_id", qint64(1)}}); });
    add(QStringLiteral("ActivityReport_person_long_amounts"), [openReport, longSettledSale] {
        // Takes the person from the sale itself and not by name, so the report is certain to be
        // that of the customer with the long amounts.
        openReport({{"person_id", Buy_Sell::get_buyer_id(longSettledSale())}});
    });
    add(QStringLiteral("ActivityReport_person_long_merged"), [openReport, longSettledSale] {
        openReport({{"person_id", Buy_Sell::get_buyer_id(longSettledSale())}}, true);
    });
    add(QStringLiteral("ActivityReport_account_long_amounts"), [openReport, longSettledSale] {
        longSettledSale();
        openReport({{"fund_acc_id", qint64(1)}});
    });
    // The summary of those rows, in its message.
    add(QStringLiteral("ActivityReport_account_long_summary"), [openReport, longSettledSale] {
        longSettledSale();
        openReport({{"fund_acc_id", qint64(1)}});
        // Looks for the open report in the same way as the wait does and asks it for its summary.
        // The rows are there by now, since openReport() waited for them.
        for (QWidget *w : QApplication::topLevelWidgets())
            for (ActivityReport *r : w->findChildren<ActivityReport *>())
                r->showSummury();
    });
    add(QStringLiteral("ActivityReport_store"), [openReport] {
        openReport({{"store_id", firstId(QStringLiteral("store"))}});
    });
    add(QStringLiteral("ActivityViewSKU"), [] {
        // The second id of the pair is the variant; the product entries further down take the
        // first. Both come from the same made product, so its views, sheets and list agree with
        // each other.
        ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{QStringLiteral("sku_id"), sampleVariant().second}});
    });
    add(QStringLiteral("ActivityViewSKU.openBottomSheet"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewSKU.openBottomSheet"),
                          {{QStringLiteral("sku_id"), sampleVariant().second}});
    });
    add(QStringLiteral("ActivitySKUList"), [] {
        ScreenHooks::open(QStringLiteral("ActivitySKUList"), {{QStringLiteral("product_id"), sampleVariant().first}});
    });
    add(QStringLiteral("ActivityViewProduct_advanced"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_advanced"),
                          {{QStringLiteral("product_id"), sampleVariant().first}});
    });
    add(QStringLiteral("ActivityViewProduct_advanced.openBottomSheet"), [] {
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_advanced.openBottomSheet"),
                          {{QStringLiteral("product_id"), sampleVariant().first}});
    });
    // The archive with rows: a product archived once for it (the other lists do not show it).
    add(QStringLiteral("ActivityArchiveProduct"), [] {
        // The static flag makes the insert happen once, however often the entry is shown. An
        // insert on each showing would give the archive one more row for every theme and size.
        static const bool archived = [] {
            DB::insert(Product::TABLE, {{Product::NAME, QStringLiteral("کیف چرمی")}, {Product::ARCHIVE, "1"}}, true);
            return true;
        }();
        Q_UNUSED(archived);
        ScreenHooks::open(QStringLiteral("ActivityArchiveProduct"));
    });
    addPage(QStringLiteral("ActivityChangeProductPrice_typed"), [] {
        auto *page = new ActivityChangeProductPrice;
        page->setChangeType(ProductPriceChange::Typed);
        // The page is not in the window yet while this lambda runs, so the focus is set in the
        // next turn of the event loop; a widget that is not shown cannot show the focus.
        QTimer::singleShot(0, page, [page] { page->focusRow(0); });
        return page;
    });
    add(QStringLiteral("ActivityProduction"), [] {
        // The recipe as JSON: two pieces of a plain product and one and a half of a variant, which
        // has both its product's id and its own. The variant's part costs 1.5 × 150,000 = 225,000.
        // The ids are filled in when the entry is shown.
        const QString formula =
            QStringLiteral(
                "[{\"product_id\":%1,\"fee\":-1.0,\"count\":2.0},{\"product_id\":%2,\"sku_id\":%3,\"fee\":150000.0,\"count\":1.5}]")
                .arg(firstId(QStringLiteral("product")))
                .arg(sampleVariant().first)
                .arg(sampleVariant().second);
        ScreenHooks::open(QStringLiteral("ActivityProduction"),
                          {{QStringLiteral("key"), QStringLiteral("product%1").arg(firstId(QStringLiteral("product")))},
                           {QStringLiteral("formula"), formula}});
    });
    // The report is opened here without any record, unlike in openReport(), which passes one. That
    // is what leads to the fallback.
    add(QStringLiteral("ScreenFallback"), [] { ScreenHooks::open(QStringLiteral("ActivityReport")); });
    add(QStringLiteral("dialogAlert"), [] {
        // An action for the answer no is given and none for yes, the reverse of the question
        // below, so the two entries show the dialog with different buttons.
        MyPopup::dialogAlert(
            QStringLiteral("حذف شود؟"),
            {.desc = QStringLiteral("این کار برگشت‌پذیر نیست."), .no_work = [] {}});
    });
    // A delete question given «بله» alone, and a success message under a notice's title.
    add(QStringLiteral("dialogAlert_question"), [] {
        MyPopup::dialogAlert(QStringLiteral("حذف فروش"), {.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟"),
                                                          .yes_work = [] {},
                                                          .title_icon = MyIcons::Kind::Delete});
    });
    add(QStringLiteral("message_success"),
        [] { MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("فاکتور با موفقیت ثبت شد.")}); });
    // The export dialog over a person ledger's columns, and the notice of a saved workbook.
    add(QStringLiteral("ExportDialog"), [] {
        // The first row has the titles and the rest are data. Both have seven cells in the same
        // order, since a column of the dialog is a position in each of the rows.
        QList<ExcelRow> rows;
        ExcelRow title;
        for (const QString &t :
             {QStringLiteral("ردیف"), QStringLiteral("زمان"), QStringLiteral("نوع سند"), QStringLiteral("شماره سند"),
              QStringLiteral("اطلاعات سند"), QStringLiteral("مبلغ (تومان)"), QStringLiteral("مانده پس از سند (تومان)")})
            title.add(t);
        rows << title;
        ExcelRow line;
        for (const QString &t : {QStringLiteral("1"), QStringLiteral("1405/09/20 - 10:00:00"), QStringLiteral("فروش"),
                                 QStringLiteral("1024"), QStringLiteral("فاکتور فروش"), QStringLiteral("1,250,000"),
                                 QStringLiteral("1,250,000")})
            line.add(t);
        rows << line;
        // The last argument adds named lines about the report, here its period, apart from the
        // columns the user can choose from.
        ExportHelper::showUserSelectColumePopup(rows, QStringLiteral("دفتر_حساب"), QStringLiteral("دفتر حساب"), true,
                                                {{QStringLiteral("بازه گزارش"), QStringLiteral("کل")}});
    });
    add(QStringLiteral("ExportHelper.showSaveFile"),
        [] { ExportHelper::showSaveFile(QStringLiteral("/home/user/Documents/دفتر_حساب_14050920-100000.xlsx")); });
    add(QStringLiteral("message_alreadyRunning"), [] {
        MyPopup::MessageOptions o;
        o.desc = S::app_already_running_desc();
        // Cannot be closed by clicking beside it or by going back, so the message stays until it
        // is answered.
        o.canselable = false;
        MyPopup::message(S::app_already_running(), o);
    });
    add(QStringLiteral("message"), [] { MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("کد ۵۰۰")}); });
    // The bulk entry's imports: an empty clipboard, and a file that is no workbook.
    add(QStringLiteral("BAImport.fromClipboard_empty"), [] {
        // The clipboard belongs to the whole system and may hold text from another program or from
        // the paste entry further down. It is emptied first, so that the answer is the one for an
        // empty clipboard.
        QGuiApplication::clipboard()->setText(QString());
        BAImport::fromClipboard(nullptr, [](const std::optional<BAImportResult> &) {});
    });
    add(QStringLiteral("BAImport.fromExcelFile_extension"), [] {
        // The path is passed in, so no file dialog opens. Its extension is not that of a workbook,
        // and that decides the answer before any file would be read.
        BAImport::fromExcelFile(
            nullptr, [](const std::optional<BAImportResult> &) {}, QStringLiteral("/tmp/کالاها.csv"));
    });
    // The import wizard over a pasted table with titles, a group column and an unknown column.
    add(QStringLiteral("BAImport.showWizard"), [] {
        // The first line has the titles and three lines of data follow, each with five cells.
        // Empty cells stay in as empty texts to keep the columns in line. One price is in Persian
        // digits with separators and one group has a sub-group after the > sign.
        const QList<QStringList> table{{QStringLiteral("نام کالا"), QStringLiteral("قیمت فروش"),
                                        QStringLiteral("موجودی"), QStringLiteral("گروه"), QStringLiteral("رنگ")},
                                       {QStringLiteral("چای سیاه ۵۰۰ گرمی"), QStringLiteral("۱۸۵٬۰۰۰"),
                                        QStringLiteral("24"), QStringLiteral("نوشیدنی > چای"), QStringLiteral("مشکی")},
                                       {QStringLiteral("شکر سفید"), QStringLiteral("62500"), QStringLiteral("10"),
                                        QStringLiteral("خواروبار"), QString()},
                                       {QStringLiteral("قهوه ترک"), QStringLiteral("240000"), QString(),
                                        QStringLiteral("نوشیدنی"), QStringLiteral("قهوه‌ای")}};
        BAImport::showWizardDialog(nullptr, table, 0, [](const std::optional<BAImportResult> &) {});
    });
    // The person grid's import wizard over a pasted table cut at the column limit.
    add(QStringLiteral("BPImport.showWizard"), [] {
        QList<QStringList> table{{QStringLiteral("نام و نام خانوادگی"), QStringLiteral("موبایل"),
                                  QStringLiteral("گروه"), QStringLiteral("تاریخ تولد"), QStringLiteral("شهر")},
                                 {QStringLiteral("علی رضایی"), QStringLiteral("0912 123 4567"),
                                  QStringLiteral("مشتری، همکار"), QStringLiteral("1365/04/09"),
                                  QStringLiteral("تهران")},
                                 {QStringLiteral("مینا کاظمی"), QStringLiteral("09351112233"), QStringLiteral("مشتری"),
                                  QString(), QStringLiteral("شیراز")},
                                 {QStringLiteral("شرکت نوآوران"), QString(), QStringLiteral("تأمین‌کننده"),
                                  QString(), QStringLiteral("اصفهان")}};
        // Run for what it leaves behind, not for its result: 70 tabs and an x are one line of 71
        // columns, more than are taken, and the wizard then shows its note about the cut. The
        // table itself is passed separately, so this call has to come before it.
        BPImport::_readClipboardText(QString(70, QLatin1Char('\t')) + QStringLiteral("x"));
        BPImportUi::showWizard(nullptr, table, [](const std::optional<BPImportResult> &) {});
    });
    add(QStringLiteral("backupSaved"), [] {
        ActivitySettings::showSavedDialog(nullptr,
                                          QStringLiteral("C:/Users/reza/Documents/Kestrova/reza_14030512_143007.kvx"));
    });
    add(QStringLiteral("backupFailed"),
        [] { ActivitySettings::showFailedDialog(QStringLiteral("فایل پشتیبان در این محل ساخته نشد.")); });
    add(QStringLiteral("restoreWarning"), [] { ActivitySettings::showRestoreWarning(QStringLiteral("superuser")); });
    add(QStringLiteral("restoreDone"), [] { ActivitySettings::showRestoreDone(); });
    add(QStringLiteral("ChangePopup_sale"), [] {
        // Takes a sale, which is a document whose seller is the shop, -1; the receipt below is
        // found the same way by its receiver.
        TablesUi::showChangePopup(QStringLiteral("buy_sell"),
                                  firstId(QStringLiteral("buy_sell"), QStringLiteral("seller_id = -1")));
    });
    add(QStringLiteral("ChangePopup_receipt"), [] {
        TablesUi::showChangePopup(QStringLiteral("pay_recive"),
                                  firstId(QStringLiteral("pay_recive"), QStringLiteral("receiver_id = -1")));
    });
    add(QStringLiteral("ChangePopup_preInvoice"), [] { TablesUi::showChangePopup(QStringLiteral("pre_invoice"), 1); });
    addPage(QStringLiteral("DocInformation_sale"), [] {
        return docInformationPage(QStringLiteral("buy_sell"),
                                  firstId(QStringLiteral("buy_sell"), QStringLiteral("seller_id = -1")));
    });
    addPage(QStringLiteral("DocInformation_removed"), [] {
        // firstId() does not leave out removed rows by itself, so the condition on its own is
        // enough to reach the removed product.
        return docInformationPage(QStringLiteral("product"),
                                  firstId(QStringLiteral("product"), QStringLiteral("remove = 1")));
    });
    // The advanced product of the fixture and its variant.
    const auto advanced = [] { return firstId(QStringLiteral("product"), QStringLiteral("is_advanced_product = 1")); };
    add(QStringLiteral("ActivityAddOrEditProduct_advanced_edit"), [advanced] {
        // advanced() takes the first by row order, so it remains the fixture's product even after
        // other entries have added advanced products of their own.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_advanced"),
                          {{QStringLiteral("product_id"), advanced()}});
    });
    add(QStringLiteral("ActivityAddOrEditProduct_advanced_saved"),
        [advanced] { ActivityAddOrEditProduct_advanced::showSavedDialog(advanced(), QStringLiteral("بلوز")); });
    // The first variant by row order, which for the same reason is one of the fixture's and not
    // one made by an entry here.
    add(QStringLiteral("ActivityAddOrEditSKU_edit"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"),
                          {{QStringLiteral("sku_id"), firstId(QStringLiteral("sku"))}});
    });
    // The bulk editor over the fixture's first products and the advanced product's variants,
    // its columns chosen: a raised price, a lock, and an open editor.
    add(QStringLiteral("ActivityBulkEdit_grid"), [advanced] {
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 14"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        // The list of keys for an advanced product begins with one that is not wanted here; mid(1)
        // drops it, so the variants alone are added to the products above.
        keys << _ActivityBulkEditState::productSkuKeys(advanced()).mid(1);
        auto *page = new ActivityBulkEdit(keys);
        // Set between making and opening the page, because opening it would otherwise bring up the
        // question about the columns, which would lie over the grid.
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        // The columns are collected by going through the catalogue, so they come in the
        // catalogue's order and not in that of the names in the list. Keys that the catalogue does
        // not know are passed over.
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "main_group", "buy_price", "sell_price", "is_online"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        const int sell = int(page->model()->columnKeys().indexOf(QStringLiteral("sell_price")));
        // Entries are given to the model as typed text, so a relative price stays visible as such
        // beside the result. The cells are addressed by position in the grid, hence the search for
        // the column's index first.
        page->model()->setEntry(0, sell, QStringLiteral("+10%"));
        page->model()->setEntry(1, sell, QStringLiteral("-50"));
        const int buy = int(page->model()->columnKeys().indexOf(QStringLiteral("buy_price")));
        // Goes up from the last row to find a buying price that can be typed into, because locked
        // cells cannot open an editor. It stops at the first hit, so one editor is open. With no
        // such cell the grid is shown without one.
        for (int r = page->model()->rowCount() - 1; r >= 0; --r)
            if (page->model()->cellState(r, buy).enterable()) {
                page->view()->startEdit(r, buy);
                break;
            }
    });
    // The bulk editor's save: the question with its preview of 16 changes, and the errors
    // marked at their rows.
    const auto bulkSavePage = [] {
        // Opens the editor on up to twenty products with name, bar code and selling price. The
        // save, paste and bulk bar entries share it, so they all work on the same rows and
        // columns.
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 20"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "bar_code", "sell_price"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        return page;
    };
    add(QStringLiteral("ActivityBulkEdit_saveConfirm"), [bulkSavePage] {
        ActivityBulkEdit *page = bulkSavePage();
        const int sell = int(page->model()->columnKeys().indexOf(QStringLiteral("sell_price")));
        // Stops at 16 changes or at the last row, whichever comes first, so a smaller fixture
        // gives a shorter preview and no access past the end.
        for (int r = 0; r < 16 && r < page->model()->rowCount(); ++r)
            page->model()->setEntry(r, sell, QStringLiteral("+10%"));
        page->_save();
    });
    add(QStringLiteral("ActivityBulkEdit_saveErrors"), [bulkSavePage] {
        ActivityBulkEdit *page = bulkSavePage();
        const int name = int(page->model()->columnKeys().indexOf(QStringLiteral("name")));
        const int bar = int(page->model()->columnKeys().indexOf(QStringLiteral("bar_code")));
        // The text is a single backslash, which is not accepted as a name. Rows 2 and 3 get the
        // same bar code, so the save is refused for two different reasons, at cells in different
        // columns.
        page->model()->setEntry(0, name, QStringLiteral("\\"));
        page->model()->setEntry(2, bar, QStringLiteral("6260000000017"));
        page->model()->setEntry(3, bar, QStringLiteral("6260000000017"));
        page->_save();
    });
    // The bulk editor's paste of a block: the question with its preview and notes.
    add(QStringLiteral("ActivityBulkEdit_paste"), [bulkSavePage] {
        ActivityBulkEdit *page = bulkSavePage();
        // A block as a spreadsheet copies it: tabs between cells, CR and LF at the end of lines,
        // titles in the first line. It has a price in Persian digits, a relative one and an empty
        // one, and a comma inside a name that must not split the cell.
        QApplication::clipboard()->setText(
            QStringLiteral("نام\tقیمت فروش\r\nدفتر ۱۰۰ برگ، سیمی\t۱۲٬۵۰۰\r\n"
                           "خودکار آبی\t+10%\r\nمداد\t\r\nپاک‌کن\t3000\r\n"));
        // The block goes in at row 2 and column 0, so the rows above it stay as they are and the
        // preview begins further down the grid.
        page->_pasteInto(2, 0);
    });
    // The bulk bar under the grid: every row selected, a relative price typed in it.
    add(QStringLiteral("ActivityBulkEdit_bulkBar"), [bulkSavePage] {
        ActivityBulkEdit *page = bulkSavePage();
        page->triggerMenuEntry(QStringLiteral("selall"));
        page->view()->selectWholeColumn(2);
        // The fields of the bar are named after their columns, bulk_input_ and the key. The price
        // is typed but not applied, so the cells above still have their old values.
        if (auto *price = page->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price")))
            price->setText(QStringLiteral("+10%"));
    });
    // The bulk editor's ticked rows: two rows' boxes ticked, the bulk bar under them, the grid
    // sorted by the sell price downwards (its header's arrow).
    add(QStringLiteral("ActivityBulkEdit_rowsPicked"), [advanced] {
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 10"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        keys << _ActivityBulkEditState::productSkuKeys(advanced()).mid(1);
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "product_code", "sell_price", "is_online"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        // Sorting comes before the ticks, so positions 1 and 3 below are places in the sorted
        // grid, as seen in the picture.
        page->sortBy(QStringLiteral("sell_price"), false);
        _ActivityBulkEditState &state = page->state();
        // Turns a visible position into a row of the grid and then into its record. A position
        // past the end gives no record and is passed over.
        for (const int i : {1, 3})
            if (const BERow *row = page->rowAt(page->model()->gridRow(i)))
                state._setRowSelected(*row, true);
        // The ticks were set in the state, which does not tell the page. This brings the bulk bar
        // and the boxes up to date once, after both rows.
        page->_rowPicksChanged();
    });
    // The bulk editor's thumbnails: pictures given to two rows, files dragged over a third.
    add(QStringLiteral("ActivityBulkEdit_pictures"), [advanced] {
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 6"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        keys << _ActivityBulkEditState::productSkuKeys(advanced()).mid(1);
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "buy_price", "sell_price"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        const QList<QColor> colors{QColor(0x2e, 0x7d, 0x32), QColor(0xc6, 0x28, 0x28)};
        // Bounded by the number of keys as well, so a fixture with fewer than two rows does not
        // lead past the end. The same index picks the colour, of which there are two.
        for (int i = 0; i < 2 && i < keys.size(); ++i) {
            QImage img(300, 200, QImage::Format_RGB32);
            img.fill(colors[i]);
            QPainter p(&img);
            p.setBrush(Qt::white);
            p.drawEllipse(QPoint(150, 100), 60, 60);
            p.end();
            QByteArray bytes;
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "JPG");
            // The picture is stored under the row's key, as a picture chosen by the user would be
            // before it is saved. It is the encoded file that is kept; the thumbnail is made from
            // it.
            page->state()._images.insert(keys[i], bytes);
        }
        if (keys.size() > 2)
            page->state()._dragRowKey = keys[2];
        // Paints immediately, and painting is what asks for the thumbnails; waitIdle() then waits
        // until they are made. The other way round there would be nothing to wait for yet, and the
        // picture could show rows still without them.
        page->view()->names()->viewport()->repaint();
        page->nameCell()->images()->waitIdle();
    });
    // Files dragged over the cells, outside the rows' names: the screen under the app bar tinted.
    add(QStringLiteral("ActivityBulkEdit_dragTint"), [] {
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 6"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "buy_price", "sell_price"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        // A guarded pointer becomes null when the page is deleted. The timer has the page as its
        // context too, so a drag is not sent to a page that has been closed in the meantime.
        QPointer<ActivityBulkEdit> self(page);
        QTimer::singleShot(0, page, [self] {
            if (!self)
                return;
            // The event keeps a pointer to the data and does not copy it, so the data is static
            // and stays valid as long as the page may look at it.
            static QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/gallery-drop.jpg"))});
            QTableView *body = self->view()->body();
            // The middle of the cells, in the page's own coordinates because the event is sent to
            // the page. The names are in a separate view, so this point lies outside them.
            const QPoint at = body->viewport()->mapTo(self, body->viewport()->rect().center());
            // An entering drag is sent and neither a drop nor a leave follows, so the page stays
            // in the state it has while files are held over it.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(self, &enter);
        });
    });
    // The bulk editor's column tools: the menu of the sell price, the barcode dialog, the
    // formula dialog.
    const auto bulkEditTools = [] {
        QStringList keys;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id FROM product WHERE remove = 0 ORDER BY product_id LIMIT 8"));
        while (st.step())
            keys << QStringLiteral("product") + QString::number(st.int64(0));
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (QStringList({"name", "bar_code", "buy_price", "sell_price"}).contains(c.key))
                cols << c;
        page->applyColumns(cols);
        return page;
    };
    add(QStringLiteral("ActivityBulkEdit_columnMenu"), [bulkEditTools] {
        ActivityBulkEdit *page = bulkEditTools();
        // One row is chosen, so the menu can offer what it does for chosen rows. It is named by
        // its key; value(0) gives an empty key if no row is visible.
        page->state()._selRows = {page->model()->visibleRowKeys().value(0)};
        QHeaderView *h = page->view()->body()->horizontalHeader();
        const int sell = int(page->model()->columnKeys().indexOf(QStringLiteral("sell_price")));
        const QPoint at(h->sectionViewportPosition(sell) + h->sectionSize(sell), h->height());
        galleryLayMenu(
            page, page->_columnMenu(*page->columnOf(QStringLiteral("sell_price")), h->viewport()->mapToGlobal(at)));
    });
    add(QStringLiteral("ActivityBulkEdit_genBarcodes"), [bulkEditTools] {
        ActivityBulkEdit *page = bulkEditTools();
        page->_genBarcodes(*page->columnOf(QStringLiteral("bar_code")));
    });
    add(QStringLiteral("ActivityBulkEdit_priceFromBuy"), [bulkEditTools] {
        ActivityBulkEdit *page = bulkEditTools();
        page->_priceFromBuy(*page->columnOf(QStringLiteral("sell_price")));
    });
    add(QStringLiteral("ActivityBulkEdit.openForProductSkus"), [advanced] {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.openForProductSkus"),
                          {{QStringLiteral("product_id"), advanced()}});
    });
    addPage(QStringLiteral("ActivityErrorHandelling_damaged"), [] {
        // With the line of what the check found.
        LOAD_DB::markDamaged(QStringLiteral("gallery_sample"), QStringLiteral("row 7 missing from index person_id"));
        auto *page = new ActivityErrorHandelling(false);
        LOAD_DB::clearDamage(QStringLiteral("gallery_sample"));
        return page;
    });
    add(QStringLiteral("noIntenet"), [] { MyPopup::noIntenet(); });
    add(QStringLiteral("noPermision"), [] { MyPopup::noPermision(); });
    addPage(QStringLiteral("MyTagSelector"), [] {
        auto *page = new QWidget;
        // Both selectors work on this one list through a pointer and live longer than this call,
        // so it is on the heap and is given back when the page is destroyed.
        auto *tags = new QList<Tags>{{1, QStringLiteral("پرفروش"), true, QStringLiteral("🔥")},
                                     {2, QStringLiteral("جدید"), false, {}},
                                     {3, QStringLiteral("فصلی"), true, {}}};
        auto *layout = new QVBoxLayout(page);
        // The same tags twice: first in the mode for looking at them, then in the one for
        // selecting, so the difference can be seen on one page.
        for (bool selectMode : {false, true}) {
            auto *selector = new MyTagSelector(tags, {}, selectMode, false);
            layout->addWidget(selector);
        }
        layout->addStretch();
        QObject::connect(page, &QObject::destroyed, [tags] { delete tags; });
        return page;
    });
    // Chips whose names carry the program's markup, as the invoice editors' cheque chips do: the
    // amount in bold beside the currency, no tag shown.
    addPage(QStringLiteral("MyTag_marked_up"), [] {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        const QString amount = QStringLiteral("<bold>1,000,000<//bold> تومان");
        // The four chips cover the looks a chip with markup can have: a colour and an icon of its
        // own, the selected state of type 1, and type 2 with a single and with several nested
        // tags.
        MyTag::Options cheque;
        cheque.bg_color = QColor(QStringLiteral("#3159e6"));
        cheque.icon = MyIcons::icon(MyIcons::Kind::Clock, MyTag::selectionText());
        layout->addWidget(new MyTag(amount, cheque), 0, Qt::AlignRight);
        layout->addWidget(new MyTag(amount, MyTag::Options{.type = 1, .isSelected = true}), 0, Qt::AlignRight);
        layout->addWidget(new MyTag(amount, MyTag::Options{.type = 2}), 0, Qt::AlignRight);
        layout->addWidget(new MyTag(QStringLiteral("<red><bold>بدهکار<//bold><//red> <small>(۲)<//small>"),
                                    MyTag::Options{.type = 2}),
                          0, Qt::AlignRight);
        layout->addStretch();
        return page;
    });
    addPage(QStringLiteral("MyEmojiPicker"), [] { return new MyEmojiPicker([](const QString &) {}); });
    // The dialog is a window of its own; here it is laid into a page so that the picture holds it.
    addPage(QStringLiteral("ColorPickerDialog"), [] {
        auto *page = new QWidget;
        auto *dialog = new ColorPickerDialog(QColor(QStringLiteral("#2e7d32")));
        dialog->setWindowFlags(Qt::Widget);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(dialog, 0, Qt::AlignCenter);
        return page;
    });
    // The date picker opened on a past day, so «امروز» shows beside «ثبت».
    Gallery::add(QStringLiteral("MyDateView_picker"), [] {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        // The view is given a fixed past day, so the picture does not depend on the date of the
        // run. The page is opened before the picker, since the picker is placed over it.
        auto *view = new MyDateView(QStringLiteral("1405/01/15 - 10:30:00"), QStringLiteral("تاریخ"), page);
        layout->addWidget(view);
        layout->addStretch();
        Common::openActivity(page);
        view->openPopup();
    });
    // The save dialog of a PDF, laid into a page as the colour dialog is.
    addPage(QStringLiteral("SaveDialog"), [] {
        auto *page = new QWidget;
        QFileDialog *dialog = SaveDialog::make(nullptr, QStringLiteral("فاکتور_فروش"), QStringLiteral("pdf"));
        // A dialog of the system is drawn by the platform and can neither be put into a layout nor
        // be in the page's picture. Qt's own dialog can, so it is asked for before the dialog is
        // first shown.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowFlags(Qt::Widget);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(dialog);
        return page;
    });
    // The picker's other modes, in the same dialog; the swatches start on a translucent colour.
    const QList<QPair<QString, Picker>> pickerModes{{QStringLiteral("swatches"), Picker::swatches},
                                                    {QStringLiteral("rgb"), Picker::rgb},
                                                    {QStringLiteral("hsv"), Picker::hsv},
                                                    {QStringLiteral("wheel"), Picker::wheel},
                                                    {QStringLiteral("paletteHue"), Picker::paletteHue},
                                                    {QStringLiteral("paletteValue"), Picker::paletteValue}};
    // One page for each mode. The mode is copied into the lambda under a name of its own, since
    // the pair it comes from is gone when the page is made.
    for (const auto &entry : pickerModes)
        addPage(QStringLiteral("ColorPicker_") + entry.first, [mode = entry.second] {
            auto *page = new QWidget;
            // fromRgba() keeps the alpha given in the top byte: 0x8A is 138 of 255, so the
            // swatches start at about 54 percent opacity, while 0xFF makes the other modes start
            // opaque. A QColor made from the number directly would drop the alpha.
            const QColor start = QColor::fromRgba(mode == Picker::swatches ? 0x8A3F51B5 : 0xFFE65100);
            auto *dialog = new ColorPickerDialog(start, nullptr, mode);
            dialog->setWindowFlags(Qt::Widget);
            auto *layout = new QVBoxLayout(page);
            layout->addWidget(dialog, 0, Qt::AlignCenter);
            return page;
        });
    // Two sales of the first person, made once: a product line, a variant line and one in the
    // sub-unit; the picker opened on them with the newest tile open and one line ticked.
    const auto returnSales = [] {
        // Keeps the person and not the sales, as the picker asks for a person and finds the sales
        // itself. The return below builds on the same records through a call to this function.
        static const qint64 person = [] {
            const qint64 customer = firstId(QStringLiteral("person"));
            const qint64 product = firstId(QStringLiteral("product"));
            const qint64 sku = firstId(QStringLiteral("sku"));
            const qint64 older = DB::insert(QStringLiteral("buy_sell"),
                                            {{"buyer_id", customer},
                                             {"seller_id", qint64(-1)},
                                             {"amount", "36000"},
                                             {"date_time", QStringLiteral("1405/09/18 - 17:40:00")}},
                                            true);
            // The older sale has one line, 24 × 1,500 = 36,000, which agrees with the amount
            // stored above it.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", older},
                        {"product_id", product},
                        {"output", "24"},
                        {"fee", "1500"},
                        {"price", "1500"},
                        {"invoice_row_id", 1}},
                       true);
            const qint64 newer = DB::insert(QStringLiteral("buy_sell"),
                                            {{"buyer_id", customer},
                                             {"seller_id", qint64(-1)},
                                             {"amount", "1250000"},
                                             {"date_time", QStringLiteral("1405/09/23 - 11:05:00")}},
                                            true);
            // The product of a variant line is taken from the variant itself, so the two ids in
            // the row belong together whatever the first variant is.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", newer},
                        {"product_id", SKU::getProuctId(sku)},
                        {"sku_id", sku},
                        {"output", "2"},
                        {"fee", "560000"},
                        {"price", "560000"},
                        {"invoice_row_id", 1}},
                       true);
            // is_sub marks a quantity counted in the product's sub-unit, so 3 here does not mean
            // three of the main unit. It is in the newer sale, whose tile the entry opens.
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", newer},
                        {"product_id", product},
                        {"output", "3"},
                        {"is_sub", 1},
                        {"fee", "43000"},
                        {"price", "43000"},
                        {"invoice_row_id", 2}},
                       true);
            return customer;
        }();
        return person;
    };
    add(QStringLiteral("ActivitySelectProductFromTransactions_sale"), [returnSales] {
        ScreenHooks::open(QStringLiteral("ActivitySelectProductFromTransactions"),
                          {{QStringLiteral("isBackFromSell"), true}, {QStringLiteral("person_id"), returnSales()}});
        if (auto *page = qobject_cast<ActivitySelectProductFromTransactions *>(Common::navigator()->top())) {
            // The two taps depend on each other: the first opens the newest sale's tile, and its
            // lines then follow as rows of the list, so row 1 is the first of these lines and gets
            // ticked.
            page->tapRow(0);
            page->tapRow(1);
        }
    });
    // A return of one of those sales, made once: two lines, a description and a note.
    const auto viewedReturn = [returnSales] {
        // The sales come first, since this return belongs to the same customer. The lambda is
        // copied into this one because the initialiser calls it.
        static const qint64 back = [returnSales] {
            const qint64 customer = returnSales();
            const qint64 id = DB::insert(QStringLiteral("back_buy_sell"),
                                         {{"buyer_id", customer},
                                          {"seller_id", qint64(-1)},
                                          {"date_time", QStringLiteral("1405/09/24 - 09:20:00")},
                                          {"invoice_info", QStringLiteral("کالای معیوب")},
                                          {"info", QStringLiteral("با جعبه و فاکتور")}},
                                         true);
            // Goods that come back are counted in "input", and the line is tied by
            // back_buy_sell_id and not by buy_sell_id. With the free row below, the return is 2 ×
            // 1,500 + 1 × 5,000 = 8,000.
            DB::insert(QStringLiteral("in_out"),
                       {{"back_buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"input", "2"},
                        {"fee", "1500"},
                        {"price", "1500"},
                        {"invoice_row_id", 1}},
                       true);
            DB::insert(QStringLiteral("in_out"),
                       {{"back_buy_sell_id", id},
                        {"name", QStringLiteral("کیسه خرید")},
                        {"unit", QStringLiteral("عدد")},
                        {"input", "1"},
                        {"fee", "5000"},
                        {"price", "5000"},
                        {"invoice_row_id", 2}},
                       true);
            return id;
        }();
        return back;
    };
    add(QStringLiteral("ActivityViewBackFromBuySell_sale"), [viewedReturn] {
        ScreenHooks::open(QStringLiteral("ActivityViewBackFromBuySell"), {{"back_buy_sell_id", viewedReturn()}});
    });
    add(QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet_sale"), [viewedReturn] {
        ScreenHooks::open(QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"),
                          {{"back_buy_sell_id", viewedReturn()}});
    });
    add(QStringLiteral("ActivityViewOrder"), [] {
        // Asks for an order with a mobile number, so that the view has a contact to show; the
        // first order by row may be without one.
        ScreenHooks::open(QStringLiteral("ActivityViewOrder"),
                          {{"orderr_id", firstId(QStringLiteral("orderr"), QStringLiteral("mobile != ''"))}});
    });
    add(QStringLiteral("ActivityAddOrEditOrder_edit"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditOrder"), {{"orderr_id", firstId(QStringLiteral("orderr"))}});
    });
    add(QStringLiteral("ActivityViewOrder.openBottomSheet"), [] {
        ScreenHooks::open(QStringLiteral("ActivityOrderList"));
        ScreenHooks::open(QStringLiteral("ActivityViewOrder.openBottomSheet"),
                          {{"orderr_id", firstId(QStringLiteral("orderr"))}});
    });
    add(QStringLiteral("MyBottomSheet"), [] {
        MyBottomSheet(Common::hostWindow(),
                      {{.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Copy},
                       {.title = QStringLiteral("اشتراک‌گذاری"), .icon = MyIcons::Kind::Share},
                       {.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Close}})
            .show();
    });
    // Pre-invoices, made once: a person's with line discounts, tax and an invoice discount, and
    // a walk-in buyer's.
    const auto preInvoice = [](bool walkIn) {
        // Here the table itself is asked whether the records exist, not a static flag, so they are
        // made again in a new database. It counts on no other pre-invoice being stored before, as
        // the ids returned below are fixed.
        if (!firstId(QStringLiteral("pre_invoice")))
            for (int i = 0; i < 2; ++i) {
                QList<std::shared_ptr<ListStruct>> lines;
                for (const auto &[name, fee, count, percent] :
                     {std::tuple{QStringLiteral("سیب"), 1500.0, 12.0, 10.0},
                      std::tuple{QStringLiteral("انار"), 98000.0, 2.0, 0.0}}) {
                    auto l = std::make_shared<ListStruct>();
                    l->name = name;
                    l->fee = fee;
                    l->count = count;
                    l->off_percent = percent;
                    l->tax = 9;
                    // The list's length before the line is added, plus one, so the lines are
                    // numbered 1 and 2.
                    l->invoice_row_id = lines.size() + 1;
                    lines << l;
                }
                // The sums agree with the lines. Apples: 12 × 1,500 less 10 percent is 16,200;
                // pomegranates: 2 × 98,000 is 196,000. With 9 percent tax these are 17,658 and
                // 213,640, and less the discount of 5,000 the first document comes to 226,298. The
                // second has no tax and no discount: 212,200. Its person is 0, and name and phone
                // are in the row itself.
                DB::insert(QStringLiteral("pre_invoice"),
                           {{"pre_invoice_id", qint64(7001 + i)},
                            {"person_id", i == 0 ? firstId(QStringLiteral("person")) : qint64(0)},
                            {"name", i == 0 ? QString() : QStringLiteral("مشتری حضوری")},
                            {"phone", i == 0 ? QString() : QStringLiteral("09351234567")},
                            {"content", ListStruct::encode(lines)},
                            {"sum", i == 0 ? "226298.0" : "212200.0"},
                            {"have_tax", i == 0 ? "1" : "0"},
                            {"date_time", MyDate::currentDateTime()},
                            {"details", i == 0 ? R"({"off":5000.0,"off_percent":0,"invoice_info":"تحویل تا آخر هفته"})"
                                               : R"({"off":0,"off_percent":0,"invoice_info":""})"}},
                           true);
            }
        // The ids 7001 and 7002 were given to the rows explicitly, so they are known here without
        // keeping the result of the inserts.
        return walkIn ? qint64(7002) : qint64(7001);
    };
    add(QStringLiteral("ActivityAddOrEditPreInvoice_edit"), [preInvoice] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                          {{"pre_invoice_id", preInvoice(false)}, {"person_id", qint64(0)}});
    });
    add(QStringLiteral("ActivityAddOrEditPreInvoice_walk_in"), [preInvoice] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                          {{"pre_invoice_id", preInvoice(true)}, {"person_id", qint64(0)}});
    });
    add(QStringLiteral("ActivityPreInvoiceList_rows"), [preInvoice] {
        preInvoice(false);
        ScreenHooks::open(QStringLiteral("ActivityPreInvoiceList"), {{"person_id", qint64(0)}});
    });
    add(QStringLiteral("ActivityPreInvoiceList.openBottomSheet"), [preInvoice] {
        preInvoice(false);
        ScreenHooks::open(QStringLiteral("ActivityPreInvoiceList"), {{"person_id", qint64(0)}});
        // The list is searched for in the whole window and its first row's sheet opened. The row
        // is there because the pre-invoices were made before the list was opened.
        if (auto *list =
                qobject_cast<ActivityPreInvoiceList *>(Common::hostWindow()->findChild<ActivityPreInvoiceList *>()))
            list->openBottomSheet(0);
    });
    // The order-taking catalogue in its grid, its group filter and its product pager.
    const auto orderCatalog = [] {
        // Opens the catalogue with stock and buying prices on, then returns it from the top of the
        // pages. The result is null if another page is there, so each caller checks it.
        ScreenHooks::open(QStringLiteral("ActivityCatalogProductsList"),
                          {{"show_inventory", true}, {"show_buy_price", true}});
        return qobject_cast<ActivityCatalogProductsList *>(Common::navigator()->top());
    };
    add(QStringLiteral("ActivityCatalogProductsList_grid"), [orderCatalog] {
        if (auto *s = orderCatalog()) {
            // One piece of the first product is ordered before the switch to the grid, so its tile
            // shows a quantity beside tiles without one.
            s->_increase(0);
            s->setListMode(false);
        }
    });
    add(QStringLiteral("ActivityCatalogProductsList._openGroupFilter"), [orderCatalog] {
        if (auto *s = orderCatalog())
            s->_openGroupFilter();
    });
    add(QStringLiteral("ActivityCatalog.details"), [orderCatalog] {
        if (auto *s = orderCatalog())
            s->_openDetails(0);
    });
    // A sale with a document discount longer than a double holds, after every other screen so
    // that its customer shows on no other one: the view, the editor and the printed invoice show
    // the discount and what remains whole.
    const auto longDiscountSale = [] {
        static const qint64 sale = [] {
            const qint64 customer =
                DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("بازرگانی سپهر")}}, true);
            // The discount is passed as text, since a double would round its digits. The price of
            // the line below is twice as much, so what remains to be paid is as long as the
            // discount, and a digit lost in either is visible.
            const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                         {{"buyer_id", customer},
                                          {"seller_id", qint64(-1)},
                                          {"invoice_number", qint64(1079)},
                                          {"off", QStringLiteral("99999999999999999999999.0")},
                                          {"date_time", QStringLiteral("1405/09/25 - 11:00:00")}},
                                         true);
            DB::insert(QStringLiteral("in_out"),
                       {{"buy_sell_id", id},
                        {"product_id", firstId(QStringLiteral("product"))},
                        {"output", "1.0"},
                        {"fee", QStringLiteral("199999999999999999999998.0")},
                        {"price", QStringLiteral("199999999999999999999998.0")},
                        {"invoice_row_id", 1}},
                       true);
            // Works out the sale's stored figures once both the document and its line have been
            // written.
            Buy_Sell::update(id);
            return id;
        }();
        return sale;
    };
    addLast(QStringLiteral("ActivityViewBuySell_long_off"), [longDiscountSale] {
        ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{"buy_sell_id", longDiscountSale()}});
    });
    addLast(QStringLiteral("ActivityAddOrEditBuySell_long_off"), [longDiscountSale] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                          {{QStringLiteral("buy_sell_id"), longDiscountSale()}});
    });
    addLast(QStringLiteral("ActivityInvoiceA4_long_off"), [longDiscountSale] {
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{QStringLiteral("buy_sell_id"), longDiscountSale()},
                                                                {QStringLiteral("back_buy_sell_id"), qint64(0)},
                                                                {QStringLiteral("pre_invoice_id"), qint64(0)},
                                                                {QStringLiteral("print_at_once"), false},
                                                                {QStringLiteral("delivery_note"), false}});
    });
    // Last, so that its product shows on no other screen: the variants of white and black.
    addLast(QStringLiteral("ActivitySKUList_colours"), [] {
        // The first call of colourVariants(), and so the moment at which its product enters the
        // database, comes here, after the ordinary entries.
        ScreenHooks::open(QStringLiteral("ActivitySKUList"), {{QStringLiteral("product_id"), colourVariants()}});
    });
    // After every other screen, on the rows the screens before them made (none added here, so
    // that no later picture changes): the stores, a new tag, and a new and a stored person group
    // (one without an emoji: a coloured glyph has no text colour to measure).
    addLast(QStringLiteral("ActivityStoreList"), [] { ScreenHooks::open(QStringLiteral("ActivityStoreList")); });
    addLast(QStringLiteral("ActivityAddOrEditTag_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditTag"), {{QStringLiteral("product_category_id"), qint64(0)}});
    });
    addLast(QStringLiteral("ActivityAddOrEditPersonGroup_new"), [] {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPersonGroup"),
                          {{QStringLiteral("person_group_id"), qint64(0)}});
    });
    addLast(QStringLiteral("ActivityAddOrEditPersonGroup_edit"), [] {
        // IFNULL turns an absent emoji into an empty text, so a group whose field was never set is
        // found as well as one whose field is empty; a plain comparison would pass over the
        // former.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPersonGroup"),
                          {{QStringLiteral("person_group_id"),
                            firstId(QStringLiteral("person_group"), QStringLiteral("IFNULL(emoji, '') = ''"))}});
    });
}

} // namespace Gallery
