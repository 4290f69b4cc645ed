/*
 * Builds accounts in a temporary environment and compares what SQLite reports about their
 * databases with the tables and indices the program declares. Creating a TestAccount signs in and,
 * unless told otherwise, brings the database up to date. The upgrade tests use this twice: an
 * inner block makes an account and turns its schema back to an older shape, then a second
 * TestAccount of the same name opens it again. The helpers at the top turn schema, rows, query
 * plans and source text into strings that can be compared. Tests take their account names from
 * nextUser(), so they do not see each other's data.
 */
#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/Settings.h"
#include "db/Year.h"
#include "product/SKU_Attribute.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

using namespace testdb;

namespace {

// Every table's stored rows and schema as one text, to see that a run changed nothing.
QString snapshot()
{
    QString out;
    // Sorting by name makes the schema part independent of the order of creation. The rows below
    // are taken in the order SQLite returns them, which stays the same as long as nothing was
    // written.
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

// The steps SQLite's plan for the statement names, one text.
QString planOf(const QString &sql)
{
    // EXPLAIN QUERY PLAN does not run the statement. It returns one row per step, whose fourth
    // column, index 3, is the readable description such as "SEARCH t USING INDEX i". The steps are
    // joined so that a caller can look for a phrase in the whole plan.
    SqlStatement st = DB::db().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList steps;
    while (st.step())
        steps << st.text(3);
    return steps.join(u'/');
}

// What PRAGMA table_info reports for a declared type text.
QString storedForm(const Colume &c)
{
    QString type = c.type.trimmed();
    QString dflt;
    // Splits a declaration at the word DEFAULT, which with its two blanks is 9 characters long.
    // For "TEXT DEFAULT ''" the blank is found at 4, so the type is "TEXT", the default is the two
    // quotes, and the result for a column c is "c TEXT=''".
    const qsizetype d = type.indexOf(QStringLiteral(" DEFAULT "));
    if (d >= 0) {
        dflt = type.mid(d + 9);
        type = type.left(d);
    }
    // SQLite reports the key as plain INTEGER and marks it in a column of its own, so
    // AUTOINCREMENT and the rest of the declaration are dropped in favour of "pk".
    // storedTablesAreTheDeclaredOnes builds the same wording from the pk value.
    if (type.startsWith(QStringLiteral("INTEGER PRIMARY KEY")))
        return c.name + QStringLiteral(" INTEGER pk");
    return c.name + QLatin1Char(' ') + type + (dflt.isEmpty() ? QString() : QString(QLatin1Char('=') + dflt));
}

// The string literals of a C++ source text, each run of adjacent literals joined into one, as
// the compiler joins them. Comments and character literals are skipped.
QStringList stringLiterals(const QString &src)
{
    QStringList out;
    QString current;
    // Needed beside the text itself, because a run that consists of an empty literal is still a
    // literal and is reported, while no run at all is not.
    bool open = false; // a run of literals is being joined
    const qsizetype n = src.size();
    qsizetype i = 0;
    auto flush = [&] {
        if (open)
            out << current;
        current.clear();
        open = false;
    };
    while (i < n) {
        const QChar c = src.at(i);
        // Stops at the line feed, which the blank branch then skips. Neither kind of comment calls
        // flush(), so literals with a comment between them are still joined.
        if (c == u'/' && i + 1 < n && src.at(i + 1) == u'/') {
            while (i < n && src.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src.at(i + 1) == u'*') {
            // A block comment that is never closed ends the scan, as no code can follow it.
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' && !(i > 0 && src.at(i - 1).isLetterOrNumber())) {
            ++i;
            while (i < n && src.at(i) != u'\'') {
                if (src.at(i) == u'\\')
                    ++i;
                ++i;
            }
            ++i;
            flush();
        } else if (c == u'R' && i + 1 < n && src.at(i + 1) == u'"'
                   && (i == 0 || !(src.at(i - 1).isLetterOrNumber() || src.at(i - 1) == u'_'))) {
            // Between the quote and the parenthesis there may be a delimiter, which must be
            // repeated at the end. R"sql(...)sql" gives the closing text )sql" and plain R"(...)"
            // gives )". The content is copied as it stands, since a backslash has no meaning in a
            // raw literal.
            const qsizetype paren = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, paren - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, paren);
            current += src.mid(paren + 1, end - paren - 1);
            open = true;
            i = end + close.size();
        } else if (c == u'"') {
            ++i;
            while (i < n && src.at(i) != u'"') {
                if (src.at(i) == u'\\' && i + 1 < n) {
                    // A line feed and a tab are decoded; for other escapes the character after the
                    // backslash is taken, which is right for \" and \\. Stepping over it here also
                    // keeps an escaped quote from ending the literal.
                    const QChar e = src.at(++i);
                    current += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                } else {
                    current += src.at(i);
                }
                ++i;
            }
            ++i;
            // The run stays open after the closing quote. Blanks, line ends and comments leave it
            // so, and the next literal is appended to the same text, which is how a statement
            // spread over several lines becomes one.
            open = true;
        } else if (c.isSpace()) {
            ++i;
        } else if (open && (c == u'u' || c == u'U' || c == u'L')) {
            // a prefix of the next literal of the run (u"…", u8"…")
            qsizetype j = i + 1;
            while (j < n && (src.at(j) == u'8'))
                ++j;
            // With u8"..." the index j passes the 8 and stops at the quote, where the literal
            // branch takes over in the next round. If no quote follows, the letter belongs to an
            // ordinary word and ends the run.
            if (j < n && src.at(j) == u'"')
                i = j;
            else {
                flush();
                ++i;
            }
        } else {
            // Code between two literals separates them: "SELECT a" + x + " FROM t" gives two
            // entries, neither of them a whole statement.
            flush();
            ++i;
        }
    }
    // A literal at the very end of the text has nothing after it that would close its run.
    flush();
    return out;
}
} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up with each call to nextUser(), so a name is never given out twice. A test that
    // opens the same account again must keep the name in a variable.
    int serial = 0;
    QString nextUser() { return QStringLiteral("user_%1").arg(++serial); }

private slots:
    void freshAccountGetsFoldersAndTablesInOrder()
    {
        TestAccount a(nextUser());
        const QString user = DBHelper::userDir();
        // Makes sure that the account really lives in the temporary folder before anything else is
        // checked, since the tests write and delete files there.
        QVERIFY(user.startsWith(env.root()));
        QVERIFY(QDir(user).exists());
        QVERIFY(QDir(DBHelper::imgDir()).exists());
        QVERIFY(QFile::exists(LOAD_DB::dbFilePath(a.user)));

        QStringList expected;
        for (const auto &t : DBHelper::allTables())
            expected << t->tableName();
        // Creation order is the order SQLite keeps its tables in.
        const QStringList stored = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' ORDER BY rowid"));
        // SQLite creates sqlite_sequence itself for AUTOINCREMENT keys, so the query leaves it
        // out. New tables must be registered in the order they are created, or the two lists
        // differ.
        QCOMPARE(stored, expected);
    }

