/*
 * Checks the bulk person grid's draft in three ways: the exact JSON text it is written as, what
 * reading accepts or refuses, and the trip through the store and back. The format and storage
 * tests start from sample() and change one part at a time. The storage test depends on its order,
 * since a refused save must leave the draft stored before it.
 */
#include "TestAccount.h"

#include "bulk/BPDraft.h"
#include "core/JsonText.h"
#include "core/grid/GridDraftKeeper.h"

#include <QtTest>

class TestBulkPersonDraft : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

    // One row with a picture and values and one bare row, so the optional parts of a row are seen
    // both present and absent.
    static BPDraftData sample()
    {
        BPDraftData d;
        d.t = 1700000000000;
        d.d = 1;
        d.c = {"person_group", "phone"};
        BPDraftRow r;
        r.id = 4242;
        r.hasImage = true;
        r.values = {{"name", QStringLiteral("علی ")}, {"phone", "0912"}};
        d.r = {r, BPDraftRow{77, false, {}}};
        return d;
    }

private slots:
    // QtTest also runs this before each data row, so the serial gives every run its own account
    // name.
    void init() { m_account = std::make_unique<TestAccount>(QStringLiteral("bp_draft_%1").arg(++serial)); }
    void cleanup() { m_account.reset(); }

    void theFormatIsWrittenInOrder()
    {
        BPDraftData d = sample();
        // The comparison is exact, so omissions count too: no "g" while there are no groups and no
        // "p" for row 77, yet "f" and its "v" are written empty.
        QCOMPARE(BPDraft::encode(d),
                 QStringLiteral(R"({"v":2,"t":1700000000000,"d":1,"c":["person_group","phone"],"f":{},)"
                                R"("r":[{"i":4242,"p":1,"v":{"name":"علی ","phone":"0912"}},{"i":77,"v":{}}]})"));
        d.g = {{"91234", QStringLiteral("همکار")}};
        QVERIFY(BPDraft::encode(d).contains(QStringLiteral(R"("f":{},"g":{"91234":"همکار"},"r":)")));
    }

    void readingIsTolerant_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("groups");
        QTest::newRow("g not an object") << R"({"g":[1,2],"r":[{"i":"5","p":"1","v":{"name":"a"}}]})" << true << 1 << 0;
        QTest::newRow("rows that are no objects") << R"({"r":[1,"x",{"i":3}]})" << true << 1 << 0;
        // A "c" of the wrong type spoils the whole draft, whereas a wrong "g" is merely read as no
        // groups.
        QTest::newRow("c no list") << R"({"c":"phone","r":[]})" << false << 0 << 0;
        QTest::newRow("no object") << "[1]" << false << 0 << 0;
        QTest::newRow("blank") << "  " << false << 0 << 0;
        QTest::newRow("groups read as text") << R"({"g":{"12":"x","0":"y"}})" << true << 0 << 2;
    }
    void readingIsTolerant()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(int, rows);
        QFETCH(int, groups);
        const std::optional<BPDraftData> d = BPDraft::decode(text);
        QCOMPARE(d.has_value(), readable);
        if (!d)
            return;
        QCOMPARE(d->r.size(), rows);
        QCOMPARE(d->g.size(), groups);
        // None of the readable texts carries "v", so a missing version reads as 1, while encode
        // writes 2.
        QCOMPARE(d->v, qint64(1));
    }

    void storedAndLoadedUnderTheShopKey()
    {
        QVERIFY(BPDraft::keeper()->key().startsWith("bulk_person_draft_"));
        QVERIFY(BPDraft::save(sample()));
        const std::optional<BPDraftData> back = BPDraft::load();
        QVERIFY(back);
        QCOMPARE(back->r.size(), 2);
        QCOMPARE(back->r[0].id, qint64(4242));
        QVERIFY(back->r[0].hasImage);
        QCOMPARE(back->d, qint64(1));
        QVERIFY(!back->dateForHuman().isEmpty());

        // A draft without rows is not offered; a too large one leaves the stored one as it was.
        BPDraftData big = sample();
        // One value already has kMaxChars characters, so the JSON around it pushes the text past
        // the limit.
        big.r[0].values = {{"info", QString(BPDraft::kMaxChars, 'x')}};
        QVERIFY(!BPDraft::save(big));
        QCOMPARE(BPDraft::load()->r[0].id, qint64(4242));
        BPDraftData empty = sample();
        empty.r.clear();
        // Saving without rows reports success, unlike the oversized draft, but load() then returns
        // nothing.
        QVERIFY(BPDraft::save(empty));
        QVERIFY(!BPDraft::load());
        BPDraft::remove();
        QVERIFY(BPDraft::keeper()->load().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBulkPersonDraft)
#include "tst_bulk_person_draft.moc"
