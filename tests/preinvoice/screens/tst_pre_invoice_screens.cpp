// The pre-invoice editor and list, driven through their widgets on a signed-in account.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "preinvoice/screens/ActivityAddOrEditPreInvoice.h"
#include "preinvoice/screens/ActivityPreInvoiceList.h"
#include "preinvoice/screens/PreInvoiceScreens.h"
#include "records/PreInvoice.h"
#include "schema/DBHelper.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/SegmentedControl.h"
#include "ui/TablesUi.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QtTest>

using namespace drive;

namespace {

template <typename T>
T *shownChild(QWidget *page, const QString &name)
{
    for (T *w : page->findChildren<T *>(name))
        if (w->isVisibleTo(page))
            return w;
    return nullptr;
}

qint64 person(qint64 id, const QString &name)
{
    DB::insert("person", {{"person_id", id}, {"name", name}}, false, false);
    return id;
}

qint64 preInvoice(qint64 id, qint64 personId, const QString &sum, const QString &name = {})
{
    auto line = std::make_shared<ListStruct>();
    line->name = QStringLiteral("کالا");
    line->fee = 1000;
    line->count = 2;
    DB::insert(PreInvoice::TABLE,
               {{PreInvoice::ID, id},
                {PreInvoice::PERSON_ID, personId},
                {PreInvoice::NAME, name},
                {PreInvoice::SUM, sum},
                {PreInvoice::CONTENT, ListStruct::encode(QList<std::shared_ptr<ListStruct>>{line})},
                {PreInvoice::DATE_TIME, QStringLiteral("1405/09/20 - 10:00:00")}},
               false, false);
    return id;
}

void addLine(ActivityAddOrEditPreInvoice &page, double fee)
{
    auto line = std::make_shared<ListStruct>();
    line->name = QStringLiteral("کالا");
    line->fee = fee;
    line->count = 1;
    ListMaker::loadControllers(*line);
    page.state().listMaker->lines.append(line);
    page.state().calculateSum();
    settle();
}

} // namespace

class TestPreInvoiceScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    QStringList opened; // "name key=value,…" of every faked screen opened
    QList<std::function<void()>> onCloses;

    void fake(const QString &name)
    {
        ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()> onClose) {
            QStringList parts;
            for (auto it = args.cbegin(); it != args.cend(); ++it)
                parts << it.key() + u'=' + it.value().toString();
            opened << name + u' ' + parts.join(u',');
            onCloses << onClose;
        });
    }

    ActivityAddOrEditPreInvoice *openEditor(qint64 id, qint64 personId, int width = 800)
    {
        auto *page = new ActivityAddOrEditPreInvoice(id, personId);
        page->setScreenWidth(width);
        Common::openActivity(page);
        settle();
        return page;
    }

