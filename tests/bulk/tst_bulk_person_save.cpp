/*
 * Builds save jobs by hand and checks what BPSave leaves in the database and the picture folder. A
 * job holds the mode, the columns, the limits, a source of new ids and the rows with their typed,
 * cleared and stored values; writeAll checks and writes it as one unit and reports the outcome.
 * Names of new person groups wait in BPPickers until a save uses them. That waiting list and
 * BPIndex outlive a single test, so init empties both after it has opened a new account.
 */
#include "TestAccount.h"

#include "bulk/BPIndex.h"
#include "bulk/BPPickersPending.h"
#include "bulk/BPSave.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/grid/BPText.h"
#include "db/DB.h"
#include "person/PersonGroup.h"

#include <QFile>
#include <QTimer>
#include <QLoggingCategory>
#include <QtTest>

using namespace testdb;

namespace {

// The debug log is off under ctest; the messages these tests wait for are turned back on.
QLoggingCategory::CategoryFilter g_bpSavePreviousFilter = nullptr;
// The earlier filter has to run first, since it may switch the default category off; the clash
// message awaited below goes through that category.
void bpSaveEnableDebug(QLoggingCategory *category)
{
    if (g_bpSavePreviousFilter)
        g_bpSavePreviousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// The order counts: BPSave::values returns changes in it, so phone comes before address in the
// edit test.
const QStringList kColumns{"name",     "person_group",      "birthday",       "phone",  "address", "postal_code",
                           "location", "code_shenase_meli", "code_eghtesadi", "__debt", "link",    "info"};

// An empty debt is left out of the typed values altogether, which differs from a typed "0".
// Neither of the two leads to a payment.
BPSave::Row newRow(qint64 id, const QString &name, const QString &debt = {})
{
    BPSave::Row r;
    r.key = QStringLiteral("r%1").arg(id);
    r.id = id;
    r.typed.insert("name", name);
    if (!debt.isEmpty())
        r.typed.insert("__debt", debt);
    return r;
}

// Must be called with an account open, as the picture folder is asked for right here.
BPSave::Job job(bool edit = false)
{
    BPSave::Job j;
    j.edit = edit;
    j.columns = kColumns;
    j.imgDir = G::imgDir();
    j.maxLen = {{"name", 200}, {"phone", 60}};
    // Called by the save when a row's id turns out to be taken and needs a replacement.
    j.newId = [] { return DB::generateRandomNumber("person"); };
    return j;
}

// Gives empty bytes for a file that cannot be opened, so a missing file looks like an empty one;
// the removed picture is therefore checked with QFile::exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The check returns from this helper only, so the caller goes on, with the test already marked as
// failed. The bytes are on disk when the helper returns, because the QFile closes itself as it
// goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// init and cleanup run around each test and each of its data rows, so every row starts with its
// own account and the table counts begin at zero.
class TestBulkPersonSave : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

private slots:
    void initTestCase() { g_bpSavePreviousFilter = QLoggingCategory::installFilter(bpSaveEnableDebug); }

    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bp_save_%1").arg(++serial));
        BPPickers::clearPending();
        BPIndex::invalidate();
    }
    void cleanup()
    {
        // Pending groups go before the account they were reserved under.
        BPPickers::clearPending();
        m_account.reset();
    }

