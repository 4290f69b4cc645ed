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
#include "sync/SyncHelper.h"

#include <QSet>
#include <QtTest>

namespace {

// What a table's column list says about it, gathered by columnsOf() and held against the traits
// its kind declares. A flag stays false when no such column is met.
struct Columns
{
    bool tail = false; // the bookkeeping columns every synchronised table closes with
    bool year = false; // TableTail::Year
    bool mustUpdate = false; // TableTail::MustUpdate
    // The table has a column named after itself with "_id" at the end, declared as PRIMARY KEY.
    // This is the mark of a draft.
    bool ownKeyIsPrimary = false;
};

// Goes by the column names as the table lists them. The tail is recognised by its send_to_server
// column alone. For the own key both name and type must fit: in a table person the column would
// have to be person_id, with "PRIMARY KEY" in capitals in its type.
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

// The kinds are declared by hand beside the tables, so the two can drift apart. These tests read
// DBHelper::entries() as the one list and compare it with the columns, with the registries filled
// from it, and with the column lists written out here. They open no account database.
class TestRecordKinds : public QObject
{
    Q_OBJECT

private slots:
    // registerTables() fills registries that live as long as the process. Emptied after each test
    // and data row, they cannot hide a registration that a later one lacks.
    void cleanup()
    {
        TableRegistry::clear();
        RecordKinds::clear();
    }

    // One row for each table, named after it, so a failure names the table at fault and the others
    // are still checked.
    void everyTableAgreesWithItsColumns_data()
    {
        QTest::addColumn<QString>("table");
        for (const DBHelper::Entry &e : DBHelper::entries())
            QTest::newRow(qPrintable(e.table->tableName())) << e.table->tableName();
    }
    // Finds the entry again by its name and leaves after the first match. Reaching the end of the
    // loop means that no entry has the name, which fails the test instead of passing it unchecked.
    void everyTableAgreesWithItsColumns()
    {
        QFETCH(QString, table);
        for (const DBHelper::Entry &e : DBHelper::entries()) {
            if (e.table->tableName() != table)
                continue;
            // The kind carries its table's name a second time, and both must agree, since the
            // registries are asked by name.
            QCOMPARE(e.kind.table, table);
            const Columns c = columnsOf(*e.table);
            const TableRegistry::Traits &t = e.kind.traits;
            // A draft copies the columns of its record, tail and year included, but is neither
            // sent nor kept per year.
            QCOMPARE(t.draft, c.ownKeyIsPrimary);
            // A synchronised table carries the tail; a local one may too (the notes).
            if (t.synchronised())
                QVERIFY2(c.tail && !t.draft, "a synchronised table closes with the bookkeeping tail");
            // Holds in both directions: a year column without a yearly place fails, and so does a
            // yearly place without the column. Drafts are the exception, as they have the column
            // but must not be yearly.
            QCOMPARE(t.yearly(), c.year && !t.draft);
            // A place below 0 means that the kind is not recomputed. With a flagTable given, the
            // flags are kept in that other table and this one needs no must_update column.
            if (e.kind.recompute.place >= 0 && e.kind.recompute.flagTable.isEmpty())
                QVERIFY2(c.mustUpdate, "a recomputed kind keeps its flags in its own must_update");
            return;
        }
        QFAIL("not listed");
    }

    // Gathers the places from all kinds first, because a gap or a double place can be seen only
    // across the whole list.
    void everyTableAndPlaceIsDeclaredOnce()
    {
        QStringList tables;
        // Three separate orders, each counted from 0. A kind may stand in several of them, at a
        // different place in each.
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
        // A set drops repeated names, so its size equals the list's only when no table is listed
        // twice.
        QCOMPARE(QSet<QString>(tables.cbegin(), tables.cend()).size(), tables.size());
        // Each list of places runs 0, 1, 2 … without a gap or a place given twice.
        for (QList<int> places : {syncPlaces, yearlyPlaces, recomputePlaces}) {
            // After sorting, the place at index i must be i itself. A double place, as in 0, 1, 1,
            // fails at index 2, and a gap, as in 0, 2, fails at index 1. The loop works on copies,
            // so the lists keep their order.
            std::sort(places.begin(), places.end());
            for (int i = 0; i < places.size(); ++i)
                QCOMPARE(places.at(i), i);
        }
        // An empty list would pass the loop above without a single comparison, so the sizes are
        // checked as well. A new synchronised table changes the 25 here and also needs its row in
        // receivedRowsCopyTheirColumns_data().
        QCOMPARE(syncPlaces.size(), 25);
        QVERIFY(!yearlyPlaces.isEmpty());
    }

