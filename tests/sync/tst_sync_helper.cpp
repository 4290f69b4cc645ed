// Applying received rows: the rule every table's executor follows (look-up, skip, update or
// insert as a server write), the columns a device keeps of its own, the stale flags of the rows
// whose cached totals a received row changes, fiscal years and settings, and a page that fails
// half-way.
#include "TestAccount.h"
#include "TempEnv.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "shell/AppWiring.h"
#include "sync/SyncHelper.h"
#include "sync/SyncRecive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Goes through text and the program's own parser, so the executors get a JsonValue made the way
// parsed text makes it, and not one built by hand.
JsonValue jsonOf(const QJsonObject &o)
{
    JsonValue v;
    parseJson(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), v);
    return v;
}

// Hands `rows` to the table's executor inside one unit, as a page does.
void applyRows(const QString &table, const QJsonArray &rows)
{
    // An executor that throws leaves this function before commit(), so the rows it had written are
    // not committed.
    Transaction unit;
    // The executor expects an object with the rows under "array", not the bare array.
    SyncHelper::executorFor(table)(jsonOf(QJsonObject{{"array", rows}}));
    unit.commit();
}

// A stored row, written as the test gives it (in step unless told otherwise).
void storeRow(const QString &table, const QVariantMap &values)
{
    // Both loops walk the same QVariantMap, which is sorted by key, so the n-th bound value
    // belongs to the n-th column name. Table and column names are joined into the statement as
    // they are; only the values are bound. No executor is involved, so send_to_server and the
    // stamps are exactly what the test gives.
    QStringList names, marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        marks << "?";
    }
    SqlStatement st =
        DB::db().prepare("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + marks.join(',') + ")");
    int i = 1;
    for (auto it = values.begin(); it != values.end(); ++it)
        st.bindValue(i++, it.value(), SqlStatement::Form::RowText);
    st.exec();
}

QString textOf(const QString &table, const QString &column, const QString &where)
{
    const QStringList v = testdb::column("SELECT " + column + " FROM " + table + " WHERE " + where);
    return v.isEmpty() ? QStringLiteral("<none>") : v.constFirst();
}

// Relies on the key column being named after its table, as in person_id. A row that doesn't exist
// gives false too, so a negative check only means something for a row the test has stored.
bool flagged(const QString &table, qint64 id)
{
    return textOf(table, "must_update", table + "_id = " + QString::number(id)) == QLatin1String("1");
}

// Brings the five flagged tables to a known state after the set-up, so that a flag found later was
// set by the rows applied since.
void clearFlags()
{
    for (const QString t : {"person", "product", "buy_sell", "back_buy_sell", "fund_acc"})
        DB::db().exec("UPDATE " + QString(t) + " SET must_update = 0");
}

// A received person carries its id as local_id, which ends up in person_id. The phone is 0912 here
// and 021 in the stored rows of theCommonRule(), so the phone shows which version won.
QJsonObject personRow(const QString &localId, const QString &stamp, const QString &name)
{
    return {{"local_id", localId}, {"name", name}, {"phone", "0912"}, {"remove", "0"}, {"update_time_milli", stamp}};
}

} // namespace

// The tests share one pattern: storeRow() lays down what the device has, applyRows() or
// Sync::insertPage() brings in received rows, and textOf(), flagged() or a count reads the result.
// Each test function, and each data row of one, gets a new account from init(), so none sees the
// rows of another.
class TestSyncHelper : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counted up at every init(), which gives each account a user name not used before: helper1,
    // helper2 and so on.
    int users = 0;
    std::unique_ptr<TestAccount> account;

