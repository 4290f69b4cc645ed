// The product archive and the bulk price change, driven through their widgets: the rights
// gates, the rows and count line, restore and archive-more through the picker, the preview
// following the typing, the refused and the confirmed save, the typed mode's row editors and
// the "همه کالاها" tick with the picker.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"
#include "screens/ScreenDriver.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/screens/ActivityArchiveProduct.h"
#include "product/screens/ActivityChangeProductPrice.h"
#include "product/screens/ActivityViewProduct_advanced.h"
#include "product/screens/ProductScreens.h"
#include "core/S.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyList.h"

#include <QLineEdit>
#include <QToolButton>
#include <QListView>
#include <QPointer>
#include <QtTest>

namespace {

// Products 1 "Bag" (advanced, archived) and 2 "Apple" (sell 300, archived), 3 "Pear" (live,
// sell 1,250, sub-unit price 100 with zarib 12); variant 11 "Bag red" of product 1 (archived,
// sell 40).
void shop(const QString &user)
{
    const auto product = [&](qint64 id, const QString &name, KeyValues more) {
        more.append({{Product::ID, id}, {Product::NAME, name}, {QStringLiteral("insert_by_user"), user}});
        catalogtest::put(Product::TABLE, more);
    };
    product(1, QStringLiteral("Bag"),
            {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::ARCHIVE, QStringLiteral("1")}});
    product(2, QStringLiteral("Apple"),
            {{Product::SELL_PRICE, QStringLiteral("300")}, {Product::ARCHIVE, QStringLiteral("1")}});
    product(3, QStringLiteral("Pear"),
            {{Product::SELL_PRICE, QStringLiteral("1250")},
             {Product::SELL_PRICE_SUB, QStringLiteral("100")},
             {Product::ZARIB, QStringLiteral("12")}});
    catalogtest::put(SKU::TABLE, {{SKU::ID, qint64(11)},
                                  {SKU::PRODUCT_ID, qint64(1)},
                                  {SKU::NAME, QStringLiteral("Bag red")},
                                  {SKU::SELL_PRICE, QStringLiteral("40")},
                                  {SKU::ARCHIVE, QStringLiteral("1")},
                                  {QStringLiteral("insert_by_user"), user}});
}

QString flag(const QString &table, qint64 id)
{
    return testdb::row(table, table + QStringLiteral("_id = ") + QString::number(id))
        .value(Product::ARCHIVE)
        .toString();
}

QString stored(const QString &table, const QString &column, qint64 id)
{
    return testdb::row(table, table + QStringLiteral("_id = ") + QString::number(id)).value(column).toString();
}

void clickAt(QListView *view, int row, const std::function<QPoint(const QRect &)> &where)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where(r));
    ScreenHost::settle();
}

// The picker stand-in: answers with the given keys as soon as it is opened, and records what
// it was opened with.
QVariantMap g_pickerArgs;
void pickerAnswers(const QStringList &keys)
{
    ScreenHooks::set(QStringLiteral("ActivitySelectProduct"),
                     [keys](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         g_pickerArgs = args;
                         ScreenHooks::giveResult(args, keys);
                         if (onClose)
                             onClose();
                     });
}

} // namespace

class tst_ArchivePriceScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    template <class T>
    static QPointer<T> open()
    {
        QPointer<T> page = new T;
        Common::openActivity(page);
        ScreenHost::settle();
        return page;
    }
    static QString newLine(ActivityChangeProductPrice *s, int row)
    {
        return s->view()->model()->index(row, 0).data(PriceRowModel::NewLine).toString();
    }
    static void type(MyEditText *field, const QString &text)
    {
        QVERIFY(field && field->editor());
        QTest::keyClicks(field->editor(), text);
        ScreenHost::settle();
    }

