/*
 * Tests how paper profiles are kept as rows of the settings table. One slot goes out and back: a
 * new key, store() under it, then read() and row() by the id the row received. Another plants rows
 * directly with DB::insert, so that removed, malformed and look-alike rows can be held against the
 * Live and Any filters. Both sign in an account of their own, while the last slot runs with no
 * database at all.
 */
#include "TestAccount.h"
#include "db/Settings.h"
#include "labels/PaperPresets.h"

#include <QtTest>

using namespace testdb;

// Saved paper and label profiles: one `setting` row each, written as the user and read back by
// the row's `setting_id`.
class TestPaperPresets : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Numbers the accounts within the run, presets_1 and then presets_2, so one slot does not meet
    // the rows of another.
    int serial = 0;
    QString nextUser() { return QStringLiteral("presets_%1").arg(++serial); }

    // Returns -1 unless exactly one row has the key, so a missing row and a duplicate both fail
    // the caller's id check.
    static qint64 idOfKey(const QString &key)
    {
        const QStringList ids =
            column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = '%1'").arg(key));
        return ids.size() == 1 ? ids.first().toLongLong() : -1;
    }

private slots:
    void storeAndReadBack()
    {
        TestAccount acc(nextUser());
        const QString key = PaperPresets::newKey();
        QVERIFY(key.startsWith(QStringLiteral("paper_preset_")));
        // 13 is the length of the prefix checked above.
        const QString digits = key.mid(13);
        bool ok = false;
        const qint64 drawn = digits.toLongLong(&ok);
        // Turning the number back into text rules out leading zeros and a plus sign, which
        // toLongLong would accept.
        QVERIFY(ok && drawn >= 1000 && QString::number(drawn) == digits);

        MyPaper p;
        p.name = QStringLiteral("برچسب ۵۰×۳۰");
        p.lableWidth = 50;
        p.lableHeight = 30;
        p.showName = p.barcode = p.barcodeString = p.date = p.border = p.qr = false;
        // Cleared right before the save, so that the 1 below counts this store() alone.
        acc.resetSyncStarts();
        PaperPresets::store(key, p);
        QCOMPARE(acc.syncStarts(), 1);
        const qint64 id = idOfKey(key);
        QVERIFY(id >= 1000);
        // The stored value is the list of this one profile, as the clipboard carries it.
        const QVariantMap r = row(Settings::TABLE, QStringLiteral("setting_key = '%1'").arg(key));
        QCOMPARE(r.value("setting_value").toString(), MyPaper::encode({p}));
        QCOMPARE(r.value("send_to_server").toInt(), 0);

        const std::optional<MyPaper> back = PaperPresets::read(id, PaperPresets::Rows::Live);
        QVERIFY(back);
        QCOMPARE(back->id, id);
        MyPaper want = p;
        // read() fills in the id from the row, so the expected copy needs it before the whole
        // objects are compared.
        want.id = id;
        QVERIFY(*back == want);

        // Saved again under its key: the same row, the new profile.
        p.name = QStringLiteral("دیگر");
        PaperPresets::store(key, p);
        QCOMPARE(count(Settings::TABLE, QStringLiteral("setting_key = '%1'").arg(key)), qint64(1));
        QCOMPARE(PaperPresets::read(id, PaperPresets::Rows::Any)->name, QStringLiteral("دیگر"));
        QCOMPARE(PaperPresets::row(id, PaperPresets::Rows::Any)->key, key);
    }

    void removedAndUnreadableRows()
    {
        TestAccount acc(nextUser());
        // Writes a row with a chosen id and removal flag, neither of which store() takes as an
        // argument.
        const auto put = [](qint64 id, const QString &key, const QString &value, int remove) {
            DB::insert(Settings::TABLE,
                       {{Settings::ID, id},
                        {Settings::KEY, key},
                        {Settings::VALUE, value},
                        {QStringLiteral("remove"), remove}},
                       false);
        };
        const QString one = MyPaper::encode({MyPaper()});
        put(5001, QStringLiteral("paper_preset_5001"), one, 0);
        put(5002, QStringLiteral("paper_preset_5002"), one, 1);
        put(5003, QStringLiteral("paper_preset_5003"), QStringLiteral("{broken"), 0);
        put(5004, QStringLiteral("paper_preset_5004"), QStringLiteral("[]"), 0);
        // LIKE would take the underscores for any character and list this one.
        put(5005, QStringLiteral("paperXpresetX5005"), one, 0);
        put(5006, QStringLiteral("shop_name"), QStringLiteral("x"), 0);

        using R = PaperPresets::Rows;
        QVERIFY(PaperPresets::read(5001, R::Live));
        QVERIFY(!PaperPresets::read(5002, R::Live));
        QVERIFY(!PaperPresets::row(5002, R::Live));
        QCOMPARE(PaperPresets::read(5002, R::Any)->id, qint64(5002));
        // row() still finds a row whose value cannot be decoded; read() has to decode it and
        // returns nothing, as it does for the empty list of 5004.
        QVERIFY(PaperPresets::row(5003, R::Live));
        QVERIFY(!PaperPresets::read(5003, R::Any));
        QVERIFY(!PaperPresets::read(5004, R::Any));
        QVERIFY(!PaperPresets::read(9999, R::Any));
        QVERIFY(!PaperPresets::row(0, R::Any));

        QList<qint64> live;
        for (const PaperPresets::Row &r : PaperPresets::liveRows())
            live << r.settingId;
        // The listing goes by flag and key, not by content: the broken 5003 and the empty 5004
        // stay, while the removed 5002 and the two foreign keys drop out. The comparison also
        // fixes the order, by rising id.
        QCOMPARE(live, (QList<qint64>{5001, 5003, 5004}));
    }

    void readsWithoutDatabase()
    {
        // No account is made in this slot. The check makes sure that none of the earlier ones has
        // left a database open, or the next two lines would prove nothing.
        QVERIFY(!DB::isOpen());
        QVERIFY(!PaperPresets::read(5001, PaperPresets::Rows::Any));
        QVERIFY(PaperPresets::liveRows().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPaperPresets)
#include "tst_paper_presets.moc"
