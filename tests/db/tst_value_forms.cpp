#include "DbTestTables.h"
#include "db/RowUpdate.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace dbtest;

// What each kind of value becomes in each kind of column, written by the row writes (insert,
// update and many rows through one statement, all in the text form) and by a plain statement
// that binds SQLite's own types. The schema's columns are TEXT DEFAULT '', INTEGER DEFAULT 0 and
// INTEGER; amounts live in TEXT columns as exact decimal texts ("12000.0", never an exponent),
// the stock cache's quantities in INTEGER columns as numbers.
class TestValueForms : public QObject
{
    Q_OBJECT
private slots:
    void storedForms_data();
    void storedForms();
};

namespace {

const QString table = QStringLiteral("kinds");

void createKinds()
{
    QList<Colume> c = {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT "},
                       {"kinds_id", "INTEGER"},
                       {"t", "TEXT DEFAULT ''"},
                       {"i", "INTEGER DEFAULT 0"},
                       {"n", "INTEGER"},
                       {"mark", "INTEGER DEFAULT 0"}};
    Tables::createOrUpdate(table, c + tail(false, false));
}

// The stored value as "type:value" ("null" alone); a REAL in its shortest round-trip digits.
QString stored(const QString &column, qint64 id)
{
    SqlStatement st =
        DB::db().prepareOnce(QStringLiteral("SELECT typeof(%1), %1 FROM kinds WHERE kinds_id = ?").arg(column));
    st.bind(1, id);
    if (!st.step())
        return QStringLiteral("no row");
    const QString type = st.text(0);
    if (type == QLatin1String("null"))
        return type;
    if (type == QLatin1String("real"))
        return type + QLatin1Char(':') + QString::number(st.real(1), 'g', QLocale::FloatingPointShortest);
    if (type == QLatin1String("blob"))
        return type + QLatin1Char(':') + QString::fromLatin1(st.blob(1));
    return type + QLatin1Char(':') + st.text(1);
}

qint64 freshRow()
{
    static qint64 next = 5000;
    const qint64 id = ++next;
    DB::insert(table, {{"kinds_id", id}}, true);
    return id;
}

} // namespace

void TestValueForms::storedForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("rowForm"); // what the row writes store; "error" when they refuse
    QTest::addColumn<QString>("sqlForm"); // what a statement binding SQLite's own types stores

    struct Case
    {
        const char *name;
        QVariant value;
        // text column, INTEGER DEFAULT 0, INTEGER: by the row writes, then by SQLite's types
        const char *row[3];
        const char *sql[3];
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"text", QVariant("a'b"), {"text:a'b", "text:a'b", "text:a'b"}, {"text:a'b", "text:a'b", "text:a'b"}},
        {"empty text", QVariant(""), {"text:", "text:", "text:"}, {"text:", "text:", "text:"}},
        {"number as text",
         QVariant("12000.0"),
         {"text:12000.0", "integer:12000", "integer:12000"},
         {"text:12000.0", "integer:12000", "integer:12000"}},
        {"integer",
         QVariant(qint64(-42)),
         {"text:-42", "integer:-42", "integer:-42"},
         {"text:-42", "integer:-42", "integer:-42"}},
        {"id above 32 bits",
         QVariant(qint64(4293000999LL)),
         {"text:4293000999", "integer:4293000999", "integer:4293000999"},
         {"text:4293000999", "integer:4293000999", "integer:4293000999"}},
        {"whole double",
         QVariant(12000.0),
         {"text:12000.0", "integer:12000", "integer:12000"},
         {"text:12000.0", "integer:12000", "integer:12000"}},
        {"quantity", QVariant(2.5), {"text:2.5", "real:2.5", "real:2.5"}, {"text:2.5", "real:2.5", "real:2.5"}},
        {"fraction",
         QVariant(0.1 + 0.2),
         {"text:0.30000000000000004", "real:0.30000000000000004", "real:0.30000000000000004"},
         {"text:0.3", "real:0.30000000000000004", "real:0.30000000000000004"}},
        {"seventeen digits",
         QVariant(1234567.8901234567),
         {"text:1234567.8901234567", "real:1234567.8901234567", "real:1234567.8901234567"},
         {"text:1234567.89012346", "real:1234567.8901234567", "real:1234567.8901234567"}},
        {"above the integers",
         QVariant(1e21),
         {"text:1000000000000000000000.0", "real:1e+21", "real:1e+21"},
         {"text:1.0e+21", "real:1e+21", "real:1e+21"}},
        {"tiny",
         QVariant(1e-7),
         {"text:0.0000001", "real:1e-07", "real:1e-07"},
         {"text:1.0e-07", "real:1e-07", "real:1e-07"}},
        {"negative zero",
         QVariant(-0.0),
         {"text:-0.0", "integer:0", "integer:0"},
         {"text:0.0", "integer:0", "integer:0"}},
        {"not a number", QVariant(nan), {"error", "error", "error"}, {"null", "null", "null"}},
        {"float", QVariant(1.5f), {"text:1.5", "real:1.5", "real:1.5"}, {"text:1.5", "real:1.5", "real:1.5"}},
        {"boolean", QVariant(true), {"text:true", "text:true", "text:true"}, {"text:1", "integer:1", "integer:1"}},
        {"bytes", QVariant(QByteArray("ab")), {"text:ab", "text:ab", "text:ab"}, {"blob:ab", "blob:ab", "blob:ab"}},
        {"absent: the column's default", QVariant(), {"text:", "integer:0", "null"}, {"null", "null", "null"}},
    };
    const char *columns[] = {"t", "i", "n"};
    for (const Case &c : cases)
        for (int k = 0; k < 3; ++k)
            QTest::addRow("%s in %s", c.name, columns[k]) << c.value << QString::fromLatin1(columns[k])
                                                          << QString::fromUtf8(c.row[k]) << QString::fromUtf8(c.sql[k]);
}