    // The table registry, the row writers' fiscal-year rule and the kinds' registry read the
    // kinds the schema collects.
    void registriesReadTheKinds()
    {
        // Has to come first: the registries asked below are filled by this call, and cleanup()
        // empties them after each test.
        DBHelper::registerTables();
        QStringList yearly, drafts;
        QList<std::pair<int, QString>> byYearlyPlace;
        for (const DBHelper::Entry &e : DBHelper::entries()) {
            const QString name = e.table->tableName();
            const auto kind = RecordKinds::find(name);
            // Checked before kind is used, so that a table without a registered kind is reported
            // by its name.
            QVERIFY2(kind, qPrintable(name));
            QCOMPARE(kind->traits.syncOrder, e.kind.traits.syncOrder);
            // The same question is put to the table registry and to the row writers. If the two
            // differed, rows could be written without the fiscal year by which they are later
            // looked up.
            QCOMPARE(TableRegistry::isYearly(name), e.kind.traits.yearly());
            QCOMPARE(DB::isYearlyTable(name), e.kind.traits.yearly());
            QCOMPARE(TableRegistry::isDraft(name), e.kind.traits.draft);
            // The entries come in the schema's order, while the yearly tables are expected by
            // their declared place, so the place goes along as the first half of the pair.
            if (e.kind.traits.yearly())
                byYearlyPlace.append({e.kind.traits.yearlyOrder, name});
            if (e.kind.traits.draft)
                drafts << name;
        }
        // Pairs are ordered by their first half, the place. As no place is given twice, the names
        // never decide the order.
        std::sort(byYearlyPlace.begin(), byYearlyPlace.end());
        for (const auto &p : byYearlyPlace)
            yearly << p.second;
        // Order counts in this comparison, while the drafts below are expected in the order of the
        // schema's entries.
        QCOMPARE(Year::tabelsByYear(), yearly);
        QCOMPARE(TableRegistry::draftTables(), drafts);
        // Every entry was found above, so equal sizes show that the registry holds no kind besides
        // them.
        QCOMPARE(RecordKinds::all().size(), qsizetype(DBHelper::entries().size()));
    }

