#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/Settings.h"
#include "db/Year.h"
#include "product/SKU_Attribute.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testdb;

namespace {

// Every table's stored rows and schema as one text, to see that a run changed nothing.
QString snapshot()
{
    QString out;
    for (const QString &sql : column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")))
        out += sql + QLatin1Char('\n');
    for (const auto &t : DBHelper::allTables()) {
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + t->tableName());
        while (st.step()) {
            for (int i = 0; i < st.columnCount(); ++i)
                out += st.text(i) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// What PRAGMA table_info reports for a declared type text.
QString storedForm(const Colume &c)
{
    QString type = c.type.trimmed();
    QString dflt;
    const qsizetype d = type.indexOf(QStringLiteral(" DEFAULT "));
    if (d >= 0) {
        dflt = type.mid(d + 9);
        type = type.left(d);
    }
    if (type.startsWith(QStringLiteral("INTEGER PRIMARY KEY")))
        return c.name + QStringLiteral(" INTEGER pk");
    return c.name + QLatin1Char(' ') + type + (dflt.isEmpty() ? QString() : QString(QLatin1Char('=') + dflt));
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("user_%1").arg(++serial); }

private slots:
    void freshAccountGetsFoldersAndTablesInOrder()
    {
        TestAccount a(nextUser());
        const QString user = DBHelper::userDir();
        QVERIFY(user.startsWith(env.root()));
        QVERIFY(QDir(user).exists());
        QVERIFY(QDir(DBHelper::imgDir()).exists());
        QVERIFY(QFile::exists(LOAD_DB::dbFilePath(a.user)));

        QStringList expected;
        for (const auto &t : DBHelper::allTables())
            expected << t->tableName();
        QCOMPARE(expected.size(), 31);
        QCOMPARE(expected.first(), QStringLiteral("person"));
        QCOMPARE(expected.last(), QStringLiteral("note"));
        // Creation order is the order SQLite keeps its tables in.
        const QStringList stored = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' ORDER BY rowid"));
        QCOMPARE(stored, expected);
    }

    void tablesHaveTheirExactColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("firstTwo");
        QTest::addColumn<QString>("tail"); // what follows `remove`
        const struct { const char *t; int n; const char *first; const char *tail; } rows[] = {
            {"person", 27, "id person_id", "must_update"},
            {"buy_sell", 24, "id buy_sell_id", "must_update year"},
            {"pay_recive", 20, "id pay_recive_id", "must_update year"},
            {"product", 45, "id product_id", "must_update"},
            {"setting", 11, "id setting_id", "must_update"},
            {"in_out", 40, "id in_out_id", "must_update year"},
            {"store", 13, "id store_id", "must_update"},
            {"sku", 32, "id sku_id", "must_update"},
            {"inventory", 10, "id inventory_id", ""},
            {"sku_attribute", 12, "id sku_attribute_id", "must_update"},
            {"sku_value", 13, "id sku_value_id", "must_update"},
            {"product_category", 13, "id product_category_id", ""},
            {"cheque", 24, "id cheque_id", "year"},
            {"pre_invoice", 19, "id pre_invoice_id", "must_update"},
            {"cost", 18, "id cost_id", "must_update year"},
            {"cost_group", 11, "id cost_group_id", "must_update"},
            {"fund_acc", 20, "id fund_acc_id", "must_update"},
            {"deposit", 18, "id deposit_id", "must_update year"},
            {"withdrawal", 19, "id withdrawal_id", "must_update year"},
            {"back_buy_sell", 16, "id back_buy_sell_id", "must_update year"},
            {"service", 16, "id service_id", "must_update"},
            {"invoice_cost", 14, "id invoice_cost_id", "must_update"},
            {"person_group", 13, "id person_group_id", ""},
            {"orderr", 16, "id orderr_id", ""},
            {"catalog", 17, "id catalog_id", ""},
            {"year", 11, "id year_id", ""},
            {"search", 4, "id keyword", ""},
            {"pay_recive_draft", 20, "pay_recive_draft_id pay_recive_id", "must_update year"},
            {"cheque_draft", 24, "cheque_draft_id cheque_id", "year"},
            {"img", 2, "name updated", ""},
            {"note", 25, "id note_id", "must_update"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.t) << QString::fromLatin1(r.t) << r.n << QString::fromLatin1(r.first)
                               << QString::fromLatin1(r.tail);
    }
    void tablesHaveTheirExactColumns()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QString, firstTwo);
        QFETCH(QString, tail);
        TestAccount a(nextUser());
        QList<Colume> list;
        for (const auto &t : DBHelper::allTables())
            if (t->tableName() == table)
                list = t->first_columes();
        QCOMPARE(list.size(), columns);
        QCOMPARE(list[0].name + QLatin1Char(' ') + list[1].name, firstTwo);
        QCOMPARE(list[0].type, table == QLatin1String("img") ? QStringLiteral("VARCHAR(30)")
                                                            : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT "));

        QStringList names;
        for (const Colume &c : list)
            names << c.name;
        if (table != QLatin1String("search") && table != QLatin1String("img") && table != QLatin1String("inventory")) {
            const QStringList common = table == QLatin1String("setting")
                ? QStringList{"send_to_server", "insert_time_milli", "update_time_milli", "update_by_user", "insert_by_user", "remove"}
                : QStringList{"send_to_server", "update_time_milli", "insert_time_milli", "update_by_user", "insert_by_user", "remove"};
            const QStringList extra = tail.isEmpty() ? QStringList() : tail.split(QLatin1Char(' '));
            QCOMPARE(names.mid(names.size() - common.size() - extra.size()), common + extra);
        }
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

        QStringList expected, stored;
        for (const Colume &c : list)
            expected << storedForm(c);
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?)"));
        st.bind(1, table);
        while (st.step())
            stored << (st.int64(3) ? QString(st.text(0) + QStringLiteral(" INTEGER pk"))
                                   : QString(st.text(0) + QLatin1Char(' ') + st.text(1)
                                             + (st.isNull(2) ? QString() : QString(QLatin1Char('=') + st.text(2)))));
        QCOMPARE(stored, expected);
    }

    void typeTextsAreExact()
    {
        TestAccount a(nextUser());
        for (const auto &t : DBHelper::allTables()) {
            for (const Colume &c : t->first_columes()) {
                const bool known = c.type == t->INTEGER_PRIMARY_KEY || c.type == t->INTEGER
                    || c.type == t->INTEGER_DEFAULT || c.type == t->TEXT_DEFAULT
                    || (t->tableName() == QLatin1String("img") && c.type == QLatin1String("VARCHAR(30)"));
                QVERIFY2(known, qPrintable(t->tableName() + QLatin1Char('.') + c.name + QStringLiteral(": ") + c.type));
            }
        }
        // A few columns whose type differs from their neighbours'.
        const auto typeOf = [](const QString &table, const QString &name) {
            for (const auto &t : DBHelper::allTables())
                if (t->tableName() == table)
                    for (const Colume &c : t->first_columes())
                        if (c.name == name)
                            return c.type;
            return QString();
        };
        QCOMPARE(typeOf("product", "is_online"), QStringLiteral("INTEGER"));
        QCOMPARE(typeOf("sku", "is_online"), QStringLiteral("TEXT DEFAULT ''"));
        QCOMPARE(typeOf("orderr", "person_id"), QStringLiteral("TEXT DEFAULT ''"));
        QCOMPARE(typeOf("cost", "cost_group_id"), QStringLiteral("TEXT DEFAULT ''"));
        QCOMPARE(typeOf("in_out", "from_store_id"), QStringLiteral("INTEGER DEFAULT 0"));
        QCOMPARE(typeOf("pre_invoice", "have_tax"), QStringLiteral("TEXT DEFAULT ''"));
        QCOMPARE(typeOf("buy_sell", "have_tax"), QStringLiteral("INTEGER"));
        QCOMPARE(typeOf("product", "_link"), QStringLiteral("TEXT DEFAULT ''"));
    }

    void indicesAreCreatedInOrder()
    {
        TestAccount a(nextUser());
        const auto list = DBHelper::indices();
        QCOMPARE(list.size(), 76); // with the nine of the person ledger, the five of the movements by link, the two of the invoice numbers and a return's lines
        QStringList names;
        for (const auto &ix : list) {
            names << ix.name;
            const QStringList cols = column(QStringLiteral("SELECT name FROM pragma_index_info('") + ix.name + QStringLiteral("')"));
            // An indexed expression has no column name.
            QStringList expected;
            for (const QString &c : ix.columns)
                expected << (c.contains(u'(') ? QString() : c);
            QCOMPARE(cols, expected);
            const QStringList table = column(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = '")
                                             + ix.name + QStringLiteral("'"));
            QCOMPARE(table, QStringList{ix.table});
            // A partial index holds only the rows of its condition.
            const QStringList sql = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '")
                                           + ix.name + QStringLiteral("'"));
            QCOMPARE(sql.value(0).endsWith(QStringLiteral(" WHERE ") + ix.where), !ix.where.isEmpty());
        }
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 76);
        const QStringList stored = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        // The stock cache's unique index comes after the default rows (an old cache may need a rebuild).
        QCOMPARE(stored, names + QStringList{Inventory::UNIQUE_INDEX});
    }

    void defaultRowsAreWrittenAsServerRows()
    {
        TestAccount a(nextUser());
        const QString server = QStringLiteral(" AND send_to_server = 1 AND insert_by_user = 'SYSTEM' AND update_by_user = 'SYSTEM' AND remove = 0");
        QCOMPARE(count("person_group"), 2);
        QCOMPARE(count("person_group", "person_group_id = 1 AND name = 'مشتری' AND type = '3'" + server), 1);
        QCOMPARE(count("person_group", "person_group_id = 2 AND name = 'فروشنده' AND type = '3'" + server), 1);
        QCOMPARE(count("sku_attribute", "sku_attribute_id = 1 AND name = 'رنگ' AND type = '1'" + server), 1);
        QCOMPARE(count("sku_value", "sku_attribute_id = 1" + server), 12);
        QCOMPARE(count("sku_value", "sku_value_id = 18 AND name = 'بنفش' AND color_code = '8b008b'"), 1);
        QCOMPARE(count("sku_value", QString("sku_value_id = 20 AND name = 'قهوه\u200cای' AND color_code = '8b4513'")), 1);
        QCOMPARE(count("sku_value", "sku_value_id = 22 AND color_code = 'dcdcdc'"), 1);
        QCOMPARE(count("store", "store_id = 1 AND name = 'انبار اولیه'" + server), 1);
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND type = 1 AND name = 'صندوق اولیه'" + server), 1);
        QCOMPARE(count("year", "year_id = 0 AND name = 'دوره اول' AND date_time != ''" + server), 1);
        QCOMPARE(Store::defStore(), 1);
        QCOMPARE(FundAcc::getDefId(), 1);
        // The two settings the default rows wrote are marked in step with the server too.
        QCOMPARE(count("setting", "setting_key IN ('def_store_id', 'fund_def') AND send_to_server = 1 AND setting_id >= 1000"), 2);
        QCOMPARE(a.syncStarts(), 0);
    }

    void secondRunChangesNothing()
    {
        TestAccount a(nextUser());
        const QString before = snapshot();
        DBHelper::createFoldersAndDB();
        QCOMPARE(snapshot(), before);
    }

    void olderDatabaseIsBroughtUpToDate()
    {
        const QString user = nextUser();
        {
            TestAccount old(user, TestAccount::Create::Nothing);
            LOAD_DB::db(user);
            DB::db().exec("CREATE TABLE store ('id' INTEGER PRIMARY KEY AUTOINCREMENT ,'store_id' INTEGER,'name' TEXT DEFAULT '')");
            DB::db().exec("INSERT INTO store (store_id, name) VALUES (77, 'قدیمی')");
            DB::db().exec("CREATE TABLE setting ('id' INTEGER PRIMARY KEY AUTOINCREMENT ,'setting_id' INTEGER,'setting_key' TEXT DEFAULT '','setting_value' TEXT DEFAULT '')");
            DB::db().exec("INSERT INTO setting (setting_key, setting_value) VALUES ('currency', 'ریال')");
        }
        TestAccount a(user);
        QCOMPARE(count("store", "store_id = 77 AND name = 'قدیمی' AND remove = 0 AND send_to_server = 0 AND info = ''"), 1);
        QCOMPARE(count("store", "store_id = 1"), 1);
        QVERIFY(Tables::isTableExists("note"));
        // The old setting row had no business id; the repair gives it one.
        QCOMPARE(count("setting", "setting_key = 'currency' AND setting_id >= 1000"), 1);
        QCOMPARE(Settings::getString("currency"), QStringLiteral("ریال"));
    }

    void olderDatabaseGetsTheNewerIndices()
    {
        // An account made before an index existed gets it at its next opening.
        const QString user = nextUser();
        QStringList dropped;
        {
            TestAccount old(user);
            for (const auto &ix : DBHelper::indices())
                if (ix.table == QLatin1String("product") || ix.table == QLatin1String("in_out")) {
                    DB::db().exec(QStringLiteral("DROP INDEX ") + ix.name);
                    dropped << ix.name;
                }
        }
        TestAccount a(user);
        QVERIFY(dropped.contains(QStringLiteral("idx_inout_expiry")));
        for (const QString &name : dropped)
            QCOMPARE(count("sqlite_master", "type = 'index' AND name = '" + name + "'"), 1);
    }

    void nothingWithoutSignedInAccount()
    {
        const QString user = nextUser();
        TestAccount a(user, TestAccount::Create::Nothing);
        Login::setLoginPassword(QString());
        DBHelper::createFoldersAndDB();
        QVERIFY(!DB::isOpen());
        QVERIFY(!QDir(DBHelper::userDir(user)).exists());
    }

    void duplicateDefaultRowsKeepTheNewestLiveRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("extra"); // further columns of the copy
        QTest::newRow("store") << "store" << "store_id" << qint64(1) << "";
        QTest::newRow("cash box") << "fund_acc" << "fund_acc_id" << qint64(1) << ", type";
        QTest::newRow("fiscal year") << "year" << "year_id" << qint64(0) << "";
    }
    void duplicateDefaultRowsKeepTheNewestLiveRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, idColumn);
        QFETCH(qint64, id);
        QFETCH(QString, extra);
        TestAccount a(nextUser());
        // The user renamed the row on another device; the copy arrived as a second live row.
        DB::db().exec("INSERT INTO " + table + " (" + idColumn + ", name, update_time_milli, send_to_server" + extra
                      + ") VALUES (" + QString::number(id) + ", 'ویرایش کاربر', '1800000000000', 1"
                      + (extra.isEmpty() ? QString() : QStringLiteral(", 1")) + ")");
        // And a removed copy, which stays as it is.
        DB::db().exec("INSERT INTO " + table + " (" + idColumn + ", name, remove" + extra + ") VALUES ("
                      + QString::number(id) + ", 'حذف شده', 1" + (extra.isEmpty() ? QString() : QStringLiteral(", 1")) + ")");
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0"), 2);

        DBHelper::createFoldersAndDB();
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0"), 1);
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0 AND name = 'ویرایش کاربر'"), 1);
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 1"), 1);
        if (table == QLatin1String("fund_acc"))
            QCOMPARE(count(table, "fund_acc_id = 1 AND remove = 0 AND must_update = 1"), 1);
    }

    void cashBoxWithoutTypeIsDropped()
    {
        TestAccount a(nextUser());
        DB::db().exec("INSERT INTO fund_acc (fund_acc_id, name, type) VALUES (1, 'بی نوع', '')");
        FundAcc::addPreFund();
        QCOMPARE(count("fund_acc", "fund_acc_id = 1"), 1);
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND type = 1"), 1);
    }

    void removedDefaultRowsAreNotRecreatedWhereTheyMustNotBe()
    {
        TestAccount a(nextUser());
        DB::db().exec("UPDATE person_group SET remove = 1 WHERE person_group_id = 1");
        DB::db().exec("DELETE FROM person_group WHERE person_group_id = 2");
        DB::db().exec("UPDATE sku_attribute SET remove = 1 WHERE sku_attribute_id = 1");
        DB::db().exec("UPDATE store SET remove = 1 WHERE store_id = 1");
        DBHelper::createFoldersAndDB();
        QCOMPARE(count("person_group"), 1);
        QCOMPARE(count("sku_attribute"), 1);
        // A removed first store gets a live one beside it.
        QCOMPARE(count("store", "store_id = 1 AND remove = 0"), 1);
        QCOMPARE(count("store", "store_id = 1 AND remove = 1"), 1);
    }

    void synchronisedTables()
    {
        const QStringList t = DBHelper::tabels();
        QCOMPARE(t.size(), 25);
        QCOMPARE(t.first(), QStringLiteral("person"));
        QCOMPARE(t.last(), QStringLiteral("catalog"));
        for (const char *local : {"inventory", "search", "img", "note", "pay_recive_draft", "cheque_draft"})
            QVERIFY(!t.contains(QLatin1String(local)));
        QStringList all;
        for (const auto &table : DBHelper::allTables())
            all << table->tableName();
        for (const QString &name : t)
            QVERIFY(all.contains(name));
        QCOMPARE(QSet<QString>(t.begin(), t.end()).size(), 25);
    }

    void removeDraftsDeletesRowsAndPictures_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("invoicePictureStays");
        QTest::newRow("saved invoice") << true << true;
        QTest::newRow("never saved") << false << false;
    }
    void removeDraftsDeletesRowsAndPictures()
    {
        QFETCH(bool, saved);
        QFETCH(bool, invoicePictureStays);
        TestAccount a(nextUser());
        const qint64 invoice = 5000000001;
        const qint64 pay = DB::insert("pay_recive_draft", KeyValues{{"buy_sell_id", invoice}, {"amount", "10.0"}}, true);
        const qint64 cheque = DB::insert("cheque_draft", KeyValues{{"buy_sell_id", invoice}}, true);
        DB::insert("pay_recive_draft", KeyValues{{"buy_sell_id", qint64(42)}}, true);
        if (saved)
            DB::insert("buy_sell", KeyValues{{"buy_sell_id", invoice}}, true);
        const QString img = DBHelper::imgDir() + QLatin1Char('/');
        const QStringList files = {img + "pay_recive_draft_" + QString::number(pay) + ".jpg",
                                   img + "cheque_draft_" + QString::number(cheque) + ".jpg",
                                   img + "buy_sell_" + QString::number(invoice) + ".jpg"};
        for (const QString &f : files) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpg");
        }
        DBHelper::removeDrafts(0, true); // nothing
        QCOMPARE(count("pay_recive_draft"), 2);

        DBHelper::removeDrafts(invoice, true);
        QCOMPARE(count("pay_recive_draft"), 1);
        QCOMPARE(count("cheque_draft"), 0);
        QVERIFY(!QFile::exists(files[0]));
        QVERIFY(!QFile::exists(files[1]));
        QCOMPARE(QFile::exists(files[2]), invoicePictureStays);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
