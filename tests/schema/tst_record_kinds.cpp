// The record kinds against the schema: every table's kind agrees with the table's own columns
// (yearly: the year column; draft: keyed by its own id; synchronised: only with the bookkeeping
// tail),
// every place is given once, and the registries read what the kinds declare.
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableRegistry.h"
#include "db/TableTail.h"
#include "db/Year.h"
#include "schema/DBHelper.h"

#include <QSet>
#include <QtTest>

namespace {

struct Columns
{
    bool tail = false; // the bookkeeping columns every synchronised table closes with
    bool year = false; // TableTail::Year
    bool mustUpdate = false; // TableTail::MustUpdate
    bool ownKeyIsPrimary = false;
};

Columns columnsOf(const Tables &table)
{
    Columns c;
    for (const Colume &col : table.first_columes()) {
        if (col.name == TableTail::SEND_TO_SERVER)
            c.tail = true;
        else if (col.name == TableTail::YEAR)
            c.year = true;
        else if (col.name == TableTail::MUST_UPDATE)
            c.mustUpdate = true;
        else if (col.name == table.tableName() + QStringLiteral("_id")
                 && col.type.contains(QStringLiteral("PRIMARY KEY")))
            c.ownKeyIsPrimary = true;
    }
    return c;
}

} // namespace

class TestRecordKinds : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        TableRegistry::clear();
        RecordKinds::clear();
    }

    void everyTableAgreesWithItsColumns_data()
    {
        QTest::addColumn<QString>("table");
        for (const DBHelper::Entry &e : DBHelper::entries())
            QTest::newRow(qPrintable(e.table->tableName())) << e.table->tableName();
    }
    void everyTableAgreesWithItsColumns()
    {
        QFETCH(QString, table);
        for (const DBHelper::Entry &e : DBHelper::entries()) {
            if (e.table->tableName() != table)
                continue;
            QCOMPARE(e.kind.table, table);
            const Columns c = columnsOf(*e.table);
            const TableRegistry::Traits &t = e.kind.traits;
            // A draft copies the columns of its record, tail and year included, but is neither
            // sent nor kept per year.
            QCOMPARE(t.draft, c.ownKeyIsPrimary);
            // A synchronised table carries the tail; a local one may too (the notes).
            if (t.synchronised())
                QVERIFY2(c.tail && !t.draft, "a synchronised table closes with the bookkeeping tail");
            QCOMPARE(t.yearly(), c.year && !t.draft);
            if (e.kind.recompute.place >= 0 && e.kind.recompute.flagTable.isEmpty())
                QVERIFY2(c.mustUpdate, "a recomputed kind keeps its flags in its own must_update");
            return;
        }
        QFAIL("not listed");
    }

    void everyTableAndPlaceIsDeclaredOnce()
    {
        QStringList tables;
        QList<int> syncPlaces, yearlyPlaces, recomputePlaces;
        for (const DBHelper::Entry &e : DBHelper::entries()) {
            tables << e.table->tableName();
            if (e.kind.traits.synchronised())
                syncPlaces << e.kind.traits.syncOrder;
            if (e.kind.traits.yearly())
                yearlyPlaces << e.kind.traits.yearlyOrder;
            if (e.kind.recompute.place >= 0)
                recomputePlaces << e.kind.recompute.place;
        }
        QCOMPARE(QSet<QString>(tables.cbegin(), tables.cend()).size(), tables.size());
        // Each list of places runs 0, 1, 2 … without a gap or a place given twice.
        for (QList<int> places : {syncPlaces, yearlyPlaces, recomputePlaces}) {
            std::sort(places.begin(), places.end());
            for (int i = 0; i < places.size(); ++i)
                QCOMPARE(places.at(i), i);
        }
        QCOMPARE(syncPlaces.size(), 25);
        QVERIFY(!yearlyPlaces.isEmpty());
    }

    // The table registry, the row writers' fiscal-year rule and the kinds' registry read the
    // kinds the schema collects.
    void registriesReadTheKinds()
    {
        DBHelper::registerTables();
        QStringList yearly, drafts;
        QList<std::pair<int, QString>> byYearlyPlace;
        for (const DBHelper::Entry &e : DBHelper::entries()) {
            const QString name = e.table->tableName();
            const auto kind = RecordKinds::find(name);
            QVERIFY2(kind, qPrintable(name));
            QCOMPARE(kind->traits.syncOrder, e.kind.traits.syncOrder);
            QCOMPARE(TableRegistry::isYearly(name), e.kind.traits.yearly());
            QCOMPARE(DB::isYearlyTable(name), e.kind.traits.yearly());
            QCOMPARE(TableRegistry::isDraft(name), e.kind.traits.draft);
            if (e.kind.traits.yearly())
                byYearlyPlace.append({e.kind.traits.yearlyOrder, name});
            if (e.kind.traits.draft)
                drafts << name;
        }
        std::sort(byYearlyPlace.begin(), byYearlyPlace.end());
        for (const auto &p : byYearlyPlace)
            yearly << p.second;
        QCOMPARE(Year::tabelsByYear(), yearly);
        QCOMPARE(TableRegistry::draftTables(), drafts);
        QCOMPARE(RecordKinds::all().size(), qsizetype(DBHelper::entries().size()));
    }

    // The view of a row follows the row, for the kinds shown in more than one way.
    void theViewFollowsTheRow()
    {
        RecordKind k;
        QVERIFY(k.viewFor(1).screen.isEmpty());
        k.views = {{QStringLiteral("A")}, {QStringLiteral("B")}};
        k.viewOf = [](qint64 id) { return id == 2 ? 1 : 7; };
        QCOMPARE(k.viewFor(2).screen, QStringLiteral("B"));
        QCOMPARE(k.viewFor(3).screen, QStringLiteral("A")); // out of range: the first
    }
};

QTEST_GUILESS_MAIN(TestRecordKinds)
#include "tst_record_kinds.moc"