    void storedTablesAreTheDeclaredOnes_data()
    {
        // One row per registered table, so a failure names the table, and a newly registered table
        // is covered without a change here.
        QTest::addColumn<QString>("table");
        for (const auto &t : DBHelper::allTables())
            QTest::newRow(t->tableName().toUtf8().constData()) << t->tableName();
    }
    void storedTablesAreTheDeclaredOnes()
    {
        QFETCH(QString, table);
        TestAccount a(nextUser());
        const auto t = TableRegistry::find(table);
        QVERIFY(t);
        QStringList names;
        for (const Colume &c : t->columns)
            names << c.name;
        // The set drops repeated names, so equal sizes mean that no column is declared twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

        // What SQLite made of each declaration: name, type, default and key.
        QStringList expected, stored;
        for (const Colume &c : t->columns)
            expected << storedForm(c);
        SqlStatement st =
            DB::db().prepareOnce(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?)"));
        st.bind(1, table);
        while (st.step())
            stored << (st.int64(3) ? QString(st.text(0) + QStringLiteral(" INTEGER pk"))
                                   : QString(st.text(0) + QLatin1Char(' ') + st.text(1)
                                             + (st.isNull(2) ? QString() : QString(QLatin1Char('=') + st.text(2)))));
        QCOMPARE(stored, expected);

        // The columns the row writers fill by themselves, and those the sending reads.
        if (t->traits.yearly())
            QVERIFY(t->hasColumn(QStringLiteral("year")));
        // Sending needs these columns to find changed rows and to say who changed them and when.
        // The business id in <table>_id is separate from id, the row key of this one database.
        // Drafts stay on the device, so a table cannot be both a draft and synchronised.
        if (t->traits.synchronised()) {
            QVERIFY(!t->traits.draft);
            for (const char *c : {"send_to_server", "update_time_milli", "insert_time_milli", "update_by_user",
                                  "insert_by_user", "remove", "id"})
                QVERIFY2(t->hasColumn(QLatin1String(c)), c);
            QVERIFY(t->hasColumn(table + QStringLiteral("_id")));
        }

        // A row written through the row writer with every column comes back as it went in, each
        // value stored as its column's type keeps it: a number for INTEGER, the text for TEXT.
        if (!t->traits.draft && !t->hasColumn(table + QStringLiteral("_id")))
            return; // keyed otherwise (the search words, the picture stamps): written by their own code
        // Column 0 is the row key, which SQLite assigns, so the loops start at 1. Column i gets
        // the text of 100 + i, for example "103" for column 3. All values differ, so two columns
        // mixed up by the writer would be noticed.
        KeyValues values;
        for (int i = 1; i < t->columns.size(); ++i)
            values.append(KeyValue(t->columns.at(i).name, QString::number(100 + i)));
        const qint64 id = DB::insert(table, values, true, false);
        // A draft has no business id of its own and is found by its first column; for other tables
        // the returned id is looked up in <table>_id.
        const QString key = t->traits.draft ? t->columns.first().name : table + QStringLiteral("_id");
        QVariantMap back;
        SqlStatement read = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                                                 + key + QStringLiteral(" = ?"));
        read.bind(1, id);
        QVERIFY(read.step());
        for (int i = 0; i < read.columnCount(); ++i)
            back.insert(read.columnName(i), read.value(i));
        // The map is keyed by column name, so equal sizes mean that each declared column came back
        // under a name of its own.
        QCOMPARE(back.size(), t->columns.size());
        for (int i = 1; i < t->columns.size(); ++i) {
            const Colume &c = t->columns.at(i);
            const QVariant v = back.value(c.name);
            const bool integer = c.type.startsWith(QStringLiteral("INTEGER"));
            // The values went in as text. SQLite turns "103" into a number in an INTEGER column
            // and leaves it as text in the others, and code that compares stored values depends on
            // that difference.
            QVERIFY2(v.typeId() == (integer ? QMetaType::LongLong : QMetaType::QString),
                     qPrintable(c.name + u' ' + v.typeName()));
            QCOMPARE(v.toString(), QString::number(100 + i));
        }
    }

    void typeTextsAreOnesTheWritersKnow()
    {
        TestAccount a(nextUser());
        for (const auto &t : DBHelper::allTables()) {
            for (const Colume &c : t->first_columes()) {
                // The texts are compared exactly, so another spelling of the same SQLite type is
                // refused. The picture table is the single exception, with one type of its own. A
                // new type text has to be added here and must still be split correctly by
                // storedForm().
                const bool known =
                    c.type == t->INTEGER_PRIMARY_KEY || c.type == t->INTEGER || c.type == t->INTEGER_DEFAULT
                    || c.type == t->TEXT_DEFAULT
                    || (t->tableName() == QLatin1String("img") && c.type == QLatin1String("VARCHAR(30)"));
                QVERIFY2(known, qPrintable(t->tableName() + QLatin1Char('.') + c.name + QStringLiteral(": ") + c.type));
            }
        }
    }

    // Columns whose stored form differs from their neighbours': what a write leaves in them is
    // what the lists compare against and what the sending reads back.
    void columnsKeepTheirStoredForm_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("number"); // stored as a number, else as the text given
        // An invalid QVariant stands for SQL NULL, as opposed to empty text or zero.
        QTest::addColumn<QVariant>("leftOut"); // what the column holds when a write leaves it out
        // Columns with the same name can differ by table: is_online is a number and NULL when left
        // out in product, but text and empty in sku. Making them alike would change what existing
        // comparisons find.
        QTest::newRow("product.is_online") << "product"
                                           << "is_online" << true << QVariant();
        QTest::newRow("sku.is_online") << "sku"
                                       << "is_online" << false << QVariant(QString());
        QTest::newRow("orderr.person_id") << "orderr"
                                          << "person_id" << false << QVariant(QString());
        QTest::newRow("cost.cost_group_id") << "cost"
                                            << "cost_group_id" << false << QVariant(QString());
        QTest::newRow("in_out.from_store_id") << "in_out"
                                              << "from_store_id" << true << QVariant(qint64(0));
        QTest::newRow("pre_invoice.have_tax") << "pre_invoice"
                                              << "have_tax" << false << QVariant(QString());
        QTest::newRow("buy_sell.have_tax") << "buy_sell"
                                           << "have_tax" << true << QVariant();
        QTest::newRow("product._link") << "product"
                                       << "_link" << false << QVariant(QString());
    }
    void columnsKeepTheirStoredForm()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, number);
        QFETCH(QVariant, leftOut);
        TestAccount a(nextUser());
        const QString idColumn = table + QStringLiteral("_id");
        // Two rows are written, one that gives the column the text "1" and one that does not
        // mention it. The first shows the type the column stores, the second shows the value the
        // schema fills in.
        DB::insert(table, KeyValues{{idColumn, qint64(501)}, {column, QStringLiteral("1")}}, true, false);
        DB::insert(table, KeyValues{{idColumn, qint64(502)}}, true, false);
        const QVariant given = row(table, idColumn + QStringLiteral(" = 501")).value(column);
        QCOMPARE(given.typeId(), number ? int(QMetaType::LongLong) : int(QMetaType::QString));
        QCOMPARE(given.toString(), QStringLiteral("1"));
        const QVariant absent = row(table, idColumn + QStringLiteral(" = 502")).value(column);
        // Checked first, because NULL on one side and a value on the other is the difference that
        // matters most. The type is then compared apart from the value, so a failure says which of
        // the two is wrong.
        QCOMPARE(absent.isValid(), leftOut.isValid());
        if (leftOut.isValid()) {
            QCOMPARE(absent.typeId(), leftOut.typeId());
            QCOMPARE(absent, leftOut);
        }
    }

    // Every complete statement written out in the program's sources compiles against a fresh
    // account's database: no table or column that a reader or writer names is missing.
    void everyStatementInTheSourcesFindsItsTablesAndColumns()
    {
        // The sources are found through the environment. Without the variable the test fails,
        // since it would otherwise pass without having looked at a single file.
        const QString root = qEnvironmentVariable("KESTROVA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "KESTROVA_SOURCE_DIR is not set");
        TestAccount a(nextUser());
        sqlite3 *db = DB::db().handle();
        int compiled = 0;
        QStringList missing;
        QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Takes only literals that begin with an upper-case SQL keyword and a blank, which keeps
        // messages and other texts out. Those with a placeholder such as %1 are passed over below,
        // because their table or column is filled in at run time.
        const QRegularExpression statement(QStringLiteral(R"(^\s*(SELECT|UPDATE|INSERT|DELETE|WITH|REPLACE)\s)"));
        const QRegularExpression argument(QStringLiteral(R"(%\d)"));
        // A column list that the code follows with its table ("SELECT a, b" + " FROM " + …).
        const QRegularExpression selectList(QStringLiteral(R"(^\s*SELECT\s)"));
        const QRegularExpression fromClause(QStringLiteral(R"(\sFROM\s)"));
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QString &sql : stringLiterals(QString::fromUtf8(f.readAll()))) {
                if (!statement.match(sql).hasMatch() || sql.contains(argument))
                    continue;
                sqlite3_stmt *st = nullptr;
                const QByteArray utf8 = sql.toUtf8();
                // Preparing resolves all table and column names but runs nothing, so UPDATE and
                // DELETE statements leave the database as it is.
                const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
                // After a failed prepare the statement is null, and finalizing null does nothing,
                // so sqlite3_errmsg below still describes the failed prepare.
                sqlite3_finalize(st);
                if (rc == SQLITE_OK) {
                    ++compiled;
                    continue;
                }
                // A fragment that the code completes does not parse on its own; a name that is
                // not in the database is a fault.
                const QString error = QString::fromUtf8(sqlite3_errmsg(db));
                // Fragments usually fail with a syntax error and are ignored. A bare list such as
                // "SELECT a, b" does parse and then fails with "no such column", because its FROM
                // is added by the code, so that case is exempted too.
                if (error.startsWith(QLatin1String("no such"))
                    && !(sql.contains(selectList) && !sql.contains(fromClause)))
                    missing << path.mid(root.size() + 1) + QStringLiteral(": ") + error + QStringLiteral(": ") + sql;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        // A floor for the number of statements that compiled. If the scanner or the patterns
        // stopped finding anything, the list of missing names would be empty as well and the test
        // would pass for no reason.
        QVERIFY2(compiled > 100, qPrintable(QString::number(compiled)));
    }

    void indicesAreCreatedInOrder()
    {
        TestAccount a(nextUser());
        // Each declared index is compared with the stored one in four ways: its columns in order,
        // its table, its condition, and its place in the order of creation.
        const auto list = DBHelper::indices();
        QStringList names;
        for (const auto &ix : list) {
            names << ix.name;
            const QStringList cols =
                column(QStringLiteral("SELECT name FROM pragma_index_info('") + ix.name + QStringLiteral("')"));
            // An indexed expression has no column name.
            QStringList expected;
            // A parenthesis marks an expression such as a CAST. SQLite reports no name for it,
            // which arrives as an empty string.
            for (const QString &c : ix.columns)
                expected << (c.contains(u'(') ? QString() : c);
            QCOMPARE(cols, expected);
            const QStringList table =
                column(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = '") + ix.name
                       + QStringLiteral("'"));
            QCOMPARE(table, QStringList{ix.table});
            // A partial index holds only the rows of its condition.
            const QStringList sql =
                column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '") + ix.name
                       + QStringLiteral("'"));
            // Works in both directions: an index with a condition must end in exactly that
            // condition. For one without, the text searched for is a bare " WHERE ", which must
            // not be found at the end.
            QCOMPARE(sql.value(0).endsWith(QStringLiteral(" WHERE ") + ix.where), !ix.where.isEmpty());
        }
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        // Names beginning with sqlite_ belong to indices SQLite makes on its own, for example for
        // unique columns, and are not in the declared list.
        const QStringList stored = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        // The stock cache's unique index comes after the default rows (an old cache may need a rebuild).
        QCOMPARE(stored, names + QStringList{Inventory::UNIQUE_INDEX});
    }

    void defaultRowsAreWrittenAsServerRows()
    {
        TestAccount a(nextUser());
        // Added to the conditions below to require that the row looks like one that came from the
        // server: not waiting to be sent, written by SYSTEM and not removed. Otherwise each new
        // device would send its own copy of the same default rows.
        const QString server = QStringLiteral(
            " AND send_to_server = 1 AND insert_by_user = 'SYSTEM' AND update_by_user = 'SYSTEM' AND remove = 0");
        QCOMPARE(count("person_group"), 2);
        QCOMPARE(count("person_group", "person_group_id = 1 AND name = 'مشتری' AND type = '3'" + server), 1);
        QCOMPARE(count("person_group", "person_group_id = 2 AND name = 'فروشنده' AND type = '3'" + server), 1);
        QCOMPARE(count("sku_attribute", "sku_attribute_id = 1 AND name = 'رنگ' AND type = '1'" + server), 1);
        QCOMPARE(count("sku_value", "sku_attribute_id = 1" + server), 12);
        QCOMPARE(count("sku_value", "sku_value_id = 18 AND name = 'بنفش' AND color_code = '8b008b'"), 1);
        // The word contains a zero-width non-joiner. It is written as an escape here because it
        // cannot be seen in an editor, and a name without it would not match.
        QCOMPARE(count("sku_value", QString("sku_value_id = 20 AND name = 'قهوه\u200cای' AND color_code = '8b4513'")),
                 1);
        QCOMPARE(count("sku_value", "sku_value_id = 22 AND color_code = 'dcdcdc'"), 1);
        QCOMPARE(count("store", "store_id = 1 AND name = 'انبار اولیه'" + server), 1);
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND type = 1 AND name = 'صندوق اولیه'" + server), 1);
        QCOMPARE(count("year", "year_id = 0 AND name = 'دوره اول' AND date_time != ''" + server), 1);
        // Read through the normal accessors, which shows that the ids of the first store and cash
        // box were also saved as the defaults.
        QCOMPARE(Store::defStore(), 1);
        QCOMPARE(FundAcc::getDefId(), 1);
        // The two settings the default rows wrote are marked in step with the server too.
        QCOMPARE(count("setting",
                       "setting_key IN ('def_store_id', 'fund_def') AND send_to_server = 1 AND setting_id >= 1000"),
                 2);
        // Writing the default rows must not start a synchronisation, even though they pass through
        // the same tables as the user's data.
        QCOMPARE(a.syncStarts(), 0);
    }

    void secondRunChangesNothing()
    {
        TestAccount a(nextUser());
        // Taken after the first run has created everything. Since the text holds schema and rows,
        // it also catches default rows written twice or times stamped anew.
        const QString before = snapshot();
        DBHelper::createFoldersAndDB();
        QCOMPARE(snapshot(), before);
    }

    void olderDatabaseIsBroughtUpToDate()
    {
        const QString user = nextUser();
        {
            // Creates no tables, so the statements below can build an old database by hand. The
            // block matters: the old account has to be closed before the same user is opened
            // again.
            TestAccount old(user, TestAccount::Create::Nothing);
            LOAD_DB::db(user);
            // Only three columns, as against the full declaration. The missing ones must be added
            // to the existing table with their defaults, keeping the row that is already there.
            DB::db().exec(
                "CREATE TABLE store ('id' INTEGER PRIMARY KEY AUTOINCREMENT ,'store_id' INTEGER,'name' TEXT DEFAULT '')");
            DB::db().exec("INSERT INTO store (store_id, name) VALUES (77, 'قدیمی')");
            DB::db().exec(
                "CREATE TABLE setting ('id' INTEGER PRIMARY KEY AUTOINCREMENT ,'setting_id' INTEGER,'setting_key' TEXT DEFAULT '','setting_value' TEXT DEFAULT '')");
            DB::db().exec("INSERT INTO setting (setting_key, setting_value) VALUES ('currency', 'ریال')");
        }
        TestAccount a(user);
        // The old row survives with its name, and the added columns hold their defaults.
        // send_to_server is 0, so the row still counts as one to be sent.
        QCOMPARE(count("store", "store_id = 77 AND name = 'قدیمی' AND remove = 0 AND send_to_server = 0 AND info = ''"),
                 1);
        // A store with another id does not replace the default one, so store 1 is added beside
        // store 77.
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
                    // Dropping indices leaves the account looking like one made before they were
                    // declared, with tables and rows intact.
                    DB::db().exec(QStringLiteral("DROP INDEX ") + ix.name);
                    dropped << ix.name;
                }
        }
        TestAccount a(user);
        // Guards the loop above: if no index had matched, the check below would have nothing to
        // look for and would pass.
        QVERIFY(dropped.contains(QStringLiteral("idx_inout_expiry")));
        for (const QString &name : dropped)
            QCOMPARE(count("sqlite_master", "type = 'index' AND name = '" + name + "'"), 1);
    }

    void olderMovementIndicesAreReplaced()
    {
        // An account made when the movements had the narrow stock indices and the single-column
        // ones on the invoice and the returned line: at the next opening those go, the wide
        // stock indices come, the rows stay, and a further opening changes nothing.
        const QString user = nextUser();
        // The names come from the program's own list, so an index retired later is checked here as
        // well.
        const QStringList retired = DBHelper::retiredIndices();
        QString rowsBefore;
        {
            TestAccount old(user);
            SqlConnection &c = DB::db();
            // The wide indices go and the four older ones come, which gives the schema of an older
            // account. The data is written after that, so the old indices hold entries when they
            // are replaced.
            c.exec("DROP INDEX idx_inout_product_stock");
            c.exec("DROP INDEX idx_inout_sku_stock");
            c.exec("CREATE INDEX buy_sell_id_a ON in_out (buy_sell_id)");
            c.exec("CREATE INDEX back_attach_id_a ON in_out (back_attach_id)");
            c.exec("CREATE INDEX idx_product_year_remove ON in_out (product_id, year, remove)");
            c.exec("CREATE INDEX idx_inout_sku_year_remove ON in_out (sku_id, year, remove)");
            // Three movements of one invoice for products 40, 41 and 42. Only the second is marked
            // is_sub and only the third has a variant, 7, so the rows differ in the columns the
            // indices cover.
            for (int i = 0; i < 3; ++i)
                DB::insert("in_out",
                           {{"product_id", qint64(40 + i)},
                            {"sku_id", qint64(i == 2 ? 7 : 0)},
                            {"buy_sell_id", qint64(900)},
                            {"store_id", qint64(1)},
                            {"input", "2.5"},
                            {"output", "0"},
                            {"is_sub", qint64(i == 1 ? 1 : 0)}},
                           false);
            // The chosen columns of all rows as one text, sorted by the row key, so a lost,
            // doubled or altered row shows in a single comparison with the text taken after the
            // upgrade.
            rowsBefore = column("SELECT in_out_id || '|' || product_id || '|' || sku_id || '|' || input FROM in_out "
                                "ORDER BY id")
                             .join(u';');
        }
        TestAccount a(user);
        for (const QString &name : retired)
            QCOMPARE(count("sqlite_master", "type = 'index' AND name = '" + name + "'"), 0);
        // Order matters as much as content: the columns tested for equality come first, and the
        // rest are there so that a sum can be answered without the table.
        QCOMPARE(column("SELECT name FROM pragma_index_info('idx_inout_product_stock') ORDER BY seqno"),
                 (QStringList{"product_id", "year", "remove", "production_inout_id", "store_id", "from_store_id",
                              "is_sub", "input", "output", "sku_id"}));
        QCOMPARE(column("SELECT name FROM pragma_index_info('idx_inout_sku_stock') ORDER BY seqno"),
                 (QStringList{"sku_id", "year", "remove", "production_inout_id", "store_id", "from_store_id", "is_sub",
                              "input", "output"}));
        QCOMPARE(column("SELECT in_out_id || '|' || product_id || '|' || sku_id || '|' || input FROM in_out "
                        "ORDER BY id")
                     .join(u';'),
                 rowsBefore);
        // The stock sums of a product and of a variant are read from the index alone.
        const QString plan =
            planOf("SELECT COALESCE(store_id, 0), COALESCE(from_store_id, 0), input, output, "
                   "COALESCE(is_sub, 0) FROM in_out WHERE product_id = 41 AND remove = 0 AND year = 0 AND "
                   "COALESCE(production_inout_id, 0) != -1");
        // SQLite says COVERING only if the index holds every column the query uses. Adding a
        // column to the stock query without adding it to the index would lose this, and each entry
        // would need a lookup in the table.
        QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX idx_inout_product_stock")), qPrintable(plan));
        const QString variantPlan =
            planOf("SELECT COALESCE(store_id, 0), COALESCE(from_store_id, 0), input, output, "
                   "COALESCE(is_sub, 0) FROM in_out WHERE sku_id = 7 AND remove = 0 AND year = 0 AND "
                   "COALESCE(production_inout_id, 0) != -1");
        QVERIFY2(variantPlan.contains(QStringLiteral("COVERING INDEX idx_inout_sku_stock")), qPrintable(variantPlan));
        // Taken once the replacement is complete. If the next run dropped or built an index again,
        // the text or the order of the rows would give it away only when something really changed,
        // so the run has to recognise the finished state.
        const QString after = snapshot();
        DBHelper::createFoldersAndDB();
        QCOMPARE(snapshot(), after);
    }

    void olderNumberingIndicesAreReplaced()
    {
        // An account made with the narrow numbering indices: at the next opening they give way
        // to the wider ones, a number's uniqueness test is answered by the index alone, and the
        // next number follows every save, removal and change of the first number after it.
        const QString user = nextUser();
        qint64 person = 0, highest = 0;
        {
            TestAccount old(user);
            SqlConnection &c = DB::db();
            c.exec("DROP INDEX idx_buy_sell_sells_numbered");
            c.exec("DROP INDEX idx_buy_sell_buys_numbered");
            c.exec("CREATE INDEX idx_buy_sell_sells_by_number ON buy_sell (seller_id, remove, year, "
                   "CAST(invoice_number AS INTEGER))");
            c.exec("CREATE INDEX idx_buy_sell_buys_by_number ON buy_sell (buyer_id, remove, year, "
                   "CAST(invoice_number AS INTEGER))");
            person = DB::insert("person", {{"name", "طرف"}}, false);
            // The numbers are given as text and out of order; compared as text "7" would be the
            // highest, as numbers it is 12. The loop leaves the id of the last row in highest,
            // which is the invoice with number 7.
            for (const char *n : {"3", "12", "7"})
                highest = DB::insert("buy_sell",
                                     {{"buyer_id", person}, {"seller_id", qint64(-1)}, {"invoice_number", n}}, false);
        }
        TestAccount a(user);
        for (const char *name : {"idx_buy_sell_sells_by_number", "idx_buy_sell_buys_by_number"})
            QCOMPARE(count("sqlite_master", QStringLiteral("type = 'index' AND name = '%1'").arg(name)), 0);
        // The empty name in fourth place is the CAST expression, for which SQLite reports none.
        // The plain number and buy_sell_id after it let the queries below avoid the table.
        QCOMPARE(column("SELECT name FROM pragma_index_info('idx_buy_sell_sells_numbered') ORDER BY seqno"),
                 (QStringList{"seller_id", "remove", "year", QString(), "invoice_number", "buy_sell_id"}));
        // The form of the uniqueness test: is there another live invoice of the year with this
        // number. Leaving out one id needs buy_sell_id, which is why the index carries it.
        const QString plan = planOf("SELECT 1 FROM buy_sell WHERE seller_id = -1 AND year = 0 AND remove = 0 AND "
                                    "CAST(invoice_number AS INTEGER) = 12 AND buy_sell_id != 5 LIMIT 1");
        QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX idx_buy_sell_sells_numbered")), qPrintable(plan));
        // With seller, remove and year fixed, the entries lie in the order of the number, so the
        // highest one is read from the end of that range without sorting.
        const QString nextPlan = planOf("SELECT COALESCE(CAST(invoice_number AS INTEGER), 0) FROM buy_sell WHERE "
                                        "seller_id = -1 AND year = 0 AND remove = 0 ORDER BY CAST(invoice_number AS "
                                        "INTEGER) DESC LIMIT 1");
        QVERIFY2(nextPlan.contains(QStringLiteral("COVERING INDEX idx_buy_sell_sells_numbered")), qPrintable(nextPlan));

        const qint64 seven = highest;
        // The highest live number is 12, so the next one is 13.
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 13);
        QVERIFY(Buy_Sell::isSellInvoiceNumberExist(12, 0));
        // Number 7 exists only on the invoice that is passed as the one to leave out, so an
        // invoice being edited does not collide with itself. Passing 0, as above, leaves out none.
        QVERIFY(!Buy_Sell::isSellInvoiceNumberExist(7, seven));
        const qint64 twenty = DB::insert(
            "buy_sell", {{"buyer_id", person}, {"seller_id", qint64(-1)}, {"invoice_number", qint64(20)}}, false);
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 21);
        // The number moves from 20 to 30, so the next is 31 and 20 is free again. An answer kept
        // from before the change would still say 21.
        DB::update("buy_sell", {{"invoice_number", qint64(30)}}, {{"buy_sell_id", twenty}}, false);
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 31);
        QVERIFY(!Buy_Sell::isSellInvoiceNumberExist(20, 0));
        // A removed invoice no longer counts, so the highest number falls back to 12 and the next
        // to 13, and 30 may be used again.
        DB::update("buy_sell", {{"remove", qint64(1)}}, {{"buy_sell_id", twenty}}, false);
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 13);
        QVERIFY(!Buy_Sell::isSellInvoiceNumberExist(30, 0));
        // The setting gives the first number to use. 50 lies above the 13 that the rows would give
        // and wins; set to 0 it has no effect, and counting goes by the rows again.
        Settings::setString("invoice_number", "50");
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 50);
        Settings::setString("invoice_number", "0");
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 13);
        // The purchases are numbered apart.
        QCOMPARE(Buy_Sell::getNextBuyInvoiceNumber(), 1);
    }

    void firstLiveRowByBusinessIdNeedsNoSort()
    {
        // An account made with the single-column business-id index of the accounts: at the
        // next opening it gives way to the wider one, and the first live row of an id is read
        // in index order, with no sort built on every call (a product's first row already is).
        const QString user = nextUser();
        {
            TestAccount old(user);
            SqlConnection &c = DB::db();
            c.exec("DROP INDEX idx_fund_acc_id_remove");
            c.exec("CREATE INDEX fund_acc_id ON fund_acc (fund_acc_id)");
            // Confirms the starting point: the old index holds only the id, so SQLite must sort by
            // remove and id, which its plan calls a temporary B-tree.
            QVERIFY(planOf("SELECT name FROM fund_acc WHERE fund_acc_id = 5 ORDER BY remove, id LIMIT 1")
                        .contains(QStringLiteral("TEMP B-TREE")));
        }
        TestAccount a(user);
        QCOMPARE(count("sqlite_master", "type = 'index' AND name = 'fund_acc_id'"), 0);
        for (const QString &sql :
             {QStringLiteral("SELECT zarib FROM product WHERE product_id = 5 ORDER BY remove LIMIT 1"),
              QStringLiteral("SELECT name FROM fund_acc WHERE fund_acc_id = 5 ORDER BY remove, id LIMIT 1"),
              QStringLiteral("SELECT must_update, deposit, withdrawal FROM fund_acc WHERE fund_acc_id = 5 "
                             "ORDER BY remove, id LIMIT 1")}) {
            const QString plan = planOf(sql);
            // Both parts are needed: no sort, and a lookup through an index, so that a plan that
            // reads the whole table is not accepted.
            QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")) && plan.contains(QStringLiteral(" INDEX ")),
                     qPrintable(plan));
        }
        // The removed row of an id gives way to its live one, as the sort gave it.
        DB::insert("fund_acc", {{"fund_acc_id", qint64(77)}, {"name", "old"}, {"remove", 1}}, false, false);
        // Three rows now share id 77. The removed one was inserted first and has the lowest key,
        // but sorting by remove puts it last; of the two live rows "live" has the lower key and
        // comes before "later".
        DB::insert("fund_acc", {{"fund_acc_id", qint64(77)}, {"name", "live"}}, false, false);
        DB::insert("fund_acc", {{"fund_acc_id", qint64(77)}, {"name", "later"}}, false, false);
        QCOMPARE(column("SELECT name FROM fund_acc WHERE fund_acc_id = 77 ORDER BY remove, id LIMIT 1"),
                 QStringList{"live"});
    }

    void nothingWithoutSignedInAccount()
    {
        const QString user = nextUser();
        TestAccount a(user, TestAccount::Create::Nothing);
        // Without a stored password nobody is signed in. The call after it must then return
        // without opening a database or creating the user's folder.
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
        QTest::newRow("store") << "store"
                               << "store_id" << qint64(1) << "";
        // The cash box copy also needs a type, because one without it would be dropped for that
        // reason, as cashBoxWithoutTypeIsDropped shows. The leading comma lets the text be
        // appended to the column list, and the value 1 is added to match.
        QTest::newRow("cash box") << "fund_acc"
                                  << "fund_acc_id" << qint64(1) << ", type";
        QTest::newRow("fiscal year") << "year"
                                     << "year_id" << qint64(0) << "";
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
                      + QString::number(id) + ", 'حذف شده', 1" + (extra.isEmpty() ? QString() : QStringLiteral(", 1"))
                      + ")");
        // Checks the starting point: the default row and the copy are both live, and the removed
        // copy is not counted.
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0"), 2);

        DBHelper::createFoldersAndDB();
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0"), 1);
        // The copy wins because its update_time_milli is the later one. The user's new name is
        // therefore kept and the default name goes.
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 0 AND name = 'ویرایش کاربر'"), 1);
        // The clean-up looks at live rows only, so the removed copy is neither deleted nor
        // revived.
        QCOMPARE(count(table, idColumn + " = " + QString::number(id) + " AND remove = 1"), 1);
        // The cash box that stays is marked for recalculation, since its sums are derived values
        // and the row holding them may have been the one that went.
        if (table == QLatin1String("fund_acc"))
            QCOMPARE(count(table, "fund_acc_id = 1 AND remove = 0 AND must_update = 1"), 1);
    }

    void cashBoxWithoutTypeIsDropped()
    {
        TestAccount a(nextUser());
        // An empty type fits no kind of account. The row shares id 1 with the real cash box, and
        // addPreFund must remove this one and keep the row with type 1.
        DB::db().exec("INSERT INTO fund_acc (fund_acc_id, name, type) VALUES (1, 'بی نوع', '')");
        FundAcc::addPreFund();
        QCOMPARE(count("fund_acc", "fund_acc_id = 1"), 1);
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND type = 1"), 1);
    }

    void removedDefaultRowsAreNotRecreatedWhereTheyMustNotBe()
    {
        TestAccount a(nextUser());
        // Group 1 is removed the way a user does it, with the row still present, while group 2 is
        // deleted outright. Neither may be written again by the next run.
        DB::db().exec("UPDATE person_group SET remove = 1 WHERE person_group_id = 1");
        DB::db().exec("DELETE FROM person_group WHERE person_group_id = 2");
        DB::db().exec("UPDATE sku_attribute SET remove = 1 WHERE sku_attribute_id = 1");
        DB::db().exec("UPDATE store SET remove = 1 WHERE store_id = 1");
        DBHelper::createFoldersAndDB();
        // These counts include removed rows: 1 means that only the removed group is left. Had the
        // defaults been written again, there would be two or three.
        QCOMPARE(count("person_group"), 1);
        QCOMPARE(count("sku_attribute"), 1);
        // A removed first store gets a live one beside it.
        QCOMPARE(count("store", "store_id = 1 AND remove = 0"), 1);
        QCOMPARE(count("store", "store_id = 1 AND remove = 1"), 1);
    }

    void synchronisedTables()
    {
        // Every table is sent but the device's own: the stock cache, the search words, the
        // picture stamps, the notes and the drafts.
        const QStringList t = DBHelper::tabels();
        const QStringList local = {"inventory", "search", "img", "note", "pay_recive_draft", "cheque_draft"};
        QStringList all;
        for (const auto &table : DBHelper::allTables())
            all << table->tableName();
        // The inequality demands that a table is in exactly one of the two lists. A newly
        // registered table fails here until it is either synchronised or named as local.
        for (const QString &name : all)
            QVERIFY2(t.contains(name) != local.contains(name), qPrintable(name));
        // The other direction: a name in the list that belongs to no registered table is found
        // here, and the size check below finds one that is listed twice.
        for (const QString &name : t)
            QVERIFY(all.contains(name));
        QCOMPARE(QSet<QString>(t.begin(), t.end()).size(), t.size());
    }

    void orderedListsFollowTheRegistry()
    {
        // The ordered lists are kept between calls: a table registered again with other traits
        // is in them, or out of them, from the next call on.
        DBHelper::registerTables();
        const QStringList before = TableRegistry::synchronisedTables();
        const QStringList yearly = TableRegistry::yearlyTables();
        QVERIFY(!before.contains("note"));
        const auto note = TableRegistry::require("note");
        TableRegistry::Traits sent = note->traits;
        // Higher than the order of the other tables, so the note table is expected at the very end
        // of the list.
        sent.syncOrder = 100000;
        TableRegistry::add("note", note->columns, sent);
        const QStringList with = TableRegistry::synchronisedTables();
        // Put back before anything is compared. The registry is shared by all tests of the program
        // and a failed QCOMPARE leaves the function at once, which would leave the note table
        // synchronised for the tests that follow. The entry held by note must therefore outlive
        // its replacement.
        TableRegistry::add("note", note->columns, note->traits);
        QCOMPARE(with, before + QStringList{"note"});
        QCOMPARE(TableRegistry::synchronisedTables(), before);
        QCOMPARE(TableRegistry::yearlyTables(), yearly);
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
        // Does not fit in 32 bits, so the id must stay a qint64 through the insert, the clean-up
        // and the file name.
        const qint64 invoice = 5000000001;
        const qint64 pay =
            DB::insert("pay_recive_draft", KeyValues{{"buy_sell_id", invoice}, {"amount", "10.0"}}, true);
        const qint64 cheque = DB::insert("cheque_draft", KeyValues{{"buy_sell_id", invoice}}, true);
        // A draft of another invoice, 42, which must survive the clean-up of the first one.
        DB::insert("pay_recive_draft", KeyValues{{"buy_sell_id", qint64(42)}}, true);
        // Whether the invoice itself exists in buy_sell is all that separates the two data rows.
        if (saved)
            DB::insert("buy_sell", KeyValues{{"buy_sell_id", invoice}}, true);
        const QString img = DBHelper::imgDir() + QLatin1Char('/');
        // Pictures are named after the table and the id of their row. The first two belong to the
        // drafts, the third to the invoice.
        const QStringList files = {img + "pay_recive_draft_" + QString::number(pay) + ".jpg",
                                   img + "cheque_draft_" + QString::number(cheque) + ".jpg",
                                   img + "buy_sell_" + QString::number(invoice) + ".jpg"};
        for (const QString &f : files) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpg");
        }
        // Invoice id 0 stands for no invoice, so the call must leave all drafts in place.
        DBHelper::removeDrafts(0, true); // nothing
        QCOMPARE(count("pay_recive_draft"), 2);

        DBHelper::removeDrafts(invoice, true);
        // The one payment draft left is that of invoice 42.
        QCOMPARE(count("pay_recive_draft"), 1);
        QCOMPARE(count("cheque_draft"), 0);
        QVERIFY(!QFile::exists(files[0]));
        QVERIFY(!QFile::exists(files[1]));
        // The picture of a saved invoice still has an owner and stays. If the invoice was never
        // saved, its picture goes together with the drafts.
        QCOMPARE(QFile::exists(files[2]), invoicePictureStays);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
