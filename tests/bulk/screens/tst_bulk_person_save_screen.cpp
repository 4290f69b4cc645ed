// The person grid's save and draft offer, driven on screen: the save button, the confirmation,
// the outcome and the offer of a stored draft when add mode opens.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "bulk/BPDraft.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/grid/BPText.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace testdb;

class TestBulkPersonSaveScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is destroyed before it.
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;

    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }

private slots:
    // Opening add mode offers a stored draft in a dialog, which would cover the page in tests that
    // expect an empty grid. The draft is therefore removed before each test and again in
    // cleanup().
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_save_screen"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        BPDraft::remove();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        BPDraft::remove();
        m_account.reset();
    }

    // Two of the five rows get a name and one of these a debt. The save writes two persons and one
    // payment, takes the saved rows off the grid and stays on the page when the user wants to
    // enter more.
    void theSaveButtonSavesAfterTheConfirmation()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        QCOMPARE(s->rowCount(), 5);
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("آرش"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("بهار"));
        s->_set(*s->row(1), *BPColumns::byKey("__debt"), "1500");
        auto *save = page->findChild<QToolButton *>(QStringLiteral("saveButton"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت اشخاص"));
        // Only the beginning is compared, so the dialog may add more text after it.
        QVERIFY(drive::dialogText().startsWith(BPText::saveConfirm(2)));
        QVERIFY(drive::answer(QStringLiteral("ثبت")));
        QTRY_COMPARE(drive::dialogTitle(), QStringLiteral("ثبت شد"));
        QCOMPARE(drive::dialogText(), BPText::savedDesc(2));
        QCOMPARE(count("person", "name IN ('آرش', 'بهار')"), qint64(2));
        // The debt typed as 1500 is stored as the text 1500.0, and the row without a debt writes
        // no payment.
        QCOMPARE(count("pay_recive", "amount = '1500.0'"), qint64(1));
        // 5 - 2 = 3: the rows that were never filled remain.
        QCOMPARE(s->rowCount(), 3);
        // "ثبت بیشتر" stays on the grid; an empty grid has nothing to save.
        QVERIFY(drive::answer(QStringLiteral("ثبت بیشتر")));
        QVERIFY(host.top<ActivityBulkPerson>() == page);
        QTest::mouseClick(save, Qt::LeftButton);
        ScreenHost::settle();
        // With only empty rows left, the button opens neither a confirmation nor an error.
        QVERIFY(!MyPopup::topmost());
    }

    // A row with a phone but no name is an error, while rows that are wholly empty are not.
    void anErrorStopsTheSave()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        s->_addRows(40);
        ScreenHost::settle();
        // Index 30 is the 31st row, the number the message shows.
        s->_set(*s->row(30), *BPColumns::byKey("phone"), "0912");
        page->_save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا در اطلاعات"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("ردیف 31 : نام شخص نمی‌تواند خالی باشد."));
        QCOMPARE(count("person", "phone = '0912'"), qint64(0));
        // The first marked row is scrolled into view, one row above it too.
        QScrollBar *bar = page->gridView()->body()->verticalScrollBar();
        // Row 29 should be at the top: 29 * 48 = 1392, or the end of the scroll range if that
        // comes sooner.
        QCOMPARE(bar->value(), std::min(29 * 48, bar->maximum()));

        // Fifteen errors: the first twelve are listed.
        ScreenHost::closeDialogs();
        // Rows 0 to 14 now have a phone and no name, as row 30 still does; the text must stop at
        // twelve lines.
        for (int i = 0; i < 15; ++i)
            s->_set(*s->row(i), *BPColumns::byKey("phone"), QString::number(i));
        page->_save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText().split('\n').size(), 12);
    }

    // The draft is written by a state without a page, which is gone before the page opens, so the
    // name can reach the grid only through the stored draft.
    void aStoredDraftIsOffered()
    {
        {
            _ActivityBulkPersonState s;
            s.initState();
            s._addRows(1);
            s._set(*s.row(0), s._nameColumn, QStringLiteral("پیش‌نویس"));
            QVERIFY(s._saveDraft(true));
        }
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("پیش‌نویس ذخیره‌شده"));
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("1 ردیف ثبت‌نشده از ")));
        QVERIFY(drive::answer(QStringLiteral("بارگذاری")));
        _ActivityBulkPersonState *s = page->state();
        // The loaded draft replaces the five empty rows instead of being added to them.
        QCOMPARE(s->rowCount(), 1);
        QCOMPARE(s->_typed(*s->row(0), s->_nameColumn), QStringLiteral("پیش‌نویس"));
    }
};

QTEST_MAIN(TestBulkPersonSaveScreen)
#include "tst_bulk_person_save_screen.moc"