private slots:
    void init()
    {
        // The account comes first, before the preferences are loaded and the logic is installed.
        account = std::make_unique<TestAccount>(QStringLiteral("helper%1").arg(++users));
        MyPreferences::loadPref(false);
        AppWiring::installLogic(); // the fiscal year's and the currency's readers among the rest
    }
    // Lets go of the account before init() makes the next one, so two never exist at once.
    void cleanup() { account.reset(); }

    // One stored person (or none) and one received row: what is stored afterwards.
    void theCommonRule_data()
    {
        // An empty map means that nothing is stored before the row arrives; the name, phone and
        // remove columns hold what must be read back.
        QTest::addColumn<QVariantMap>("stored"); // empty: none stored
        QTest::addColumn<QJsonObject>("received");
        QTest::addColumn<qint64>("id"); // the business id looked at afterwards
        QTest::addColumn<QString>("name"); // "<none>": no row
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("remove");

        // The base row is in step with the server (send_to_server 1) and has stamp 200. The copies
        // below each change one thing: 0 is a change not sent yet, -1 a row the server refused,
        // and the last has no stamp.
        const QVariantMap a{{"person_id", 5001},          {"name", "a"},        {"phone", "021"}, {"remove", 0},
                            {"update_time_milli", "200"}, {"send_to_server", 1}};
        QVariantMap unsent = a;
        unsent["send_to_server"] = 0;
        QVariantMap refused = a;
        refused["send_to_server"] = -1;
        QVariantMap noStamp = a;
        noStamp["update_time_milli"] = "";

        // The received name differs although the stamps are equal, so keeping "a" shows that the
        // stamp alone decides and the contents aren't compared.
        QTest::newRow("equal stamps: nothing") << a << personRow("5001", "200", "b") << 5001LL << "a"
                                               << "021"
                                               << "0";
        // Stamps are compared for being different, not for being later: 100 replaces 200 just as
        // 300 does. A check for "newer" would fail here.
        QTest::newRow("an older stamp replaces") << a << personRow("5001", "100", "b") << 5001LL << "b"
                                                 << "0912"
                                                 << "0";
        QTest::newRow("a newer stamp replaces") << a << personRow("5001", "300", "b") << 5001LL << "b"
                                                << "0912"
                                                << "0";
        // The removal comes without a phone. With no stored row it must not create one; with a
        // stored row it is written like any other change, so the phone turns empty and the row
        // stays with remove 1.
        QJsonObject removal = personRow("5001", "300", "b");
        removal["remove"] = "1";
        removal.remove("phone");
        QTest::newRow("a removal not stored: nothing") << QVariantMap() << removal << 5001LL << "<none>"
                                                       << "<none>"
                                                       << "<none>";
        QTest::newRow("a removal stored: every column") << a << removal << 5001LL << "b"
                                                        << ""
                                                        << "1";
        // The stamp is only weighed against a stored row. Without one, an empty or 0 stamp doesn't
        // keep a row from being inserted.
        QTest::newRow("an empty stamp not stored: inserted")
            << QVariantMap() << personRow("5001", "", "b") << 5001LL << "b"
            << "0912"
            << "0";
        QTest::newRow("0 stamp not stored: inserted") << QVariantMap() << personRow("5001", "0", "b") << 5001LL << "b"
                                                      << "0912"
                                                      << "0";
        // An empty stored stamp counts as different from 300, so the row is replaced.
        QTest::newRow("a stored empty stamp: updated") << noStamp << personRow("5001", "300", "b") << 5001LL << "b"
                                                       << "0912"
                                                       << "0";
        // A key left out is written as empty text. The stored 021 must not survive, so a partial
        // row from the server blanks the columns it doesn't mention.
        QJsonObject missing = personRow("5001", "300", "b");
        missing.remove("phone");
        QTest::newRow("a missing key gives empty") << a << missing << 5001LL << "b"
                                                   << ""
                                                   << "0";
        // The four letters "null" sent as text are treated as a JSON null, which the next case
        // sends: both leave the phone empty, not the word.
        QJsonObject nulls = personRow("5001", "300", "b");
        nulls["phone"] = "null";
        QTest::newRow("the text null gives empty") << a << nulls << 5001LL << "b"
                                                   << ""
                                                   << "0";
        nulls["phone"] = QJsonValue::Null;
        QTest::newRow("null gives empty") << a << nulls << 5001LL << "b"
                                          << ""
                                          << "0";
        // The id is read as a number, so 007 is stored under 7.
        QTest::newRow("local_id 007 is 7") << QVariantMap() << personRow("007", "1", "b") << 7LL << "b"
                                           << "0912"
                                           << "0";
        // An id that can't be read could easily turn into 0, so id 0 is the one looked at here and
        // in the next case.
        QTest::newRow("local_id x: skipped") << QVariantMap() << personRow("x", "1", "b") << 0LL << "<none>"
                                             << "<none>"
                                             << "<none>";
        QJsonObject noId = personRow("1", "1", "b");
        noId.remove("local_id");
        QTest::newRow("no local_id: skipped") << QVariantMap() << noId << 0LL << "<none>"
                                              << "<none>"
                                              << "<none>";
        // A negative number is readable but still no valid id; the row is skipped and nothing
        // appears under -3.
        QTest::newRow("local_id -3: skipped") << QVariantMap() << personRow("-3", "1", "b") << -3LL << "<none>"
                                              << "<none>"
                                              << "<none>";
        // send_to_server 0 protects the local change even though the received stamp is later;
        // replacing it would lose an edit the server has never seen.
        QTest::newRow("a change not sent yet stays") << unsent << personRow("5001", "300", "b") << 5001LL << "a"
                                                     << "021"
                                                     << "0";
        // A refused row (-1) is not protected as an unsent one is: the server's version replaces
        // it, and the row is in step again.
        QTest::newRow("a row the server refused takes its version")
            << refused << personRow("5001", "300", "b") << 5001LL << "b"
            << "0912"
            << "0";
        // A remove value that can't be read as a number drops the whole row, name and phone
        // included, and not just that column.
        QJsonObject badRemove = personRow("5001", "300", "b");
        badRemove["remove"] = "yes";
        QTest::newRow("a removal flag that is no number: skipped") << a << badRemove << 5001LL << "a"
                                                                   << "021"
                                                                   << "0";
    }

    void theCommonRule()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QJsonObject, received);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, remove);
        if (!stored.isEmpty())
            storeRow("person", stored);
        // Counted after the set-up, so the difference is what the received row added, whatever the
        // account held at its start.
        const qint64 before = testdb::count("person");
        applyRows("person", QJsonArray{received});
        const QString where = "person_id = " + QString::number(id);
        QCOMPARE(textOf("person", "name", where), name);
        QCOMPARE(textOf("person", "phone", where), phone);
        QCOMPARE(textOf("person", "remove", where), remove);
        // Never a second row of an id, never a row under id 0; a written row is in step.
        QVERIFY(testdb::count("person") - before <= (stored.isEmpty() ? 1 : 0));
        QCOMPARE(testdb::count("person", "person_id = 0"), 0);
        QCOMPARE(testdb::count("person", where), name == "<none>" ? 0 : 1);
        // Only received rows are named "b", so this picks the cases in which the row was written.
        // It must be marked as sent, or the device would send the server its own row back.
        if (name == "b")
            QCOMPARE(textOf("person", "send_to_server", where), "1");
        // Applying received rows must not set off a synchronisation, as a local change might.
        QCOMPARE(account->syncStarts(), 0);
    }

    // What a device keeps of its own: the cached totals and the few columns its tables name.
    void theKeptColumns_data()
    {
        // Each data row sends values for the kept columns that differ from the stored ones, so a
        // column wrongly taken from the server shows up as changed.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QJsonObject>("received");
        QTest::addColumn<QStringList>("kept");

        // The sums are worked out on the device and view is its own count; all seven are sent as
        // 9, which equals none of the stored values.
        QTest::newRow("person sums and views")
            << "person"
            << QVariantMap{{"person_id", 11},
                           {"name", "a"},
                           {"sell", "10"},
                           {"buy", "20"},
                           {"pay", "30"},
                           {"receive", "40"},
                           {"back_from_sell", "50"},
                           {"back_from_buy", "60"},
                           {"view", 3},
                           {"update_time_milli", "1"},
                           {"send_to_server", 1}}
            << QJsonObject{{"local_id", "11"},
                           {"name", "b"},
                           {"sell", "9"},
                           {"buy", "9"},
                           {"pay", "9"},
                           {"receive", "9"},
                           {"back_from_sell", "9"},
                           {"back_from_buy", "9"},
                           {"view", "9"},
                           {"update_time_milli", "2"}}
            << QStringList{"sell", "buy", "pay", "receive", "back_from_sell", "back_from_buy", "view"};
        // The link is a local file name here, so taking the server's "x" would lose it.
        QTest::newRow("product views and link")
            << "product"
            << QVariantMap{{"product_id", 12},         {"name", "a"},        {"view", 4}, {"_link", "local.jpg"},
                           {"update_time_milli", "1"}, {"send_to_server", 1}}
            << QJsonObject{{"local_id", "12"}, {"name", "b"}, {"view", "9"}, {"_link", "x"}, {"update_time_milli", "2"}}
            << QStringList{"view", "_link"};
        QTest::newRow("fund totals") << "fund_acc" << QVariantMap{{"fund_acc_id", 13},        {"name", "a"},
                                                                  {"deposit", "500"},         {"withdrawal", "100"},
                                                                  {"update_time_milli", "1"}, {"send_to_server", 1}}
                                     << QJsonObject{{"local_id", "13"},
                                                    {"name", "b"},
                                                    {"deposit", "9"},
                                                    {"withdrawal", "9"},
                                                    {"update_time_milli", "2"}}
                                     << QStringList{"deposit", "withdrawal"};
        // pay_for is kept although it is neither a sum nor a count; the name beside it is replaced
        // as usual.
        QTest::newRow("a cheque's pay_for")
            << "cheque"
            << QVariantMap{{"cheque_id", 14},          {"name", "a"},        {"pay_for", "inv"}, {"year", 0},
                           {"update_time_milli", "1"}, {"send_to_server", 1}}
            << QJsonObject{{"local_id", "14"},
                           {"name", "b"},
                           {"pay_for", "x"},
                           {"year", "0"},
                           {"update_time_milli", "2"}}
            << QStringList{"pay_for"};
        QTest::newRow("a withdrawal's cost")
            << "withdrawal"
            << QVariantMap{{"withdrawal_id", 15},      {"info", "a"},        {"cost_id", 77}, {"year", 0},
                           {"update_time_milli", "1"}, {"send_to_server", 1}}
            << QJsonObject{{"local_id", "15"},
                           {"info", "b"},
                           {"cost_id", "9"},
                           {"year", "0"},
                           {"update_time_milli", "2"}}
            << QStringList{"cost_id"};
        // The three flags are stored as 1 and sent as 0, so a device's own choice has to hold
        // against an explicit value and not just against a missing key.
        QTest::newRow("the catalogue's flags")
            << "catalog"
            << QVariantMap{{"catalog_id", 16},
                           {"title", "a"},
                           {"show_only_available_goods", 1},
                           {"order_unavailable_goods", 1},
                           {"inventory_unlimit", 1},
                           {"update_time_milli", "1"},
                           {"send_to_server", 1}}
            << QJsonObject{{"local_id", "16"},
                           {"title", "b"},
                           {"show_only_available_goods", "0"},
                           {"order_unavailable_goods", "0"},
                           {"inventory_unlimit", "0"},
                           {"update_time_milli", "2"}}
            << QStringList{"show_only_available_goods", "order_unavailable_goods", "inventory_unlimit"};
        // The invoice's amount and paid sum are cached totals like a person's: 1000 and 400 stay
        // although 9 is sent for both.
        QTest::newRow("an invoice's amount and paid sum")
            << "buy_sell" << QVariantMap{{"buy_sell_id", 17},  {"name", "a"}, {"amount", "1000"},
                                         {"pay", "400"},       {"year", 0},   {"update_time_milli", "1"},
                                         {"send_to_server", 1}}
            << QJsonObject{{"local_id", "17"}, {"name", "b"}, {"amount", "9"},
                           {"pay", "9"},       {"year", "0"}, {"update_time_milli", "2"}}
            << QStringList{"amount", "pay"};
    }

    void theKeptColumns()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, stored);
        QFETCH(QJsonObject, received);
        QFETCH(QStringList, kept);
        storeRow(table, stored);
        const QString key = table + "_id";
        const QString where = key + " = " + stored.value(key).toString();
        // Read back from the database and not taken from the test's map, so that both sides of the
        // later comparison went through the same storage and text form.
        QStringList before;
        for (const QString &c : kept)
            before << textOf(table, c, where);
        applyRows(table, QJsonArray{received});
        // Without this check a row that was skipped altogether would pass as one whose columns
        // were kept.
        QCOMPARE(textOf(table, "update_time_milli", where), "2"); // the row was written
        QStringList after;
        for (const QString &c : kept)
            after << textOf(table, c, where);
        QCOMPARE(after, before);
        // Inserted, they take their defaults.
        received["local_id"] = QString("9" + received["local_id"].toString());
        applyRows(table, QJsonArray{received});
        const QString inserted = key + " = " + received["local_id"].toString();
        // 9 is the value most of these columns were sent with; finding it would mean that an
        // insert copies what an update leaves alone.
        for (const QString &c : kept)
            QVERIFY2(textOf(table, c, inserted) != "9", qPrintable(c));
    }

    // The first fiscal year is year 0: its changes arrive like any other row's.
    void theFirstYearArrives()
    {
        // Id 0 is accepted for the year table only. The count of 1 shows that the existing year
        // was changed and no second one added, while the person sent with id 0 below must leave no
        // row.
        applyRows("year", QJsonArray{QJsonObject{
                              {"local_id", "0"}, {"name", "renamed"}, {"remove", "0"}, {"update_time_milli", "77"}}});
        QCOMPARE(textOf("year", "name", "year_id = 0"), "renamed");
        QCOMPARE(testdb::count("year", "year_id = 0"), 1);
        applyRows("person", QJsonArray{personRow("0", "1", "zero")});
        QCOMPARE(testdb::count("person", "person_id = 0"), 0);
    }

    void aYearlyRowKeepsItsYear()
    {
        // The year comes from the row alone: 7 is stored as sent, and a row without one gets empty
        // text, not the year chosen on the device. The insert time isn't filled in locally either.
        applyRows(
            "in_out",
            QJsonArray{QJsonObject{{"local_id", "21"}, {"product_id", "0"}, {"year", "7"}, {"update_time_milli", "5"}},
                       QJsonObject{{"local_id", "22"}, {"update_time_milli", "5"}}});
        QCOMPARE(textOf("in_out", "year", "in_out_id = 21"), "7");
        QCOMPARE(textOf("in_out", "year", "in_out_id = 22"), "");
        QCOMPARE(textOf("in_out", "insert_time_milli", "in_out_id = 22"), "");
    }

    void movementLinesFlagTheirRows()
    {
        storeRow("product", {{"product_id", 31}, {"name", "p1"}, {"send_to_server", 1}});
        storeRow("product", {{"product_id", 32}, {"name", "p2"}, {"send_to_server", 1}});
        storeRow("person", {{"person_id", 41}, {"name", "q"}, {"send_to_server", 1}});
        // A sale: the buyer is person 41, and -1 stands on the seller's side.
        storeRow("buy_sell",
                 {{"buy_sell_id", 51}, {"buyer_id", 41}, {"seller_id", -1}, {"year", 0}, {"send_to_server", 1}});
        clearFlags();
        QJsonArray lines;
        // Three lines for two products, 31 twice. They carry person_id 0, so a flag on person 41
        // can only come from the buyer of invoice 51.
        for (const auto &[line, product] : QList<QPair<int, int>>{{61, 31}, {62, 32}, {63, 31}})
            lines.append(QJsonObject{{"local_id", QString::number(line)},
                                     {"product_id", QString::number(product)},
                                     {"buy_sell_id", "51"},
                                     {"person_id", "0"},
                                     {"output", "1"},
                                     {"year", "0"},
                                     {"update_time_milli", "9"}});
        // Statements through a trigger of the test: each flag once, after the lines.
        DB::db().exec("CREATE TEMP TABLE seen (what TEXT)");
        // The trigger notes how many lines of the invoice are stored at the moment a product is
        // flagged. A flag set while the lines were still being written would record 1 or 2 and not
        // 3.
        DB::db().exec(
            "CREATE TEMP TRIGGER flag_product AFTER UPDATE OF must_update ON product WHEN NEW.must_update = 1 "
            "BEGIN INSERT INTO seen VALUES ('product ' || NEW.product_id || ' lines ' || "
            "(SELECT COUNT(*) FROM in_out WHERE buy_sell_id = 51)); END");
        DB::db().exec(
            "CREATE TEMP TRIGGER flag_invoice AFTER UPDATE OF must_update ON buy_sell WHEN NEW.must_update = 1 "
            "BEGIN INSERT INTO seen VALUES ('invoice ' || NEW.buy_sell_id); END");
        DB::db().exec("CREATE TEMP TRIGGER flag_person AFTER UPDATE OF must_update ON person WHEN NEW.must_update = 1 "
                      "BEGIN INSERT INTO seen VALUES ('person ' || NEW.person_id); END");
        applyRows("in_out", lines);
        // The invoice's person too, since its amount changes with its lines.
        QCOMPARE(testdb::column("SELECT what FROM seen ORDER BY rowid"),
                 (QStringList{"product 31 lines 3", "product 32 lines 3", "person 41", "invoice 51"}));
        DB::db().exec("DROP TABLE seen");
    }

    void documentsFlagTheirParties()
    {
        // Three persons and two cash boxes, so that each move below has a party on the old side
        // and one on the new.
        for (qint64 p : {71, 72, 73})
            storeRow("person", {{"person_id", p}, {"name", "p"}, {"send_to_server", 1}});
        for (qint64 f : {81, 82})
            storeRow("fund_acc", {{"fund_acc_id", f}, {"name", "f"}, {"send_to_server", 1}});
        clearFlags();
        // A sale flags its buyer, a purchase its seller, and the invoice itself.
        applyRows("buy_sell", QJsonArray{QJsonObject{{"local_id", "91"},
                                                     {"buyer_id", "71"},
                                                     {"seller_id", "-1"},
                                                     {"year", "0"},
                                                     {"update_time_milli", "1"}},
                                         QJsonObject{{"local_id", "92"},
                                                     {"buyer_id", "-1"},
                                                     {"seller_id", "72"},
                                                     {"year", "0"},
                                                     {"update_time_milli", "1"}}});
        QVERIFY(flagged("person", 71));
        QVERIFY(flagged("person", 72));
        QVERIFY(flagged("buy_sell", 91));
        QVERIFY(flagged("buy_sell", 92));
        // Person 73 is in neither invoice and must stay unflagged, which rules out that all
        // persons are simply flagged.
        QVERIFY(!flagged("person", 73));
        // A sale moved from one person to another flags both.
        clearFlags();
        // The stamp has to differ from the stored 1, or the row would be skipped and nothing
        // flagged. The received row names only 73, so buyer 71 has to be taken from the stored row
        // before it is overwritten.
        applyRows("buy_sell", QJsonArray{QJsonObject{{"local_id", "91"},
                                                     {"buyer_id", "73"},
                                                     {"seller_id", "-1"},
                                                     {"year", "0"},
                                                     {"update_time_milli", "2"}}});
        QVERIFY(flagged("person", 71));
        QVERIFY(flagged("person", 73));
        // So does a payment, and the invoice it pays.
        clearFlags();
        // Stored directly, not received, so that this row sets no flags by itself: after the
        // update, 71 and 91 can only come from the old version and 72 and 92 from the new one.
        storeRow("pay_recive", {{"pay_recive_id", 93},
                                {"payer_id", 71},
                                {"receiver_id", -1},
                                {"buy_sell_id", 91},
                                {"year", 0},
                                {"update_time_milli", "1"},
                                {"send_to_server", 1}});
        applyRows("pay_recive", QJsonArray{QJsonObject{{"local_id", "93"},
                                                       {"payer_id", "72"},
                                                       {"receiver_id", "-1"},
                                                       {"buy_sell_id", "92"},
                                                       {"year", "0"},
                                                       {"update_time_milli", "2"}}});
        QVERIFY(flagged("person", 71));
        QVERIFY(flagged("person", 72));
        QVERIFY(flagged("buy_sell", 91));
        QVERIFY(flagged("buy_sell", 92));
        // A deposit moved from cash box A to B flags both.
        clearFlags();
        // The price stays at 5 and only the box changes, yet both totals shift: box 81 loses the
        // deposit and 82 gains it.
        storeRow("deposit", {{"deposit_id", 94},
                             {"fund_acc_id", 81},
                             {"price", "5"},
                             {"year", 0},
                             {"update_time_milli", "1"},
                             {"send_to_server", 1}});
        applyRows(
            "deposit",
            QJsonArray{QJsonObject{
                {"local_id", "94"}, {"fund_acc_id", "82"}, {"price", "5"}, {"year", "0"}, {"update_time_milli", "2"}}});
        QVERIFY(flagged("fund_acc", 81));
        QVERIFY(flagged("fund_acc", 82));
        // A new person or product comes flagged: its cached totals are owed.
        clearFlags();
        applyRows("person", QJsonArray{personRow("74", "1", "new")});
        // The new product has no movement lines here, so its flag comes from the insert itself.
        applyRows("product", QJsonArray{QJsonObject{{"local_id", "75"}, {"name", "new"}, {"update_time_milli", "1"}}});
        QVERIFY(flagged("person", 74));
        QVERIFY(flagged("product", 75));
    }

    void aNewCashBoxWithItsDepositsInOnePage()
    {
        // The deposit names a cash box that arrives in the same page and isn't on the device
        // before. Whichever table is applied first, the box must be there and flagged at the end,
        // or its total would leave out the 70.
        const QJsonObject page{{"username", account->user},
                               {"deposit", QJsonArray{QJsonObject{{"local_id", "101"},
                                                                  {"fund_acc_id", "102"},
                                                                  {"price", "70"},
                                                                  {"year", "0"},
                                                                  {"remove", "0"},
                                                                  {"update_time_milli", "1"}}}},
                               {"fund_acc", QJsonArray{QJsonObject{{"local_id", "102"},
                                                                   {"name", "new box"},
                                                                   {"type", "1"},
                                                                   {"remove", "0"},
                                                                   {"update_time_milli", "1"}}}}};
        const Sync::PageApplied applied = Sync::insertPage(jsonOf(page), account->user, false, {});
        QVERIFY(applied.kind == Sync::PageApplied::Kind::Applied);
        // Counts the rows of all tables in the page: one deposit and one cash box.
        QCOMPARE(applied.rows, 2);
        QVERIFY(flagged("fund_acc", 102));
    }

    void yearsAndSettings()
    {
        // The chosen year is remembered per user, so the preference's key ends in the user name.
        const QString choice = "selected_year_" + account->user;
        storeRow("year", {{"year_id", 1001}, {"name", "1402"}, {"remove", 0}, {"send_to_server", 1}});
        storeRow(
            "year",
            {{"year_id", 1002}, {"name", "1403"}, {"remove", 0}, {"send_to_server", 1}, {"update_time_milli", "1"}});
        // Also writes the choice to the preferences, where the check further down finds "1001".
        G::setYear(1001);
        // A page is taken in two steps: insertPage() writes the rows and hands back effects, and
        // applyPageEffects() then carries them out. The year and currency checks below look at
        // state outside the tables, so the helper does both, in this order.
        const auto page = [this](const QString &table, const QJsonArray &rows) {
            const Sync::PageApplied applied = Sync::insertPage(
                jsonOf(QJsonObject{{"username", account->user}, {table, rows}}), account->user, false, {});
            SyncHelper::applyPageEffects(applied.effects);
            return applied;
        };
        // A change of a stored year leaves the chosen one.
        page("year", QJsonArray{QJsonObject{
                         {"local_id", "1002"}, {"name", "1403 b"}, {"remove", "0"}, {"update_time_milli", "2"}}});
        QCOMPARE(G::year(), 1001);
        QCOMPARE(MyPreferences::getString(choice), "1001");
        // A new one becomes current and the choice is dropped.
        page("year", QJsonArray{QJsonObject{
                         {"local_id", "1003"}, {"name", "1404"}, {"remove", "0"}, {"update_time_milli", "1"}}});
        // Only an insert switches the year. Had the preference kept "1001", it would contradict
        // the new current year 1003.
        QCOMPARE(G::year(), 1003);
        QCOMPARE(MyPreferences::getString(choice), "");

        // Settings by their key: every stored row of it, a new key under a drawn id.
        storeRow("setting", {{"setting_id", 5}, {"setting_key", "k1"}, {"setting_value", "a"}, {"send_to_server", 1}});
        storeRow("setting", {{"setting_id", 6}, {"setting_key", "k1"}, {"setting_value", "a"}, {"send_to_server", 1}});
        storeRow("setting",
                 {{"setting_id", 7}, {"setting_key", "mine"}, {"setting_value", "a"}, {"send_to_server", 0}});
        // Settings are matched by setting_key, so the local_id and setting_id sent along are of no
        // account: 1 and 88 are stored nowhere on the device, yet k1 must be found. An empty or
        // missing stamp doesn't hold a setting back either.
        page("setting", QJsonArray{QJsonObject{{"local_id", "1"},
                                               {"setting_id", "88"},
                                               {"setting_key", "k1"},
                                               {"setting_value", "b"},
                                               {"update_time_milli", ""}},
                                   QJsonObject{{"setting_id", "88"}, {"setting_key", "k2"}, {"setting_value", "c"}},
                                   QJsonObject{{"setting_key", "k3"}, {"remove", "1"}},
                                   QJsonObject{{"setting_key", "mine"}, {"setting_value", "server"}},
                                   QJsonObject{{"setting_key", "1 OR 1=1"}, {"setting_value", "d"}}});
        // Both rows of k1 take the new value; updating just the first would leave two answers for
        // one key.
        QCOMPARE(testdb::column("SELECT setting_value FROM setting WHERE setting_key = 'k1'"), (QStringList{"b", "b"}));
        QCOMPARE(testdb::count("setting", "setting_key = 'k2'"), 1);
        const qint64 drawn = textOf("setting", "setting_id", "setting_key = 'k2'").toLongLong();
        // The device draws the id itself, from 1000 upwards, and doesn't adopt the 88 that was
        // sent.
        QVERIFY(drawn >= 1000 && drawn != 88);
        // As with persons, a removal of something not stored adds no row.
        QCOMPARE(testdb::count("setting", "setting_key = 'k3'"), 0);
        // The rule for unsent changes holds for settings too: the local "a" stays against the
        // server's "server".
        QCOMPARE(textOf("setting", "setting_value", "setting_key = 'mine'"), "a");
        // The key is handled as a plain value. Joined into a condition as text it would match
        // every row, and the k1 rows checked above would have become "d".
        QCOMPARE(textOf("setting", "setting_value", "setting_key = '1 OR 1=1'"), "d");

        // The currency is read again once received.
        QCOMPARE(G::currency(), "تومان");
        page("setting", QJsonArray{QJsonObject{{"setting_key", "currency"}, {"setting_value", "ریال"}}});
        QCOMPARE(G::currency(), "ریال");
        // An empty value counts as no choice, so the currency goes back to the default seen at the
        // start.
        page("setting", QJsonArray{QJsonObject{{"setting_key", "currency"}, {"setting_value", ""}}});
        QCOMPARE(G::currency(), "تومان");
    }

    // A statement that fails at the 50th row: nothing of the page stays, and the page applied
    // again comes whole, its flags with it.
    void aPageThatFailsHalfWay()
    {
        storeRow("product", {{"product_id", 201}, {"name", "p"}, {"send_to_server", 1}});
        clearFlags();
        QJsonArray persons, lines;
        // Ids run from 301 to 360, so the trigger on 350 fires at the 50th person, with 49 already
        // written.
        for (int i = 1; i <= 60; ++i)
            persons.append(personRow(QString::number(300 + i), "1", QStringLiteral("n%1").arg(i)));
        // The line belongs to another table of the same page, which shows that the page stands or
        // falls as a whole and not table by table.
        lines.append(QJsonObject{
            {"local_id", "401"}, {"product_id", "201"}, {"input", "4"}, {"year", "0"}, {"update_time_milli", "1"}});
        const QJsonObject page{{"username", account->user}, {"person", persons}, {"in_out", lines}};
        DB::db().exec("CREATE TEMP TRIGGER fail_50 BEFORE INSERT ON person WHEN NEW.person_id = 350 "
                      "BEGIN SELECT RAISE(ABORT, 'injected'); END");
        Sync::PageApplied applied = Sync::insertPage(jsonOf(page), account->user, false, {});
        // The database error doesn't leave insertPage() as an exception; it is reported through
        // the result's kind.
        QVERIFY(applied.kind == Sync::PageApplied::Kind::Failed);
        // The 49 persons written before the failure must be gone as well.
        QCOMPARE(testdb::count("person", "person_id BETWEEN 301 AND 360"), 0);
        QCOMPARE(testdb::count("in_out"), 0);
        DB::db().exec("DROP TRIGGER fail_50");
        // The very same page is applied again once the cause is gone. Anything left from the first
        // try, such as a stored stamp of 1, would make its rows count as known and be skipped.
        applied = Sync::insertPage(jsonOf(page), account->user, false, {});
        QVERIFY(applied.kind == Sync::PageApplied::Kind::Applied);
        QCOMPARE(testdb::count("person", "person_id BETWEEN 301 AND 360"), 60);
        QCOMPARE(testdb::count("in_out"), 1);
        // The flag is checked after the second try, since a flag lost with the first one would
        // leave the product's total stale for good.
        QVERIFY(flagged("product", 201));
    }

    void aRowThatIsNoObjectFailsTheTable()
    {
        // Never committed, so nothing this test does can stay. A malformed row is treated more
        // strictly than a bad id: a row with local_id x is skipped and the rest goes on, but an
        // element that is no object makes the executor throw.
        Transaction unit;
        QVERIFY_THROWS_EXCEPTION(std::exception, SyncHelper::executorFor("store")(jsonOf(
                                                     QJsonObject{{"array", QJsonArray{QJsonValue("not a row")}}})));
        // The same holds when "array" itself is text: it must not pass for an empty list.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 SyncHelper::executorFor("store")(jsonOf(QJsonObject{{"array", "not rows"}})));
    }
};

QTEST_GUILESS_MAIN(TestSyncHelper)
#include "tst_sync_helper.moc"
