/*
 * Checks the validation of persons typed in the bulk editor, from the normalising of names and
 * phones up to the errors and warnings shown per cell. BPCheck::validate gets rows built by hand,
 * and its findings are looked up under "row key|column". Stored persons are matched through
 * BPIndex, which is built on first use and keeps its content until invalidated, so rows are added
 * before the first lookup or followed by invalidate(). Each test gets a new account, with the
 * index reset before and after it.
 */
#include "TestAccount.h"

#include "bulk/BPCheck.h"
#include "bulk/BPIndex.h"
#include "bulk/BPNorm.h"
#include "db/DB.h"

#include <QLoggingCategory>
#include <QtTest>

namespace {

// The debug log is off under ctest; the messages these tests wait for are turned back on.
QLoggingCategory::CategoryFilter g_bpCheckPreviousFilter = nullptr;
// Runs the filter that was there before and then overrides it for the "default" category alone, so
// the settings of other categories stay as they were.
void bpCheckEnableDebug(QLoggingCategory *category)
{
    // installFilter() already passes the existing categories through this function before it
    // returns the old filter, so the pointer is still null at that time.
    if (g_bpCheckPreviousFilter)
        g_bpCheckPreviousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// A removed person is inserted as a live one and marked afterwards by a direct update; the id
// returned is valid in both cases.
qint64 addPerson(const QString &name, const QString &phone = {}, int remove = 0)
{
    const qint64 id = DB::insert("person", {{"name", name}, {"phone", phone}}, true);
    if (remove)
        DB::db().exec(QStringLiteral("UPDATE person SET remove = 1 WHERE person_id = %1").arg(id));
    return id;
}

// The key "r2" for row 2 is the first half of cell names such as "r2|name". An id of 0 stands for
// a person not stored yet.
BPCheck::Row row(int n, const QString &name, const QString &phone = {}, qint64 id = 0)
{
    BPCheck::Row r;
    r.key = QStringLiteral("r%1").arg(n);
    r.number = n;
    r.personId = id;
    r.name = name;
    r.phone = phone;
    return r;
}

} // namespace

class TestBulkPersonCheck : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

private slots:
    void initTestCase() { g_bpCheckPreviousFilter = QLoggingCategory::installFilter(bpCheckEnableDebug); }

    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bp_check_%1").arg(++serial));
        // The index is static and would otherwise still answer from the persons of the previous
        // account.
        BPIndex::invalidate();
        // Takes back the threshold that manyPersonsAskTheDatabaseExactly lowers to 1.
        BPIndex::setPerQueryAbove(std::nullopt);
    }
    void cleanup()
    {
        // QtTest runs cleanup() after a failed test too, so the index and the threshold do not
        // leak into the next one.
        BPIndex::invalidate();
        BPIndex::setPerQueryAbove(std::nullopt);
        m_account.reset();
    }

    void normalisedForms_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("name"); // compare as names, else as phones
        QTest::newRow("arabic yeh, trailing space") << QStringLiteral("علي") << QStringLiteral("علی ") << true;
        QTest::newRow("latin case") << "Ali"
                                    << "ali" << true;
        QTest::newRow("kaf and teh marbuta") << QStringLiteral("كاظمة") << QStringLiteral("کاظمه") << true;
        QTest::newRow("half-space and marks")
            << QStringLiteral("علی\u200c  \u200fرضا") << QStringLiteral("علی رضا") << true;
        // Persian digits become Latin ones and blanks vanish, so both writings end as 09123456789.
        QTest::newRow("persian digits and blanks") << QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹") << "09123456789" << false;
        QTest::newRow("plus kept, dashes dropped") << "+98-912-000"
                                                   << "+98912000" << false;
    }
    void normalisedForms()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, name);
        if (name)
            QCOMPARE(BPNorm::name(a), BPNorm::name(b));
        else
            QCOMPARE(BPNorm::phone(a), BPNorm::phone(b));
    }

    void pageFindings_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QStringList>("errorCells");
        QTest::addColumn<QStringList>("warnCells");
        QTest::addColumn<QStringList>("errorList");
        // One message covers both rows, so a pair of equal names marks two cells but adds a single
        // line to the error list.
        const QString twice = QStringLiteral("نام شخص در ردیف 1 و 2 تکراری است.");
        QTest::newRow("arabic and persian yeh")
            << QStringList{QStringLiteral("علي"), QStringLiteral("علی ")} << QStringList{"", ""}
            << QStringList{"r1|name", "r2|name"} << QStringList{} << QStringList{twice};
        QTest::newRow("latin case") << QStringList{"Ali", "ali"} << QStringList{"", ""}
                                    << QStringList{"r1|name", "r2|name"} << QStringList{} << QStringList{twice};
        // A repeated phone is just a warning, and it falls on the later row alone, unlike a
        // repeated name, which marks both rows as errors.
        QTest::newRow("same phone, two writings")
            << QStringList{"a", "b"} << QStringList{QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹"), "09123456789"} << QStringList{}
            << QStringList{"r2|phone"} << QStringList{};
        // A lone dash holds no digits, so two of them are not taken for the same phone.
        QTest::newRow("a dash is no phone")
            << QStringList{"a", "b"} << QStringList{"-", "-"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("phone without a name")
            << QStringList{"  "} << QStringList{"0912"} << QStringList{"r1|name"} << QStringList{}
            << QStringList{QStringLiteral("ردیف 1 : نام شخص نمی‌تواند خالی باشد.")};
    }
    void pageFindings()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, phones);
        QFETCH(QStringList, errorCells);
        QFETCH(QStringList, warnCells);
        QFETCH(QStringList, errorList);
        QList<BPCheck::Row> rows;
        for (int i = 0; i < names.size(); ++i)
            rows << row(i + 1, names[i], phones[i]);
        const BPCheck::Findings f = BPCheck::validate(rows);
        // Keys are sorted before comparing, so the test does not depend on the order in which the
        // findings hold them.
        QStringList errors = f.errors.keys(), warnings = f.warnings.keys();
        errors.sort();
        warnings.sort();
        QCOMPARE(errors, errorCells);
        QCOMPARE(warnings, warnCells);
        QCOMPARE(f.errorList, errorList);
        // The part before the bar is the row key, "r1" from "r1|name"; a marked cell must have its
        // row marked as well.
        for (const QString &cell : errorCells)
            QVERIFY(f.errorRows.contains(cell.section('|', 0, 0)));
        for (const QString &cell : warnCells)
            QVERIFY(f.warnRows.contains(cell.section('|', 0, 0)));
    }

    void storedNamesAndPhonesWarn()
    {
        const qint64 own = addPerson(QStringLiteral("مريم"), "0912 111");
        addPerson(QStringLiteral("Sara"), "0935");
        addPerson(QStringLiteral("حذف شده"), "0777", 1);
        // Row 1 matches a stored name and phone once normalised, but they belong to its own id and
        // are passed over. Row 3 matches only a removed person, which does not count. That leaves
        // the two warnings of row 2.
        const BPCheck::Findings f = BPCheck::validate({
            row(1, QStringLiteral("مریم"), QStringLiteral("۰۹۱۲۱۱۱"), own), // the person itself
            row(2, "sara ", "0935"),
            row(3, QStringLiteral("حذف شده"), "0777"),
        });
        QVERIFY(f.errors.isEmpty());
        QCOMPARE(f.warnings.size(), 2);
        // The message quotes the name as typed, in its own case but without the trailing blank.
        QCOMPARE(f.warnings.value("r2|name"), QStringLiteral("ردیف 2 : شخصی با نام «sara» از قبل وجود دارد."));
        QCOMPARE(f.warnings.value("r2|phone"), QStringLiteral("ردیف 2 : شماره «0935» قبلاً ثبت شده است."));

        // A second stored person of the same normalised name is reported for the loaded one.
        addPerson(QStringLiteral("مریم "));
        // The validation above built the index, so the person just added stays unseen until it is
        // dropped.
        BPIndex::invalidate();
        QVERIFY(BPCheck::validate({row(1, QStringLiteral("مریم"), {}, own)}).warnings.contains("r1|name"));
    }

    void indexIsBuiltOnceUntilInvalidated()
    {
        QVERIFY(!BPIndex::nameExists("Nima", 0));
        QVERIFY(BPIndex::built());
        addPerson("Nima");
        // Still false although the row is stored: the index answers from what it read at the first
        // lookup. Code that writes persons has to invalidate it.
        QVERIFY(!BPIndex::nameExists("Nima", 0));
        BPIndex::invalidate();
        QVERIFY(BPIndex::nameExists("nima", 0));
    }

    void manyPersonsAskTheDatabaseExactly()
    {
        addPerson(QStringLiteral("علي"));
        addPerson("x");
        // Two stored persons exceed a threshold of 1, so no index is built and each lookup becomes
        // a query.
        BPIndex::setPerQueryAbove(1);
        // A query compares the stored spelling, so the Persian yeh does not find the Arabic one;
        // the last check shows that blanks around the name are still ignored.
        QVERIFY(!BPIndex::nameExists(QStringLiteral("علی"), 0));
        QVERIFY(BPIndex::perQuery());
        QVERIFY(!BPIndex::built());
        QVERIFY(BPIndex::nameExists(QStringLiteral(" علي "), 0));
    }

    void aFailingReadFallsBackToQueries()
    {
        DB::db().exec("ALTER TABLE person RENAME TO person_gone");
        // An announced message that never arrives fails the test, which is why the debug output
        // had to be turned on.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^BPIndex\\._build : "));
        // With the table gone the query cannot find anyone either, and the answer is a plain
        // false.
        QVERIFY(!BPIndex::nameExists("a", 0));
        QVERIFY(BPIndex::perQuery());
        DB::db().exec("ALTER TABLE person_gone RENAME TO person");
    }

    void whatTheEditorRefusesIsAnError_data()
    {
        QTest::addColumn<QString>("debt");
        QTest::addColumn<bool>("refused");
        QTest::newRow("grouped") << "2,500,000" << false;
        QTest::newRow("negative") << "-300000" << false;
        QTest::newRow("persian digits") << QStringLiteral("۱۲۰۰") << false;
        QTest::newRow("exponent") << "1e400" << true;
        QTest::newRow("hundred digits") << QString(100, '9') << true;
        QTest::newRow("letters") << "12abc" << true;
    }
    void whatTheEditorRefusesIsAnError()
    {
        QFETCH(QString, debt);
        QFETCH(bool, refused);
        // Number 4 shows that the message carries the row's own number and not its place in the
        // list, which would be 1.
        BPCheck::Row r = row(4, "a");
        r.debt = debt;
        const BPCheck::Findings f = BPCheck::validate({r});
        QCOMPARE(f.errors.contains("r4|__debt"), refused);
        if (refused)
            QVERIFY(f.errors.value("r4|__debt").startsWith(QStringLiteral("ردیف 4 : مانده حساب")));
    }

    void aTextOverItsColumnIsAnError()
    {
        BPCheck::Row r = row(1, "a");
        // The phone is one character over its limit of 60, while the address fills its 1000
        // exactly and passes: the limit itself is allowed.
        r.typed << BPCheck::Cell{"phone", QStringLiteral("تلفن"), 60, QString(61, '1')}
                << BPCheck::Cell{"address", QStringLiteral("آدرس"), 1000, QString(1000, 'x')};
        const BPCheck::Findings f = BPCheck::validate({r});
        QCOMPARE(f.errors.keys(), QStringList{"r1|phone"});
    }
};

QTEST_GUILESS_MAIN(TestBulkPersonCheck)
#include "tst_bulk_person_check.moc"