private slots:
    void init()
    {
        static int round = 0;
        acc = std::make_unique<TestAccount>(QStringLiteral("pre_invoice_screens_%1").arg(++round));
        host = std::make_unique<ScreenHost>(QSize(800, 700));
        PreInvoiceScreens::install();
        fake(QStringLiteral("ActivityInvoiceA4"));
        fake(QStringLiteral("ActivityAddOrEditBuySell"));
        opened.clear();
        onCloses.clear();
    }
    void cleanup()
    {
        MyBottomSheet::closeShown();
        closeDialogs();
        host.reset();
        acc.reset();
    }

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("inBar");
        QTest::newRow("new, 700") << 700 << false << false;
        QTest::newRow("new, 701") << 701 << false << true;
        QTest::newRow("saved, 700") << 700 << true << false;
        QTest::newRow("saved, 1280") << 1280 << true << true;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, saved);
        QFETCH(bool, inBar);
        if (saved)
            preInvoice(8, person(5, "علی"), "2000.0");
        auto *page = openEditor(saved ? 8 : 0, 0, width);
        QWidget *buttons = shownChild<QWidget>(page, "buttons");
        QVERIFY(buttons);
        QCOMPARE(page->bottomBar()->isAncestorOf(buttons), inBar);
        QCOMPARE(page->bottomBar()->maximumHeight() == 60, !inBar);
        QVERIFY(shownChild<QWidget>(page, "saveBtn"));
        QCOMPARE(shownChild<QWidget>(page, "changeToSellBtn") != nullptr, saved);
        QCOMPARE(shownChild<QWidget>(page, "printBtn") != nullptr, saved);
        auto *appBar = page->findChild<MyAppBar *>();
        QVERIFY(appBar);
        QCOMPARE(page->state().title(), saved ? QStringLiteral("مشاهده - ویرایش پیش‌فاکتور")
                                              : QStringLiteral("پیش‌فاکتور جدید"));
        if (saved)
            QCOMPARE(page->totalView()->sourceText(), QStringLiteral("مجموع: ") + page->state().totalText);
    }

    void buyerPart()
    {
        person(5, "علی");
        // From a person's view: that person, no walk-in box.
        auto *forPerson = openEditor(0, 5);
        QVERIFY(!shownChild<MyCheckBox>(forPerson, "rahgozar"));
        QVERIFY(shownChild<QWidget>(forPerson, "edtPerson"));
        QCOMPARE(forPerson->state().edtPerson->text(), QStringLiteral("علی"));

        // From the dashboard: the box; ticked, the three walk-in fields replace the person field.
        auto *page = openEditor(0, 0);
        auto *box = shownChild<MyCheckBox>(page, "rahgozar");
        QVERIFY(box);
        QVERIFY(shownChild<QWidget>(page, "edtPerson"));
        QTest::mouseClick(box, Qt::LeftButton);
        settle();
        QVERIFY(page->state().rahgozar);
        for (const char *name : {"edtRahgozarName", "edtPhoneRahgozar", "edtAddressRahgozar"})
            QVERIFY2(shownChild<QWidget>(page, name), name);
        QVERIFY(!shownChild<QWidget>(page, "edtPerson"));
        // A person picked: the box goes.
        page->state().setRahgozar(false);
        page->state().setPerson(5);
        settle();
        QVERIFY(!shownChild<MyCheckBox>(page, "rahgozar"));
    }

    void taxAndDiscountKind()
    {
        auto *page = openEditor(0, 0);
        auto line = std::make_shared<ListStruct>();
        line->fee = 1000;
        line->count = 1;
        line->tax = 10;
        ListMaker::loadControllers(*line);
        page->state().listMaker->lines.append(line);
        page->state().calculateSum();
        settle();
        auto *tax = shownChild<SegmentedControl>(page, "haveTax");
        QVERIFY(tax);
        tax->button(1)->click();
        settle();
        QCOMPARE(page->state().total, 1100.0);
        QVERIFY(page->totalView()->sourceText().contains(QStringLiteral("1,100")));
        page->state().edtOff->setText("100");
        shownChild<QAbstractButton>(page, "offKind")->click();
        settle();
        QCOMPARE(page->state().offType, 1);
        QVERIFY(page->state().edtOff->text().isEmpty());
        QCOMPARE(page->state().total, 1100.0);
    }

    void ctrlSIsTheSaveButton()
    {
        person(5, "علی");
        auto *page = openEditor(0, 0);
        shownChild<QAbstractButton>(page, "saveBtn")->click();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("شخص انتخاب نشده است."));
        closeDialogs();
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(dialogText(), QStringLiteral("شخص انتخاب نشده است."));
        closeDialogs();
        QCOMPARE(testdb::count(PreInvoice::TABLE), qint64(0));

        page->state().setPerson(5);
        addLine(*page, 2500);
        QPointer<ActivityAddOrEditPreInvoice> kept(page);
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(testdb::count(PreInvoice::TABLE), qint64(1));
        QVERIFY(host->top() != kept.data());
        // After an insert, the post-save dialog; its view opens the saved pre-invoice.
        QCOMPARE(dialogText(), QStringLiteral("پیش‌فاکتور با موفقیت ثبت شد."));
        QVERIFY(answer(QStringLiteral("مشاهده")));
        auto *again = host->top<ActivityAddOrEditPreInvoice>();
        QVERIFY(again);
        QVERIFY(again->state().isEdit);
        QCOMPARE(again->state().person_id, qint64(5));
        // After an update, none.
        shownChild<QAbstractButton>(again, "saveBtn")->click();
        settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!host->top<ActivityAddOrEditPreInvoice>());
    }

    void escAsks()
    {
        auto *page = openEditor(0, 0);
        QTest::keyClick(page, Qt::Key_Escape);
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("خروج"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای خروج مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("لغو")));
        QCOMPARE(host->top(), page);
        QTest::keyClick(page, Qt::Key_Escape);
        settle();
        QVERIFY(answer(QStringLiteral("بله")));
        QVERIFY(!host->top<ActivityAddOrEditPreInvoice>());
    }

    // Quitting the program asks a pre-invoice holding lines first, never an empty new one.
    void quittingAsksWithLines()
    {
        auto *page = openEditor(0, 0);
        QVERIFY(!page->hasUnsavedWork());
        addLine(*page, 1000);
        QVERIFY(page->hasUnsavedWork());
        int quits = 0;
        page->askBeforeQuit([&] { ++quits; });
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("خروج از برنامه"));
        QVERIFY(answer(QStringLiteral("خروج بدون ثبت")));
        QCOMPARE(quits, 1);
    }

    void printAndSellUseTheStoredOne()
    {
        preInvoice(8, person(5, "علی"), "2000.0");
        auto *page = openEditor(8, 0);
        addLine(*page, 999); // unsaved: the printer and the sale editor read the stored row
        shownChild<QAbstractButton>(page, "printBtn")->click();
        shownChild<QAbstractButton>(page, "changeToSellBtn")->click();
        settle();
        QCOMPARE(opened,
                 (QStringList{"ActivityInvoiceA4 back_buy_sell_id=0,buy_sell_id=0,delivery_note=false,pre_invoice_id=8,"
                              "print_at_once=false",
                              "ActivityAddOrEditBuySell pre_invoice_id=8"}));
        QCOMPARE(page->state().listMaker->lines.size(), 2);
        // The editor stays beneath; closing them redraws it.
        for (const auto &close : onCloses)
            close();
        settle();
        QCOMPARE(host->top(), page);
        QCOMPARE(PreInvoice::getInstance(8).sum, 2000.0);
    }

    void list()
    {
        person(5, "علی");
        person(6, "مریم");
        preInvoice(1, 5, "12500.0");
        preInvoice(2, 0, "300.0", QStringLiteral("رهگذر"));
        preInvoice(3, 6, "700.0");
        fake(QStringLiteral("ActivityAddOrEditPreInvoice"));

        auto *mine = new ActivityPreInvoiceList(5);
        Common::openActivity(mine);
        settle();
        QCOMPARE(mine->title(), QStringLiteral("لیست پیش‌فاکتورهای علی"));
        QCOMPARE(mine->shownRows().size(), 1);
        Common::closePage(mine);
        settle();

        auto *page = new ActivityPreInvoiceList(0);
        Common::openActivity(page);
        settle();
        QCOMPARE(page->title(), QStringLiteral("لیست پیش‌فاکتورها"));
        QCOMPARE(page->shownRows().size(), 3);
        QCOMPARE(page->shownRows().at(1).name, QStringLiteral("رهگذر"));
        page->appBar()->setText(QStringLiteral("12500"));
        settle();
        QCOMPARE(page->shownRows().size(), 1);
        // A reload shows every row whatever the field holds.
        page->loadData();
        QCOMPARE(page->shownRows().size(), 3);

        // A tap opens the editor; its close reloads.
        QListView *view = page->list()->view();
        const QRect first = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        settle();
        QCOMPARE(opened.value(0), QStringLiteral("ActivityAddOrEditPreInvoice person_id=0,pre_invoice_id=3"));
        preInvoice(4, 6, "50.0");
        onCloses.value(0)();
        QCOMPARE(page->shownRows().size(), 4);

        // The new button, for the screen's person.
        page->newButton()->click();
        settle();
        QCOMPARE(opened.value(1), QStringLiteral("ActivityAddOrEditPreInvoice person_id=0,pre_invoice_id=0"));

        // A secondary click: the sheet.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, first.center());
        settle();
        QCOMPARE(ScreenHost::sheetTitles(),
                 (QStringList{"تبدیل به فروش", "چاپ", "ویرایش", "حذف پیش‌فاکتور"}));
        // Into a sale: the sheet stays.
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("تبدیل به فروش")));
        QCOMPARE(opened.last(), QStringLiteral("ActivityAddOrEditBuySell pre_invoice_id=4"));
        QVERIFY(MyBottomSheet::shown());
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("حذف پیش‌فاکتور")));
        QVERIFY(!MyBottomSheet::shown());
        QCOMPARE(dialogTitle(), QStringLiteral("حذف پیش‌فاکتور"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        QCOMPARE(page->shownRows().size(), 3);
        QCOMPARE(page->arrayAll().size(), 3);
        page->loadData();
        QCOMPARE(page->shownRows().size(), 3);
        QCOMPARE(testdb::row(PreInvoice::TABLE, "pre_invoice_id = 4").value("remove").toLongLong(), qint64(1));
        QVERIFY(acc->syncStarts() >= 1);
    }

    // A removal under a search keeps the other found rows on the list, in their order, with the
    // rows a tap opens and the list paints, whether the removed row was found or not.
    void removalUnderASearch()
    {
        person(5, "علی");
        person(6, "مریم");
        preInvoice(1, 5, "100.0");
        preInvoice(2, 6, "200.0");
        preInvoice(3, 5, "300.0");
        preInvoice(4, 6, "400.0");
        preInvoice(5, 5, "500.0");
        fake(QStringLiteral("ActivityAddOrEditPreInvoice"));
        auto *page = new ActivityPreInvoiceList(0);
        Common::openActivity(page);
        settle();
        page->appBar()->setText(QStringLiteral("علی"));
        settle();
        QListView *view = page->list()->view();
        const auto shown = [&] {
            QList<qint64> fromPage, fromList;
            for (const PreInvoiceList::Row &r : page->shownRows())
                fromPage << r.id;
            for (int i = 0; i < view->model()->rowCount(); ++i)
                fromList << view->model()->index(i, 0).data(Qt::UserRole).toLongLong();
            if (fromPage != fromList)
                return QList<qint64>{-1};
            return fromPage;
        };
        QCOMPARE(shown(), (QList<qint64>{5, 3, 1}));
        page->removeRow(4); // not found, loaded before two found rows
        QCOMPARE(shown(), (QList<qint64>{5, 3, 1}));
        page->removeRow(3);
        QCOMPARE(shown(), (QList<qint64>{5, 1}));
        QCOMPARE(page->arrayAll().size(), 3);
        const QRect second = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        settle();
        QCOMPARE(opened.value(0), QStringLiteral("ActivityAddOrEditPreInvoice person_id=0,pre_invoice_id=1"));
        page->appBar()->setText(QString());
        settle();
        QCOMPARE(shown(), (QList<qint64>{5, 2, 1}));
    }

    void registered()
    {
        for (const char *name : {"ActivityAddOrEditPreInvoice", "ActivityPreInvoiceList"})
            QVERIFY2(ScreenHooks::has(QString::fromLatin1(name)), name);
        ScreenHooks::open(QStringLiteral("ActivityPreInvoiceList"), {{"person_id", qint64(0)}});
        settle();
        QVERIFY(host->top<ActivityPreInvoiceList>());
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"),
                          {{"pre_invoice_id", qint64(0)}, {"person_id", qint64(0)}});
        settle();
        QVERIFY(host->top<ActivityAddOrEditPreInvoice>());
    }
};

QTEST_MAIN(TestPreInvoiceScreens)
#include "tst_pre_invoice_screens.moc"
