/*
 * Drives the message drafts editor through its own widgets and checks the outcome in two places:
 * the getters that supply the texts, and the raw rows of the setting table. Each test signs in a
 * user of its own, opens the screen, changes the fields and switches, then saves or leaves.
 * Snapshots of the rows taken before and after show whether a save wrote everything or nothing.
 * The account's count of synchronisation starts shows whether a save asked for a run.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "shop/DraftMessages.h"
#include "shop/screens/ActivityEditDraftMessages.h"
#include "shop/screens/ShopScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QtTest>

// The message drafts editor on the account's own settings: what it shows, what a save writes
// (twelve values in one unit of work), and what leaving without saving keeps.
class TestEditDraftMessagesScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHost> m_host;
    // Only nextUser() advances this. QtTest runs all the slots on one object, so the count carries
    // on from test to test and no user name comes back.
    int m_serial = 0;

    // Goes through the hook by screen name, as a caller in the program would, and lets the events
    // settle before looking. The result can be null when another page is on top, so check it
    // before use.
    ActivityEditDraftMessages *open()
    {
        ScreenHooks::open(QStringLiteral("ActivityEditDraftMessages"));
        ScreenHost::settle();
        return m_host->top<ActivityEditDraftMessages>();
    }

    // The five switches. Together with the seven entries of fields() they make up the values that
    // one save writes, so a new setting has to be added to one of the two lists and to the
    // expected row count.
    static QList<MyCheckBox *> switches(ActivityEditDraftMessages *p)
    {
        return {p->insertPersonName(), p->balanceForSell(), p->balanceForBuy(), p->balanceForRecive(),
                p->balanceForPay()};
    }

    // The order matters: fillAll() numbers the texts by position, and the last test expects the
    // words after the name to end in 1 because edtExtention comes first.
    static QList<MyEditText *> fields(ActivityEditDraftMessages *p)
    {
        return {p->edtExtention, p->edtSell, p->edtBuy, p->edtRecive, p->edtPay, p->edtDebt, p->edtTrackingCode};
    }

    // Every stored draft row of the signed-in user, key -> value.
    static QMap<QString, QString> stored()
    {
        // Reads the table directly instead of the getters, because a getter answers with the
        // default text where the row is empty or absent, which would hide what was really stored.
        QMap<QString, QString> rows;
        // The query takes the whole table; the loop keeps the rows whose key starts with what
        // key() gives for an empty name, so other settings can't disturb a comparison.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_key, setting_value FROM setting"));
        while (st.step())
            if (st.text(0).startsWith(DraftMessages::key(QString())))
                rows.insert(st.text(0), st.text(1));
        return rows;
    }

    // True only for a notice that carries both the save icon and a label with exactly this text.
    // The events settle first, so a notice raised by the call just before can be found.
    static bool snackSays(const QString &text)
    {
        ScreenHost::settle();
        QWidget *snack = Common::currentSnackBar();
        if (!snack)
            return false;
        auto *icon = snack->findChild<QLabel *>(QStringLiteral("snackIcon"));
        if (!icon || icon->property("iconKind").toInt() != int(MyIcons::Kind::Save))
            return false;
        for (QLabel *l : snack->findChildren<QLabel *>())
            if (drive::labelText(l) == text)
                return true;
        return false;
    }

    // The increment comes before the use, so the first name is drafts1. A new user has no stored
    // drafts, which is what the tests of the defaults rely on.
    QString nextUser() { return QStringLiteral("drafts%1").arg(++m_serial); }

    // Fills every field and switch with a value of its own.
    static void fillAll(ActivityEditDraftMessages *p, const QString &tag)
    {
        // With the tag "x" the fields become x1 to x7, so two values swapped on the way to the
        // table would show. The switches are flipped, not set: a second call on the same page
        // returns them to where they began.
        int i = 0;
        for (MyEditText *f : fields(p))
            f->setText(tag + QString::number(++i));
        for (MyCheckBox *c : switches(p))
            c->setValue(!c->value());
    }

private slots:
    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1000, 760));
        ShopScreens::install();
    }
    void cleanup()
    {
        // Open dialogs go first, while the host window still exists.
        drive::closeDialogs();
        m_host.reset();
    }

    void freshAccountShowsTheDefaults()
    {
        TestAccount acc(nextUser());
        ShopScreens::install();
        ActivityEditDraftMessages *p = open();
        QVERIFY(p);
        // The words after the name are the one text that starts out empty; the other six have a
        // default.
        QCOMPARE(p->edtExtention->text(), QString());
        QCOMPARE(p->edtSell->text(), S::draft_sell());
        QCOMPARE(p->edtBuy->text(), S::draft_buy());
        QCOMPARE(p->edtRecive->text(), S::draft_recive());
        QCOMPARE(p->edtPay->text(), S::draft_pay());
        QCOMPARE(p->edtDebt->text(), S::draft_debt());
        QCOMPARE(p->edtTrackingCode->text(), S::draft_tracking_code());
        for (MyCheckBox *c : switches(p))
            QVERIFY(!c->value());
        auto *help = p->findChild<QWidget *>(QStringLiteral("draftDesc"));
        QVERIFY(help);
    }

    // What a save writes is what the composer reads, and what the editor shows next time; a
    // cleared opening text comes back as its default.
    void saveAndReopen()
    {
        TestAccount acc(nextUser());
        ShopScreens::install();
        ActivityEditDraftMessages *p = open();
        QVERIFY(p);
        // An empty text is a real value to save here. The row check further down and the reopened
        // screen show its two sides.
        p->edtSell->setText(QString());
        p->edtBuy->setText(QStringLiteral("خرید\nدو خط"));
        p->edtExtention->setText(QStringLiteral("گرامی"));
        p->insertPersonName()->setValue(true);
        p->balanceForPay()->setValue(true);
        // Clears the count just before the save, so starts caused by signing in or opening the
        // screen aren't counted.
        acc.resetSyncStarts();
        QVERIFY(p->save());
        QVERIFY(snackSays(QStringLiteral("ذخیره شد.")));
        // The screen stays, and the twelve rows asked for one synchronisation run.
        QCOMPARE(m_host->top<ActivityEditDraftMessages>(), p);
        QCOMPARE(acc.syncStarts(), 1);
        QCOMPARE(DraftMessages::getBuyDraft(), QStringLiteral("خرید\nدو خط"));
        QCOMPARE(DraftMessages::getExtensionName(), QStringLiteral("گرامی"));
        QVERIFY(DraftMessages::getInsertPersonName());
        QVERIFY(DraftMessages::getIncludeBalanceForPay());
        QVERIFY(!DraftMessages::getIncludeBalanceForSell());
        // The fallback tells an absent row from an empty one: without it both would read as an
        // empty string. The row must exist and be empty.
        QCOMPARE(stored().value(DraftMessages::key(DraftMessages::SELL_DRAFT), QStringLiteral("<none>")), QString());
        // The page is closed and opened anew so that the values below come from the storage and
        // not from widgets still holding them.
        Common::closePage(p);
        ScreenHost::settle();
        p = open();
        QVERIFY(p);
        QCOMPARE(p->edtSell->text(), S::draft_sell());
        QCOMPARE(p->edtBuy->text(), QStringLiteral("خرید\nدو خط"));
        QVERIFY(p->insertPersonName()->value());
        QVERIFY(p->balanceForPay()->value());
        QVERIFY(!p->balanceForRecive()->value());
    }

    // Compares complete snapshots, so a second save that added a row, dropped one or altered a
    // value would be noticed.
    void savingTwiceWritesTheSameValues()
    {
        TestAccount acc(nextUser());
        ShopScreens::install();
        ActivityEditDraftMessages *p = open();
        QVERIFY(p);
        fillAll(p, QStringLiteral("متن "));
        QVERIFY(p->save());
        const QMap<QString, QString> first = stored();
        // Seven texts and five switches, each in a row of its own.
        QCOMPARE(first.size(), 12);
        QVERIFY(snackSays(QStringLiteral("ذخیره شد.")));
        // The notice of the first save gone, the second save shows its own.
        Common::currentSnackBar()->setObjectName(QStringLiteral("firstNotice"));
        QVERIFY(p->save());
        QCOMPARE(stored(), first);
        QVERIFY(snackSays(QStringLiteral("ذخیره شد.")));
        // The first notice was renamed above, so finding the usual name here proves that this is a
        // new notice and not the old one still showing the same text.
        QCOMPARE(Common::currentSnackBar()->objectName(), QStringLiteral("snackBar"));
    }

    // Leaving by Escape must ask first, and after a yes the changed fields are dropped with the
    // page.
    void escapeAsksAndStoresNothing()
    {
        TestAccount acc(nextUser());
        ShopScreens::install();
        ActivityEditDraftMessages *p = open();
        QVERIFY(p);
        const QMap<QString, QString> before = stored();
        fillAll(p, QStringLiteral("تغییر "));
        // The key goes to the inner editor while it has the focus, so the test also covers a text
        // field that might keep Escape for itself.
        p->edtSell->editor()->setFocus();
        QTest::keyClick(p->edtSell->editor(), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خروج"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        // Closing may need further turns of the event loop, so the check is retried.
        QTRY_VERIFY(!m_host->top<ActivityEditDraftMessages>());
        QCOMPARE(stored(), before);
        QCOMPARE(DraftMessages::getSellDraft(), S::draft_sell());
    }

    // The seventh write (the words after the name) refused by the database: none of the
    // twelve values changes, and the user is told.
    void aRefusedWriteChangesNothing()
    {
        TestAccount acc(nextUser());
        ShopScreens::install();
        ActivityEditDraftMessages *p = open();
        QVERIFY(p);
        fillAll(p, QStringLiteral("اول "));
        QVERIFY(p->save());
        const QMap<QString, QString> before = stored();
        const QString refused = DraftMessages::key(DraftMessages::EXTENSION_NAME);
        // One trigger for each way a row can be written, so the refusal works whether the save
        // inserts or updates. Both look at a single key; the writes of the other rows go through
        // until that one aborts.
        for (const char *when : {"INSERT", "UPDATE"})
            DB::db().exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON setting WHEN NEW.setting_key = '%2' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                              .arg(QString::fromLatin1(when), refused));
        // Every text now differs from the first save and the switches are flipped back, so any row
        // that slipped through would make the snapshots differ.
        fillAll(p, QStringLiteral("دوم "));
        acc.resetSyncStarts();
        QVERIFY(!p->save());
        QCOMPARE(drive::dialogTitle(), S::error());
        QCOMPARE(stored(), before);
        // A save that was undone has nothing to send, so it must not start a synchronisation.
        QCOMPARE(acc.syncStarts(), 0);
        QCOMPARE(m_host->top<ActivityEditDraftMessages>(), p);
        drive::closeDialogs();
        // With the triggers gone the same page must save its values, which shows that the failed
        // attempt left both the page and the database connection usable.
        for (const char *when : {"INSERT", "UPDATE"})
            DB::db().exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(QString::fromLatin1(when)));
        QVERIFY(p->save());
        QCOMPARE(DraftMessages::getExtensionName(), QStringLiteral("دوم 1"));
    }
};

// Supplies main() with an application object. The include after it is needed because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_MAIN(TestEditDraftMessagesScreen)
#include "tst_edit_draft_messages_screen.moc"