    // The view of a row follows the row, for the kinds shown in more than one way.
    // What a row received from the server writes: the table's columns less the bookkeeping ones,
    // the key, what the kind keeps of its own and the cached totals its recomputation computes
    // (an invoice's amount and paid sum, a return's amount, a person's sums, a cash box's totals).
    void receivedRowsCopyTheirColumns_data()
    {
        // Each row is named after its table, and the test uses that name to ask for the columns.
        // The lists are written out in full and not derived from the schema, so a new column fails
        // here until someone has decided whether a received row should write it. Four columns
        // stand in every list: remove, insert_by_user, update_by_user and update_time_milli.
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("in_out") << QStringList{"product_id",
                                               "sku_id",
                                               "store_id",
                                               "from_store_id",
                                               "buy_sell_id",
                                               "person_id",
                                               "name",
                                               "invoice_row_id",
                                               "input",
                                               "output",
                                               "fee",
                                               "price",
                                               "off",
                                               "off_percent",
                                               "tax",
                                               "is_sub",
                                               "is_finish",
                                               "no_benefit",
                                               "expiry_date",
                                               "invoice_info",
                                               "unit",
                                               "expiry_date_type",
                                               "service_id",
                                               "service_fix_price",
                                               "invoice_cost_id",
                                               "back_buy_sell_id",
                                               "back_attach_id",
                                               "production_inout_id",
                                               "date_time",
                                               "info",
                                               "remove",
                                               "insert_by_user",
                                               "update_by_user",
                                               "update_time_milli",
                                               "year"};
        // An invoice's amount and paid sum are missing on purpose: they are computed here from the
        // rows that belong to it, and a copied value could contradict them.
        QTest::newRow("buy_sell") << QStringList{"buyer_id",    "seller_id",      "name",           "off",
                                                 "off_percent", "have_tax",       "invoice_number", "invoice_info",
                                                 "send_status", "tracking_code",  "date_time",      "info",
                                                 "remove",      "insert_by_user", "update_by_user", "update_time_milli",
                                                 "year"};
        QTest::newRow("back_buy_sell") << QStringList{
            "buyer_id", "seller_id",      "invoice_info",   "date_time",         "info",
            "remove",   "insert_by_user", "update_by_user", "update_time_milli", "year"};
        // Its sum is copied like any other column, unlike the totals of an invoice. It also has no
        // year, as it is not kept per fiscal year.
        QTest::newRow("pre_invoice") << QStringList{
            "content", "sum",       "have_tax", "person_id", "name",           "phone",          "address",
            "details", "date_time", "info",     "remove",    "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("orderr") << QStringList{"title",  "person_id",      "content",        "mobile",
                                               "note",   "address",        "info",           "date_time",
                                               "remove", "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("catalog") << QStringList{"title",          "content",          "is_online", "price_id",
                                                "info",           "date_time",        "remove",    "insert_by_user",
                                                "update_by_user", "update_time_milli"};
        QTest::newRow("pay_recive") << QStringList{
            "buy_sell_id", "fund_acc_id",    "payer_id",       "receiver_id",       "amount",
            "off",         "method",         "info",           "is_marketer",       "date_time",
            "remove",      "insert_by_user", "update_by_user", "update_time_milli", "year"};
        QTest::newRow("cheque") << QStringList{
            "name",      "amount",    "fund_acc_id",   "payer_id",       "receiver_id",        "buy_sell_id",
            "due_date",  "bank_name", "cheque_number", "transfer_to_id", "transfer_date_time", "is_passed",
            "date_time", "info",      "remove",        "insert_by_user", "update_by_user",     "update_time_milli",
            "year"};
        // A deposit names its withdrawal, and the withdrawal in the next row names its deposit.
        // Both links are copied as they are received.
        QTest::newRow("deposit") << QStringList{"fund_acc_id", "price",          "person_id",      "pay_recive_id",
                                                "cheque_id",   "withdrawal_id",  "date_time",      "info",
                                                "remove",      "insert_by_user", "update_by_user", "update_time_milli",
                                                "year"};
        QTest::newRow("withdrawal") << QStringList{
            "fund_acc_id", "price",  "person_id",      "pay_recive_id",  "cheque_id",         "deposit_id", "date_time",
            "info",        "remove", "insert_by_user", "update_by_user", "update_time_milli", "year"};
        // The year stands in the middle of this list and at the end of others. That makes no
        // difference, as both sides are sorted before they are compared.
        QTest::newRow("cost") << QStringList{
            "name",      "price", "to_date", "from_date",      "cost_group_id",  "pay_from_id",      "year",
            "date_time", "info",  "remove",  "insert_by_user", "update_by_user", "update_time_milli"};
        // The sums of a person are left out, as they follow from the person's invoices and
        // payments and not from the received row.
        QTest::newRow("person") << QStringList{"name",           "phone",          "address",
                                               "postal_code",    "code_eghtesadi", "code_shenase_meli",
                                               "location",       "birthday",       "person_group",
                                               "link",           "info",           "remove",
                                               "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("person_group") << QStringList{"name",           "emoji",          "parent",
                                                     "type",           "info",           "remove",
                                                     "insert_by_user", "update_by_user", "update_time_milli"};
        // One of the longest lists. The variant table sku further down repeats many of these
        // names, but each table is checked against its own list, so a column added to both has to
        // be added in both places.
        QTest::newRow("product") << QStringList{"product_code",
                                                "is_advanced_product",
                                                "name",
                                                "main_group",
                                                "sub_group",
                                                "tags",
                                                "unit",
                                                "unit_sub",
                                                "buy_price",
                                                "sell_price",
                                                "sell_price2",
                                                "buy_price_sub",
                                                "sell_price_sub",
                                                "sell_price_sub2",
                                                "zarib",
                                                "invoice_info",
                                                "variables",
                                                "bar_code",
                                                "min_expire",
                                                "min_inventory",
                                                "weight",
                                                "height",
                                                "width",
                                                "length",
                                                "is_online",
                                                "online_off",
                                                "online_info",
                                                "online_key_value",
                                                "tax",
                                                "type",
                                                "formula",
                                                "archive",
                                                "details",
                                                "info",
                                                "remove",
                                                "insert_by_user",
                                                "update_by_user",
                                                "update_time_milli"};
        QTest::newRow("service") << QStringList{
            "name", "unit",   "price",          "fix_price",      "invoice_info",     "tax",
            "info", "remove", "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("invoice_cost") << QStringList{"name",           "unit",           "price",
                                                     "invoice_info",   "info",           "remove",
                                                     "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("cost_group") << QStringList{"name",           "info",           "remove",
                                                   "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("sku") << QStringList{
            "product_id",     "name",           "sku_code",         "attributes",    "buy_price",  "sell_price",
            "sell_price2",    "invoice_info",   "bar_code",         "min_inventory", "min_expire", "weight",
            "height",         "width",          "length",           "is_online",     "online_off", "type",
            "formula",        "online_info",    "online_key_value", "archive",       "info",       "remove",
            "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("sku_attribute") << QStringList{
            "name", "type", "info", "remove", "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("sku_value") << QStringList{
            "sku_attribute_id", "name",           "color_code",     "info",
            "remove",           "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("store") << QStringList{"name",   "phone",          "address",        "info",
                                              "remove", "insert_by_user", "update_by_user", "update_time_milli"};
        QTest::newRow("product_category")
            << QStringList{"name",           "type",           "parent",           "emoji", "info", "remove",
                           "insert_by_user", "update_by_user", "update_time_milli"};
        // The columns that describe the account are copied; its totals are not, since they are
        // recomputed.
        QTest::newRow("fund_acc") << QStringList{
            "type",        "bank_id", "name",   "owner_name",     "account_number", "card_number",      "shaba_number",
            "bank_branch", "info",    "remove", "insert_by_user", "update_by_user", "update_time_milli"};
        // Apart from the four common columns there is just the value.
        QTest::newRow("setting") << QStringList{"setting_value", "remove", "insert_by_user", "update_by_user",
                                                "update_time_milli"};
        // The table of the fiscal years itself. It has no year column in its list, since its rows
        // are the years and do not belong to one.
        QTest::newRow("year") << QStringList{"name",           "info",           "date_time",        "remove",
                                             "insert_by_user", "update_by_user", "update_time_milli"};
    }