private slots:
    void init()
    {
        if (!MyPreferences::isLoaded())
            MyPreferences::loadPref(false);
        QVERIFY(host.open(900, 800));
        host.paintThemeBackground();
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        Login::setLogAsMarketer(false);
        g_pickerArgs.clear();
    }

    // Level 0 shows only the view of missing rights; a non-administrator never sees the bulk
    // price change.
    void rightsGates()
    {
        TestAccount account(ScreenHost::freshUser("scr_gate"));
        shop(account.user);
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        auto archive = open<ActivityArchiveProduct>();
        QVERIFY(archive->showsNoPermission());
        QVERIFY(!archive->appBar());
        QVERIFY(archive->findChildren<MyBtn *>().isEmpty());
        QVERIFY(archive->findChildren<MyHelpBox *>().isEmpty());
        host.shotThemes(QStringLiteral("archive_no_permission"), [] { return new ActivityArchiveProduct; });
        Access::setValue(QStringLiteral("view_product"), 2);
        auto price = open<ActivityChangeProductPrice>();
        QVERIFY(price->showsNoPermission());
        QVERIFY(!price->saveButton());
    }

    // The rows, the count line that ignores the search, a restore through its button and
    // confirmation, and a row's view read again when it closes.
    void archiveRowsAndRestore()
    {
        TestAccount account(ScreenHost::freshUser("scr_archive"));
        shop(account.user);
        auto page = open<ActivityArchiveProduct>();
        QCOMPARE(page->data().shownList().size(), 3);
        QVERIFY(page->countShown());
        QCOMPARE(page->countText(), page->data().countLine());
        host.shotThemes(QStringLiteral("archive_rows"), [] { return new ActivityArchiveProduct; });

        page->appBar()->setText(QStringLiteral("zzz"));
        ScreenHost::settle();
        QVERIFY(page->showsEmptyView());
        QVERIFY(page->countShown());
        QCOMPARE(page->countText(), page->data().countLine());
        QVERIFY(page->countText().contains(Formater::formater_int(3)));
        page->appBar()->setText(QStringLiteral("Apple"));
        ScreenHost::settle();
        QCOMPARE(page->data().shownList().size(), 1);

        clickAt(page->view(), 0, [](const QRect &r) { return ArchiveRowDelegate::restoreRect(r).center(); });
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خروج از آرشیو "));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QCOMPARE(flag(Product::TABLE, 2), QStringLiteral("0"));
        QVERIFY(page->showsEmptyView());
        QCOMPARE(page->data().fullList().size(), 2);
        QCOMPARE(account.syncStarts(), 1);

        // A variant's row opens the variant's view; the list is read again when it closes.
        std::function<void()> closeView;
        QVariantMap opened;
        ScreenHooks::set(QStringLiteral("ActivityViewSKU"),
                         [&](const ScreenHooks::Args &args, std::function<void()> onClose) {
                             opened = args;
                             closeView = onClose;
                         });
        page->appBar()->setText(QStringLiteral("red"));
        ScreenHost::settle();
        clickAt(page->view(), 0, [](const QRect &r) { return QPoint(r.center().x() + 60, r.center().y()); });
        QCOMPARE(opened.value(SKU::ID).toLongLong(), qint64(11));
        QVERIFY(closeView);
        DB::update(SKU::TABLE, {KeyValue(SKU::ARCHIVE, QStringLiteral("0"))}, {KeyValue(SKU::ID, qint64(11))}, false);
        closeView();
        ScreenHost::settle();
        QVERIFY(page->showsEmptyView());

        // Pulling the list down synchronises and reads the list again when the run ends.
        page->appBar()->setText(QString());
        DB::update(Product::TABLE, {KeyValue(Product::ARCHIVE, QStringLiteral("1"))},
                   {KeyValue(Product::ID, qint64(3))}, false);
        ScreenHost::settle();
        QCOMPARE(page->data().fullList().size(), 1);
        page->pullToRefresh();
        ScreenHost::settle();
        QCOMPARE(page->data().fullList().size(), 2);
    }

    // An archived advanced product's row opens its real view; when the view closes the list is
    // read again (here the product was restored meanwhile, so its row is gone).
    void archiveOpensTheAdvancedView()
    {
        TestAccount account(ScreenHost::freshUser("scr_adv"));
        shop(account.user);
        ProductScreens::install();
        auto page = open<ActivityArchiveProduct>();
        const auto rowOf = [&](qint64 productId) {
            const auto &rows = page->data().shownList();
            for (int i = 0; i < rows.size(); ++i)
                if (!rows.at(i).isVariant() && rows.at(i).productId == productId)
                    return i;
            return -1;
        };
        const int bag = rowOf(1);
        QVERIFY(bag >= 0);
        clickAt(page->view(), bag, [](const QRect &r) { return QPoint(r.center().x() + 60, r.center().y()); });
        QPointer<ActivityViewProduct_advanced> view =
            qobject_cast<ActivityViewProduct_advanced *>(host.navigator()->top());
        QVERIFY(view);
        QCOMPARE(view->productId(), qint64(1));
        QVERIFY(QTest::qWaitFor([&] { return !view->profitWorkerRunning(); }, 10000));
        DB::update(Product::TABLE, {KeyValue(Product::ARCHIVE, QStringLiteral("0"))},
                   {KeyValue(Product::ID, qint64(1))}, false);
        QCOMPARE(rowOf(1), bag);
        Common::closePage(view);
        ScreenHost::settle();
        QVERIFY(!view);
        QCOMPARE(host.navigator()->top(), static_cast<QWidget *>(page.data()));
        QCOMPARE(rowOf(1), -1);
        QCOMPARE(page->data().fullList().size(), 2); // Apple and the variant, which stays archived
    }

    // Archive more: the picker opens in multi mode without ticks; its keys are archived, or,
    // when one of them is refused, none of them and the no-access dialog shows.
    void archiveMore_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("owner") << false;
        QTest::newRow("another's product among the keys") << true;
    }
    void archiveMore()
    {
        QFETCH(bool, refused);
        TestAccount account(ScreenHost::freshUser("scr_more"));
        shop(account.user);
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(4)},
                                          {Product::NAME, QStringLiteral("Plum")},
                                          {QStringLiteral("insert_by_user"), QStringLiteral("other")}});
        if (refused) {
            Login::setLogAsMarketer(true);
            Access::setValue(QStringLiteral("view_product"), 2);
            Access::setValue(QStringLiteral("edit_product"), 1);
        }
        auto page = open<ActivityArchiveProduct>();
        pickerAnswers({QStringLiteral("product3"), QStringLiteral("product4")});
        page->moreButton()->click();
        ScreenHost::settle();
        QCOMPARE(g_pickerArgs.value(QStringLiteral("multi")).toBool(), true);
        QVERIFY(g_pickerArgs.value(QStringLiteral("selected_ids")).toStringList().isEmpty());
        QCOMPARE(flag(Product::TABLE, 3), refused ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(flag(Product::TABLE, 4), refused ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(page->data().fullList().size(), refused ? 3 : 5);
        QCOMPARE(drive::dialogText(),
                 refused ? QStringLiteral("دسترسی به این بخش محدود می‌باشد.") : QString());
    }

    // +10 % previews and saves 1,375 through the confirmation; the report counts the rows.
    void percentPreviewAndSave()
    {
        TestAccount account(ScreenHost::freshUser("scr_percent"));
        shop(account.user);
        auto page = open<ActivityChangeProductPrice>();
        page->setPriceField(ProductPriceChange::SellPrice);
        QCOMPARE(page->logic().rows().size(), 3); // Apple, Pear, Bag red
        QCOMPARE(page->saveLabel(), QStringLiteral("ویرایش ۳ کالا "));
        type(page->percentField(), QStringLiteral("10"));
        QVERIFY(newLine(page, 1).contains(Formater::formaterBold(1375, 9)));
        QVERIFY(newLine(page, 1).contains(Formater::formaterBold(110, 9))); // the sub-unit too
        host.shotThemes(QStringLiteral("price_percent"), [] {
            auto *p = new ActivityChangeProductPrice;
            p->setPriceField(ProductPriceChange::SellPrice);
            p->percentField()->setText(QStringLiteral("10"));
            return p;
        });

        page->saveButton()->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), QStringLiteral("برای ذخیره اطلاعات مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), ProductPriceChange::savedMessage(3));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 3), QStringLiteral("1375.0"));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE_SUB, 3), QStringLiteral("110.0"));
        QCOMPARE(stored(SKU::TABLE, SKU::SELL_PRICE, 11), QStringLiteral("44.0"));
        QCOMPARE(account.syncStarts(), 1);
        // The rows show the stored prices again.
        QCOMPARE(page->logic().rows().at(1).sellPrice, 1375.0);
    }

    // -500 on 300 is refused with the negative-price message and writes nothing; rounding to
    // thousands turns it into 0, which is saved.
    void negativeRefused()
    {
        TestAccount account(ScreenHost::freshUser("scr_negative"));
        shop(account.user);
        auto page = open<ActivityChangeProductPrice>();
        page->setPriceField(ProductPriceChange::SellPrice);
        page->setChangeType(ProductPriceChange::FixedAmount);
        page->setDirection(0);
        QVERIFY(page->directionBlock()->isVisibleTo(page));
        type(page->amountField(), QStringLiteral("500"));
        QVERIFY(newLine(page, 0).contains(Formater::formaterBold(-200, 9)));
        page->saveButton()->click();
        ScreenHost::settle();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), ProductPriceChange::negativeMessage());
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 2), QStringLiteral("300"));
        QCOMPARE(page->amountField()->text(), QStringLiteral("500"));
        drive::closeDialogs();

        type(page->roundField(), QStringLiteral("3"));
        page->checkMinues();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 2), QStringLiteral("0.0"));
        QCOMPARE(stored(Product::TABLE, Product::SELL_PRICE, 3), QStringLiteral("0.0")); // 750 cut to thousands
    }

    // The notice opens the screen's guide, the rounding field's button its own help.
    void helpDialogs()
    {
        TestAccount account(ScreenHost::freshUser("scr_help"));
        auto page = open<ActivityChangeProductPrice>();
        auto *notice = page->findChild<QWidget *>(QStringLiteral("helpNotice"));
        QVERIFY(notice);
        QTest::mouseClick(notice, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), S::help());
        QCOMPARE(drive::dialogText(), S::change_product_price_group());
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        auto *roundHelp = page->findChild<QToolButton *>(QStringLiteral("roundHelp"));
        QVERIFY(roundHelp && roundHelp->isVisibleTo(page));
        roundHelp->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), S::help());
        const QStringList lines = drive::dialogText().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).contains(QStringLiteral("این فیلد را خالی بگذارید")));
        QVERIFY(lines.at(1).contains(QStringLiteral("مقدار ۰")));
        QVERIFY(lines.at(2).contains(QStringLiteral("عدد 1")));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
    }

    // Typing past an input's limit keeps what fits: five characters of the percentage, twenty
    // of the amount (grouping commas count), one rounding digit.
    void inputLimits_data()
    {
        QTest::addColumn<int>("changeType");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("keptDigits");
        QTest::newRow("percentage") << int(ProductPriceChange::Percent) << "edtDarsad"
                                    << "1234567" << 5 << "1234";
        QTest::newRow("percentage with decimals") << int(ProductPriceChange::Percent) << "edtDarsad"
                                                  << "12.5678" << 5 << "12.56";
        QTest::newRow("amount") << int(ProductPriceChange::FixedAmount) << "edtMablaghSabet"
                                << "1234567890123456789012" << 20 << "123456789012345";
        QTest::newRow("rounding") << int(ProductPriceChange::FixedAmount) << "edtRound"
                                  << "35" << 1 << "3";
    }
    void inputLimits()
    {
        QFETCH(int, changeType);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, limit);
        QFETCH(QString, keptDigits);
        TestAccount account(ScreenHost::freshUser("scr_limits"));
        auto page = open<ActivityChangeProductPrice>();
        page->setChangeType(changeType);
        auto *edit = page->findChild<MyEditText *>(field);
        QVERIFY(edit && edit->isVisibleTo(page));
        type(edit, typed);
        QVERIFY(edit->text().size() <= limit);
        QCOMPARE(QString(edit->text()).remove(u','), keptDigits);
        // The digit that no longer fits is refused whole: the groups stay of three.
        if (field == QLatin1String("edtMablaghSabet"))
            QCOMPARE(edit->text(), QStringLiteral("123,456,789,012,345"));
        if (field == QLatin1String("edtRound"))
            QVERIFY(!edit->calculatorButton() || !edit->calculatorButton()->isVisibleTo(page));
    }

    // Typed mode: the row in focus gets its fields (two for a sub-unit); what is typed is kept
    // in the row, and only that column is written.
    void typedEditors()
    {
        TestAccount account(ScreenHost::freshUser("scr_typed"));
        shop(account.user);
        auto page = open<ActivityChangeProductPrice>();
        page->setChangeType(ProductPriceChange::Typed);
        QVERIFY(!page->directionBlock()->isVisibleTo(page));
        QVERIFY(!page->roundField()->isVisibleTo(page));
        QVERIFY(page->rowEditors().isEmpty());
        clickAt(page->view(), 1,
                [](const QRect &r) { return PriceRowDelegate::inputsRect(r).topRight() + QPoint(-20, 20); });
        QCOMPARE(page->rowEditors().size(), 2);
        type(page->rowEditors().first(), QStringLiteral("1500"));
        QCOMPARE(page->logic().rows().at(1).newPrice, std::optional<double>(1500));
        QVERIFY(!page->logic().rows().at(1).newPriceSub);
        host.shot(QStringLiteral("price_typed_editor"));
        // Enter goes on to the next row's field.
        QTest::keyClick(page->rowEditors().first()->editor(), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(page->view()->currentIndex().row(), 2);
        QCOMPARE(page->rowEditors().size(), 1);

        page->focusRow(0); // a variant-less normal product without a sub-unit
        QCOMPARE(page->rowEditors().size(), 1);
        QCOMPARE(page->logic().rows().at(1).newPrice, std::optional<double>(1500)); // kept when the focus moves
        page->checkMinues();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), ProductPriceChange::savedMessage(1));
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE, 3), QStringLiteral("1500.0"));
        QCOMPARE(stored(Product::TABLE, Product::BUY_PRICE_SUB, 3), QString());
    }

    // Unticking "همه کالاها" empties the rows and, after the notice, opens the picker with the
    // last picked keys; ticking it again lists everything.
    void allProductsTick()
    {
        TestAccount account(ScreenHost::freshUser("scr_tick"));
        shop(account.user);
        auto page = open<ActivityChangeProductPrice>();
        pickerAnswers({QStringLiteral("product3")});
        page->setAllProducts(false);
        QVERIFY(page->logic().rows().isEmpty());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انتخاب کالا"));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        QCOMPARE(page->logic().rows().size(), 1);
        QCOMPARE(page->saveLabel(), QStringLiteral("ویرایش ۱ کالا "));
        page->setAllProducts(true);
        QCOMPARE(page->logic().rows().size(), 3);
        // The save after ticking it again reads every row again.
        page->checkMinues();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), ProductPriceChange::savedMessage(0));
        QCOMPARE(page->logic().rows().size(), 3);
        drive::closeDialogs();
        page->setAllProducts(false);
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        QCOMPARE(g_pickerArgs.value(QStringLiteral("selected_ids")).toStringList(),
                 QStringList{QStringLiteral("product3")});
    }
};

QTEST_MAIN(tst_ArchivePriceScreens)
#include "tst_archive_price_screens.moc"