    void openingBalancesAreWrittenExactly()
    {
        BPSave::Job j = job();
        j.rows = {newRow(5001, "a", "2,500,000"), newRow(5002, "b", "-300000"), newRow(5003, "c", "0"),
                  newRow(5004, "d")};
        // Four rows, but two debts: the typed 0 and the missing one are not counted. The sum keeps
        // the signs, 2,500,000 - 300,000 = 2,200,000.
        QCOMPARE(BPSave::confirmText(j),
                 BPText::saveConfirm(4) + '\n' + BPText::debtSummary(2, QStringLiteral("2,200,000")));
        const BPSave::Result r = BPSave::writeAll(j);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.done, 4);
        QCOMPARE(count("person"), qint64(4));
        QCOMPARE(count("pay_recive"), qint64(2));
        // The sign decides the direction. A positive opening balance makes the person the receiver
        // and -1 the payer; a negative one swaps the two and is stored without its sign.
        const QVariantMap owes = row("pay_recive", "info = 'بدهی قبلی شخص'");
        // Compared as text, so that a rounded amount or one in exponent form would show.
        QCOMPARE(owes.value("amount").toString(), QStringLiteral("2500000.0"));
        QCOMPARE(owes.value("receiver_id").toLongLong(), qint64(5001));
        QCOMPARE(owes.value("payer_id").toLongLong(), qint64(-1));
        QCOMPARE(owes.value("insert_by_user").toString(), Login::getLoginUserName());
        const QVariantMap owed = row("pay_recive", "info = 'طلب قبلی شخص'");
        QCOMPARE(owed.value("amount").toString(), QStringLiteral("300000.0"));
        QCOMPARE(owed.value("payer_id").toLongLong(), qint64(5002));
        QCOMPARE(owed.value("receiver_id").toLongLong(), qint64(-1));
        QCOMPARE(row("person", "person_id = 5001").value("must_update").toLongLong(), qint64(1));
        QCOMPARE(row("person", "person_id = 5001").value("insert_by_user").toString(), Login::getLoginUserName());
    }

    void theSumIsExact()
    {
        BPSave::Job j = job();
        j.rows = {newRow(1, "a", "0.1"), newRow(2, "b", "0.2"), newRow(3, "c", "99999999999999.9")};
        // 0.1 + 0.2 + 99,999,999,999,999.9 = 100,000,000,000,000.2. Tenths have no exact form in
        // binary floating point, and here the last one must survive beside fifteen digits before
        // the point.
        QVERIFY(BPSave::confirmText(j).endsWith(QStringLiteral("100,000,000,000,000.2")));
    }

    void whatTheEditorRefusesIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("error");
        QTest::newRow("exponent") << "a"
                                  << "1e400" << QStringLiteral("ردیف 1 : مانده حساب");
        QTest::newRow("hundred digits") << "a" << QString(100, '9') << QStringLiteral("ردیف 1 : مانده حساب");
        // A name of spaces only is treated as empty.
        QTest::newRow("no name") << "  "
                                 << ""
                                 << QStringLiteral("ردیف 1 : نام شخص نمی‌تواند خالی باشد.");
        // One character over the limit of 200 that job() sets for the name.
        QTest::newRow("name too long") << QString(201, 'x') << "" << QStringLiteral("ردیف 1 : «name» بیش از 200");
    }
    void whatTheEditorRefusesIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, debt);
        QFETCH(QString, error);
        BPSave::Job j = job();
        j.rows = {newRow(7001, name, debt)};
        const BPSave::Result r = BPSave::writeAll(j);
        QVERIFY(!r.ok);
        // Only the start is compared: the row number, counted from 1, and the field at fault.
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        // A refused row leaves both tables empty, so the check takes effect before anything stays
        // written.
        QCOMPARE(count("person"), qint64(0));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    void onlyTheGroupsUsedAreWritten()
    {
        // Reserving gives the group an id at once but writes no row; the name waits in the pending
        // list.
        const qint64 used = BPPickers::reserve(QStringLiteral("همکار"));
        const qint64 unused = BPPickers::reserve(QStringLiteral("همسایه"));
        QVERIFY(used > 0 && unused > 0 && used != unused);
        BPSave::Job j = job();
        BPSave::Row r = newRow(8001, "a");
        // A row refers to its groups by ids between hash signs. The save looks these up to learn
        // which pending groups it has to write.
        r.typed.insert("person_group", QStringLiteral("#%1#").arg(used));
        j.rows = {r};
        const BPSave::Result res = BPSave::writeAll(j);
        QVERIFY(res.ok);
        QCOMPARE(res.groupsWritten, 1);
        QCOMPARE(row("person_group", QStringLiteral("person_group_id = %1").arg(used)).value("type").toString(), "3");
        QCOMPARE(count("person_group", QStringLiteral("person_group_id = %1").arg(unused)), qint64(0));
        QCOMPARE(BPPickers::pending(), (QMap<qint64, QString>{{unused, QStringLiteral("همسایه")}}));
        // The program's own group list must know the new group right after the save.
        const auto &groups = PersonGroup::getPersonGroupArray();
        QVERIFY(std::any_of(groups.begin(), groups.end(),
                            [used](const PersonGroup_i &g) { return g.person_group_id == used; }));
    }

    void editWritesOnlyChanges()
    {
        const qint64 a = DB::insert("person", {{"name", "Ali"}, {"phone", "0912"}, {"address", "x"}}, true);
        const qint64 b = DB::insert("person", {{"name", "Bita"}}, true);
        const qint64 c = DB::insert("person", {{"name", "Cyrus"}}, true);
        // Gives the sync mark and the user values that a save must change, so that an untouched
        // person row would be noticed.
        DB::db().exec("UPDATE person SET send_to_server = 1, update_by_user = 'old'");
        writeBytes(BPSave::imgAddress(G::imgDir(), c), "old picture");
        BPSave::Job j = job(true);
        BPSave::Row ra;
        ra.key = "ra";
        ra.id = a;
        ra.isNew = false;
        ra.stored = {{"name", "Ali"}, {"phone", "0912"}, {"address", "x"}};
        // The name differs from the stored one by outer spaces only and is no change. What is left
        // for this row is the cleared phone and the new address.
        ra.typed = {{"name", " Ali "}, {"address", "y"}};
        ra.cleared = {"phone"};
        BPSave::Row rb; // only a new picture
        rb.key = "rb";
        rb.id = b;
        rb.isNew = false;
        rb.stored = {{"name", "Bita"}};
        rb.hasImage = true;
        rb.image = "new picture";
        BPSave::Row rc; // only a removed picture
        rc.key = "rc";
        rc.id = c;
        rc.isNew = false;
        rc.stored = {{"name", "Cyrus"}};
        rc.imageRemoved = true;
        j.rows = {ra, rb, rc};
        // Three persons and four changes: phone, address, one new picture and one removed picture.
        QCOMPARE(BPSave::confirmText(j), BPText::saveEditConfirm(3, 4));
        QCOMPARE(BPSave::values(ra, j), (QList<QPair<QString, QString>>{{"phone", ""}, {"address", "y"}}));
        const BPSave::Result r = BPSave::writeAll(j);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QVariantMap pa = row("person", QStringLiteral("person_id = %1").arg(a));
        QCOMPARE(pa.value("name").toString(), "Ali");
        QCOMPARE(pa.value("phone").toString(), "");
        QCOMPARE(pa.value("address").toString(), "y");
        // These two differ in their pictures alone, yet their person rows must still be marked as
        // unsent and carry the user who saved.
        for (qint64 id : {b, c}) {
            const QVariantMap p = row("person", QStringLiteral("person_id = %1").arg(id));
            QCOMPARE(p.value("send_to_server").toString(), "0");
            QCOMPARE(p.value("update_by_user").toString(), Login::getLoginUserName());
        }
        QCOMPARE(fileBytes(BPSave::imgAddress(G::imgDir(), b)), QByteArray("new picture"));
        QVERIFY(!QFile::exists(BPSave::imgAddress(G::imgDir(), c)));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    void aTakenIdMovesAndLeavesTheStoredPicture_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("live") << false;
        QTest::newRow("soft-deleted") << true;
    }
    void aTakenIdMovesAndLeavesTheStoredPicture()
    {
        QFETCH(bool, removed);
        const qint64 stored = DB::insert("person", {{"name", "stored"}}, true);
        // A soft-deleted person keeps its row, so its id is as much taken as that of a live one.
        if (removed)
            DB::db().exec("UPDATE person SET remove = 1");
        const QString storedPicture = BPSave::imgAddress(G::imgDir(), stored);
        writeBytes(storedPicture, "the stored person's face");
        // The new row's picture waits in its staging file.
        writeBytes(BPSave::imgWorkAddress(G::imgDir(), stored), "the new person's face");
        BPSave::Job j = job();
        BPSave::Row r = newRow(stored, "newcomer");
        // No image bytes are set on the row, so the save has to take the picture from the staging
        // file.
        r.hasImage = true;
        j.rows = {r};
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^bulk_person id clash : "));
        const BPSave::Result res = BPSave::writeAll(j);
        QVERIFY(res.ok);
        QCOMPARE(res.fixed, 1);
        // The save writes the new id back into the job's row. It must be read from j, as r is a
        // copy made earlier and still holds the old id.
        const qint64 now = j.rows[0].id;
        QVERIFY(now != stored);
        // Goes up as the picture moves to the new id.
        QCOMPARE(j.rows[0].imageVersion, 1);
        QCOMPARE(row("person", QStringLiteral("person_id = %1").arg(now)).value("name").toString(), "newcomer");
        // The picture follows the newcomer to the new id, and the file under the old id still
        // shows the stored person.
        QCOMPARE(fileBytes(storedPicture), QByteArray("the stored person's face"));
        QCOMPARE(fileBytes(BPSave::imgAddress(G::imgDir(), now)), QByteArray("the new person's face"));
        QCOMPARE(QDir(G::imgDir()).entryList({"bp_tmp_*"}), QStringList());
        QVERIFY(BPText::savedIdFixed(1).contains(QStringLiteral("( شناسه 1 ردیف")));
    }

    void clashChecksGoFiveHundredAtATime()
    {
        BPSave::Job j = job();
        for (int i = 0; i < 1200; ++i)
            j.rows << newRow(100000 + i, QStringLiteral("p%1").arg(i));
        QCOMPARE(BPSave::resolveIdClashes(j), 0);
        // 1200 ids are asked for in groups of 500, 500 and 200, which makes three queries. No id
        // is taken, so no row is moved.
        QCOMPARE(BPSave::lastClashQueries(), 3);
    }

    void aRefusedWriteLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        // Refuses an insert once the table holds the number put in for %1, which lets a batch fail
        // halfway through.
        QTest::newRow("person at row 500")
            << "CREATE TRIGGER refuse BEFORE INSERT ON person WHEN (SELECT COUNT(*) FROM person) >= %1 "
               "BEGIN SELECT RAISE(ABORT, 'person refused'); END";
        QTest::newRow("pay_recive") << "CREATE TRIGGER refuse BEFORE INSERT ON pay_recive "
                                       "BEGIN SELECT RAISE(ABORT, 'payment refused'); END";
        QTest::newRow("person_group") << "CREATE TRIGGER refuse BEFORE INSERT ON person_group "
                                         "BEGIN SELECT RAISE(ABORT, 'group refused'); END";
    }
    void aRefusedWriteLeavesNothing()
    {
        QFETCH(QString, trigger);
        const qint64 group = BPPickers::reserve(QStringLiteral("تازه"));
        const qint64 persons = count("person"), groups = count("person_group");
        // With 499 added to the persons already there, 499 new rows go in and the 500th is
        // refused. The other two triggers have no %1 and stay as they are.
        DB::db().exec(QString(trigger).replace("%1", QString::number(persons + 499)));
        BPSave::Job j = job();
        for (int i = 0; i < 1000; ++i) {
            // Row 700 alone has a debt, so the payment trigger has a single insert to refuse.
            // Every row uses the reserved group, so that group must be written too.
            BPSave::Row r = newRow(200000 + i, QStringLiteral("p%1").arg(i), i == 700 ? "5000" : QString());
            r.typed.insert("person_group", QStringLiteral("#%1#").arg(group));
            // Ten rows, 0 to 900 in hundreds, bring a picture, so files have to be undone along
            // with the database rows.
            if (i % 100 == 0) {
                r.hasImage = true;
                r.image = "face";
            }
            j.rows << r;
        }
        // A write of the program's own, due while the save runs, lands outside the save's unit.
        bool timerRan = false;
        // Due at once, but it can run only when events are handled. Inside the save's transaction
        // the note would vanish with the rollback; the single note at the end shows that it did
        // not.
        QTimer::singleShot(0, [&timerRan] {
            DB::insert("note", {{"title", "written by a timer"}}, true);
            timerRan = true;
        });
        const BPSave::Result r = BPSave::writeAll(j);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("refused"));
        // The transaction must be closed after a failure, or later writes would end up inside it.
        QVERIFY(!DB::inTransaction());
        QCOMPARE(count("person"), persons);
        QCOMPARE(count("person_group"), groups);
        QCOMPARE(count("pay_recive"), qint64(0));
        QCOMPARE(QDir(G::imgDir()).entryList({"person_*"}), QStringList());
        // The group goes back to waiting, so the same rows can be saved again with the id they
        // already hold.
        QCOMPARE(BPPickers::pending().size(), 1);
        QTRY_VERIFY(timerRan);
        QCOMPARE(count("note"), qint64(1));
    }
};

// No GUI is needed, but the event loop is: the timer test waits on it.
QTEST_GUILESS_MAIN(TestBulkPersonSave)
#include "tst_bulk_person_save.moc"