    // Compares the complete lists, so a column copied by mistake fails just as a forgotten one
    // does.
    void receivedRowsCopyTheirColumns()
    {
        QFETCH(QStringList, columns);
        DBHelper::registerTables();
        // The written row does not depend on the order, which follows the table's own.
        QStringList copied = SyncHelper::copiedColumns(QString::fromLatin1(QTest::currentDataTag()));
        std::sort(copied.begin(), copied.end());
        std::sort(columns.begin(), columns.end());
        QCOMPARE(copied, columns);
    }

    // Compares the tables the synchronisation dispatches with those the registry calls
    // synchronised. The lists are sorted but not reduced to sets, so a table dispatched twice
    // fails as well as one left out. The column lists above are kept apart from this comparison
    // and are extended by hand.
    void everySynchronisedTableHasItsCopiedColumnsChecked()
    {
        DBHelper::registerTables();
        QStringList keys;
        for (const SyncHelper::Entry &e : SyncHelper::dispatchOrder())
            keys << e.key;
        std::sort(keys.begin(), keys.end());
        QStringList tables = TableRegistry::synchronisedTables();
        std::sort(tables.begin(), tables.end());
        QCOMPARE(keys, tables);
    }

    // Works on a kind built here, without the schema or any registry. viewOf turns a row's id into
    // an index into views, and viewFor has to cope with whatever index comes back.
    void theViewFollowsTheRow()
    {
        RecordKind k;
        // With no views and no viewOf set, asking must still be possible and gives a view with an
        // empty screen name.
        QVERIFY(k.viewFor(1).screen.isEmpty());
        k.views = {{QStringLiteral("A")}, {QStringLiteral("B")}};
        // Id 2 gives index 1, the second view. Any other id gives 7, far past the two views there
        // are.
        k.viewOf = [](qint64 id) { return id == 2 ? 1 : 7; };
        QCOMPARE(k.viewFor(2).screen, QStringLiteral("B"));
        QCOMPARE(k.viewFor(3).screen, QStringLiteral("A")); // out of range: the first
    }
};

// Neither widgets nor a display are needed to compare declarations, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestRecordKinds)
#include "tst_record_kinds.moc"