void TestValueForms::storedForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QString, rowForm);
    QFETCH(QString, sqlForm);
    Account acc;
    createKinds();

    // The three row writes store the same.
    const auto expectRow = [&](const char *path, const std::function<qint64()> &write) {
        if (rowForm == QLatin1String("error")) {
            const qint64 before = count(table);
            try {
                write();
                QFAIL(path);
            } catch (const DbError &e) {
                QCOMPARE(e.code(), int(DbError::NotFinite));
            }
            QCOMPARE(count(table), before);
            return;
        }
        const qint64 id = write();
        QVERIFY2(stored(column, id) == rowForm, qPrintable(QString::fromLatin1(path) + ": " + stored(column, id)));
    };
    expectRow("insert", [&] {
        static qint64 next = 9000;
        const qint64 id = ++next;
        DB::insert(table, {{"kinds_id", id}, {column, value}}, true);
        return id;
    });
    expectRow("update", [&] {
        const qint64 id = rowForm == QLatin1String("error") ? 0 : freshRow();
        DB::update(table, {{column, value}}, {{"kinds_id", id ? id : qint64(1)}}, true);
        return id;
    });
    expectRow("many rows", [&] {
        const qint64 id = rowForm == QLatin1String("error") ? 0 : freshRow();
        RowUpdate rows(table, {column}, false);
        rows.run(id ? id : 1, {value});
        rows.finish();
        return id;
    });

    // A value is compared in the same form it is stored in: the row the insert wrote is found
    // by a condition on the same value.
    if (rowForm != QLatin1String("error")) {
        DB::db().exec(QStringLiteral("UPDATE kinds SET mark = 0"));
        const qint64 id = freshRow();
        DB::update(table, {{column, value}}, {{"kinds_id", id}}, true);
        DB::update(table, {{"mark", 1}}, {{column, value}, {"kinds_id", id}}, true);
        QCOMPARE(count(table, QStringLiteral("mark = 1")), qint64(1));
    }

    // SQLite's own types, as query parameters are bound.
    const qint64 id = freshRow();
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE kinds SET %1 = ? WHERE kinds_id = ?").arg(column));
    st.bindValue(1, value, SqlStatement::Form::Sql).bind(2, id).exec();
    QCOMPARE(stored(column, id), sqlForm);
}

QTEST_GUILESS_MAIN(TestValueForms)
#include "tst_value_forms.moc"
