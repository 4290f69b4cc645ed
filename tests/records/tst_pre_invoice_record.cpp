/*
 * Checks how a pre-invoice row is read back when it is missing, removed or holds odd text, and how
 * its editor is asked for. Each test opens a fresh TestAccount, writes a row under a key of its
 * choice through put() and compares the full record, and in places the small single-value readers,
 * with what was stored. Reading must not fail: unusable content ends as zero, false or empty text.
 */
#include "TestAccount.h"

#include "core/ScreenHooks.h"
#include "records/PreInvoice.h"

#include <QtTest>

using namespace testdb;

// The pre-invoice record: reading a row whatever it holds, its small readers and its removal.
class TestPreInvoiceRecord : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("pre_invoice_record_%1").arg(++serial); }

    // Appends the key to the values, so the caller must not include it. Fixed keys let a test read
    // the row without a lookup.
    static qint64 put(qint64 id, KeyValues values)
    {
        values.append({PreInvoice::ID, id});
        DB::insert(PreInvoice::TABLE, values, false, false);
        return id;
    }

private slots:
    void missingAndRemovedRows()
    {
        TestAccount acc(nextUser());
        // No row has this key; the reader answers with an empty record whose id is 0 instead of
        // failing.
        const PreInvoice_i none = PreInvoice::getInstance(404);
        QCOMPARE(none.pre_invoice_id, qint64(0));
        QCOMPARE(none.person_id, qint64(0));
        QVERIFY(none.content.isEmpty() && none.name.isEmpty() && none.details.isEmpty() && none.info.isEmpty());
        QCOMPARE(none.sum, 0.0);
        QVERIFY(!none.have_tax);
        QCOMPARE(none.off, 0.0);

        put(77, {{"person_id", qint64(5)},
                 {"sum", "12500.0"},
                 {"have_tax", "1"},
                 {"info", "بیشتر"},
                 {"date_time", "1405/09/20 - 10:00:00"},
                 {"details", R"({"off":0,"off_percent":7.5,"invoice_info":"شرح"})"}});
        // Only sets the remove flag, so the record and the small readers below still see the whole
        // row.
        PreInvoice::remove(77);
        QCOMPARE(row(PreInvoice::TABLE, "pre_invoice_id = 77").value("remove").toLongLong(), qint64(1));
        const PreInvoice_i p = PreInvoice::getInstance(77);
        QCOMPARE(p.pre_invoice_id, qint64(77));
        QCOMPARE(p.person_id, qint64(5));
        QCOMPARE(p.sum, 12500.0);
        QVERIFY(p.have_tax);
        QCOMPARE(p.info, QStringLiteral("بیشتر"));
        QCOMPARE(p.off_percent, 7.5);
        QCOMPARE(p.invoice_info, QStringLiteral("شرح"));
        QCOMPARE(PreInvoice::getPersonId(77), qint64(5));
        QVERIFY(PreInvoice::haveTax(77));
        QCOMPARE(PreInvoice::getDateTime(77), QStringLiteral("1405/09/20 - 10:00:00"));
    }

    void details_data()
    {
        // The discount and the note live in one JSON text, so each row is a text that may be
        // broken in its own way.
        QTest::addColumn<QString>("details");
        QTest::addColumn<double>("off");
        QTest::addColumn<double>("offPercent");
        QTest::addColumn<QString>("info");
        QTest::newRow("empty") << "" << 0.0 << 0.0 << "";
        QTest::newRow("empty object") << "{}" << 0.0 << 0.0 << "";
        QTest::newRow("not JSON") << "x" << 0.0 << 0.0 << "";
        QTest::newRow("an array") << "[1]" << 0.0 << 0.0 << "";
        // A number in quotes is accepted: "1500" is read as 1500.
        QTest::newRow("amount as a string") << R"({"off":"1500","invoice_info":"a"})" << 1500.0 << 0.0 << "a";
        QTest::newRow("unreadable amount") << R"({"off":"abc"})" << 0.0 << 0.0 << "";
        // Only one is in use: the percentage, when above 0.
        QTest::newRow("both") << R"({"off":1500.0,"off_percent":10})" << 0.0 << 10.0 << "";
    }
    void details()
    {
        QFETCH(QString, details);
        QFETCH(double, off);
        QFETCH(double, offPercent);
        QFETCH(QString, info);
        TestAccount acc(nextUser());
        put(9, {{"details", details}});
        const PreInvoice_i p = PreInvoice::getInstance(9);
        QCOMPARE(p.off, off);
        QCOMPARE(p.off_percent, offPercent);
        QCOMPARE(p.invoice_info, info);
        // The raw text is kept as stored, even where nothing could be read from it.
        QCOMPARE(p.details, details);
    }

    // Only "1" means taxed. "2" is false, so this is no test for non-zero, and both readers must
    // agree on it.
    void haveTax_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
    }
    void haveTax()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        TestAccount acc(nextUser());
        put(3, {{"have_tax", stored}});
        QCOMPARE(PreInvoice::getInstance(3).have_tax, expected);
        QCOMPARE(PreInvoice::haveTax(3), expected);
    }

    void viewOpensTheEditorWithoutPerson()
    {
        TestAccount acc(nextUser());
        ScreenHooks::Args seen;
        QString name;
        // Catches any screen without a handler of its own, here the editor, and keeps its name and
        // arguments.
        ScreenHooks::setFallback([&](const QString &n, const ScreenHooks::Args &args, std::function<void()>) {
            name = n;
            seen = args;
        });
        PreInvoice::view(41);
        QCOMPARE(name, QStringLiteral("ActivityAddOrEditPreInvoice"));
        QCOMPARE(seen.value("pre_invoice_id").toLongLong(), qint64(41));
        // Reads 0 both for an absent argument and for a stored 0; either way no person is passed.
        QCOMPARE(seen.value("person_id").toLongLong(), qint64(0));
        // The fallback refers to local variables of this test and must be gone before they are.
        ScreenHooks::reset();
    }
};

QTEST_GUILESS_MAIN(TestPreInvoiceRecord)
#include "tst_pre_invoice_record.moc"
