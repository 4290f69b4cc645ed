/*
 * Checks how the values chosen for a product's attributes become variant combinations, how
 * attribute pairs are written to and read from text, and how attributes and values are loaded from
 * the database. The combination tests pass attribute ids in order plus a map from id to chosen
 * values, then hold list, count, labels and decoded pairs against each other. Tests that need
 * names or lists open a TestAccount first; counting and encoding work on made-up ids without one.
 * The last test breaks tables of its own account and reads the debug log through a temporary
 * message handler.
 */
#include "TestAccount.h"

#include "bulk/BASkuTools.h"
#include "core/grid/BPPickers.h"
#include "db/DB.h"
#include "product/AttributeStruct.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtTest>

namespace {

// The tests' environment turns debug messages off: the default category's are turned on and
// kept while a test reads them.
QStringList g_baSkuLog;
// The filter that was active before the capture, null when no capture is running.
QLoggingCategory::CategoryFilter g_baSkuFilter = nullptr;
void baSkuEnableDebug(QLoggingCategory *category)
{
    // installFilter runs the new filter over the registered categories before it returns, when the
    // previous one is not stored yet. Without this check that first pass would call a null
    // pointer.
    if (g_baSkuFilter)
        g_baSkuFilter(category);
    // "default" is the category of a plain qDebug(). This comes after the previous filter so that
    // its rules cannot turn the messages off again.
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}
// While installed, this replaces the normal output: debug messages go to the list and other types
// are dropped.
void baSkuCapture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_baSkuLog << message;
}
// Captures for as long as it lives. Only one may exist at a time: a second would clear the shared
// log and store baSkuEnableDebug as its own predecessor, which would then call itself without end.
struct BASkuLog
{
    QtMessageHandler previous;
    BASkuLog()
    {
        g_baSkuLog.clear();
        g_baSkuFilter = QLoggingCategory::installFilter(baSkuEnableDebug);
        previous = qInstallMessageHandler(baSkuCapture);
    }
    // The stored filter is handed back before the pointer is cleared, since the pointer is the
    // only record of it.
    ~BASkuLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(g_baSkuFilter);
        g_baSkuFilter = nullptr;
    }
    // Counts from the start of the capture, so a second failure of the same kind is expected to
    // give 2, not 1.
    static int count(const QString &start)
    {
        int n = 0;
        for (const QString &m : g_baSkuLog)
            n += m.startsWith(start) ? 1 : 0;
        return n;
    }
};

} // namespace

// Attribute 1 is the colour the schema adds, with 11 «سفید», 12 «مشکی», 13 «قرمز», 14 «آبی».
class tst_BASkuTools : public QObject
{
    Q_OBJECT

    TempEnv env;
    // A data-driven test runs once per data row, so each row of combos and codec gets an account
    // of its own.
    int serial = 0;
    QString nextUser() { return QStringLiteral("ba_sku_tools_%1").arg(++serial); }

    static qint64 attribute(const QString &name, qint64 type = 0)
    {
        return DB::insert(QStringLiteral("sku_attribute"), {{"name", name}, {"type", type}}, true);
    }
    static qint64 value(qint64 attributeId, const QString &name, const QString &color = {})
    {
        return DB::insert(QStringLiteral("sku_value"),
                          {{"sku_attribute_id", attributeId}, {"name", name}, {"color_code", color}}, true);
    }
    // Keeps the order of the list, so a comparison also catches swapped pairs: {1, 14} and {7, 71}
    // give "1=14 7=71".
    static QString pairs(const QList<QPair<qint64, qint64>> &p)
    {
        QStringList out;
        for (const auto &[a, b] : p)
            out << QStringLiteral("%1=%2").arg(a).arg(b);
        return out.join(QLatin1Char(' '));
    }

private slots:
    void combos_data();
    void combos();
    void comboLimitIsCheap();
    void comboCountIn64Bits();
    void codec_data();
    void codec();
    void encodeIsTheStoredText();
    void variablesKeepTheirOrder();
    void listsAndFailingQuery();
};

// The expected labels fix the order: the first attribute changes slowest and the last fastest, and
// values come as they were chosen, not sorted. Blue before red with L before S therefore starts "L
// ، blue", "L ، red".
void tst_BASkuTools::combos_data()
{
    // Each case names values by letter: r(ed), b(lue) of attribute 1; S, M, L of attribute 2.
    QTest::addColumn<QList<qint64>>("order");
    QTest::addColumn<QStringList>("colour");
    QTest::addColumn<QStringList>("size");
    QTest::addColumn<QStringList>("labels");
    QTest::addRow("colour then size") << QList<qint64>{1, 2} << QStringList{"r", "b"} << QStringList{"S", "M", "L"}
                                      << QStringList{"red ، S",  "red ، M",  "red ، L",
                                                     "blue ، S", "blue ، M", "blue ، L"};
    QTest::addRow("size then colour") << QList<qint64>{2, 1} << QStringList{"b", "r"} << QStringList{"L", "S"}
                                      << QStringList{"L ، blue", "L ، red", "S ، blue", "S ، red"};
    // The empty attribute is skipped instead of multiplying the result by zero: two sizes alone
    // give two combinations.
    QTest::addRow("an attribute without values takes no part")
        << QList<qint64>{1, 2} << QStringList{} << QStringList{"M", "S"} << QStringList{"M", "S"};
    // With nothing chosen the result is no combination, not a single empty one.
    QTest::addRow("no values at all") << QList<qint64>{1, 2} << QStringList{} << QStringList{} << QStringList{};
}

void tst_BASkuTools::combos()
{
    QFETCH(QList<qint64>, order);
    QFETCH(QStringList, colour);
    QFETCH(QStringList, size);
    QFETCH(QStringList, labels);
    TestAccount account(nextUser());
    const qint64 sizeId = attribute(QStringLiteral("size"));
    QHash<QString, qint64> ids;
    ids["r"] = value(1, QStringLiteral("red"), QStringLiteral("FF0000"));
    ids["b"] = value(1, QStringLiteral("blue"), QStringLiteral("0000FF"));
    for (const char *n : {"S", "M", "L"})
        ids[QString::fromLatin1(n)] = value(sizeId, QString::fromLatin1(n));
    // An attribute gets an entry only when a value is appended, so one without values is missing
    // from the map, not present with an empty list.
    BASkuTools::Chosen chosen;
    for (const QString &c : colour)
        chosen[1].append(ids[c]);
    for (const QString &s : size)
        chosen[sizeId].append(ids[s]);
    // In the data, 2 stands for the size attribute, whose real id is known only after the insert
    // above.
    QList<qint64> attributeIds;
    for (qint64 a : order)
        attributeIds.append(a == 2 ? sizeId : a);
    const QList<BASkuCombo> made = BASkuTools::combos(attributeIds, chosen);
    QStringList got;
    for (const BASkuCombo &c : made)
        got << c.label;
    QCOMPARE(got, labels);
    // The count is worked out without the list and has to agree with it, as in 2 colours × 3 sizes
    // = 6.
    QCOMPARE(BASkuTools::comboCount(attributeIds, chosen), quint64(labels.size()));
    // Each text holds the values of its label, first attribute first.
    for (const BASkuCombo &c : made) {
        const BASkuTools::Attrs attrs = BASkuTools::decodeAttrs(c.attributes);
        QCOMPARE(BASkuTools::labelOf(attrs), c.label);
        // One pair for each attribute that has values, so one or two here.
        QCOMPARE(attrs.size(), qsizetype((colour.isEmpty() ? 0 : 1) + (size.isEmpty() ? 0 : 1)));
    }
    // A limit keeps the first ones of the same order.
    const QList<BASkuCombo> two = BASkuTools::combos(attributeIds, chosen, 2);
    // Fewer than two combinations come back whole, so the case without values gives 0.
    QCOMPARE(two.size(), qMin(qsizetype(2), labels.size()));
    for (qsizetype i = 0; i < two.size(); ++i)
        QCOMPARE(two[i].attributes, made[i].attributes);
}

void tst_BASkuTools::comboLimitIsCheap()
{
    TestAccount account(nextUser());
    QList<qint64> attributeIds;
    BASkuTools::Chosen chosen;
    for (int a = 0; a < 4; ++a) {
        const qint64 id = attribute(QStringLiteral("a%1").arg(a));
        attributeIds.append(id);
        for (int v = 0; v < 40; ++v)
            chosen[id].append(value(id, QStringLiteral("v%1_%2").arg(a).arg(v)));
    }
    // Four attributes of 40 values: 40 × 40 × 40 × 40.
    QCOMPARE(BASkuTools::comboCount(attributeIds, chosen), quint64(2560000));
    // Started after the inserts, so only the limited call is timed.
    QElapsedTimer timer;
    timer.start();
    const QList<BASkuCombo> four = BASkuTools::combos(attributeIds, chosen, 4);
    const qint64 ns = timer.nsecsElapsed();
    QCOMPARE(four.size(), 4);
    // The full order's first four: only the last attribute has moved.
    for (int i = 0; i < 4; ++i) {
        const BASkuTools::Attrs attrs = BASkuTools::decodeAttrs(four[i].attributes);
        QCOMPARE(attrs.size(), 4);
        for (int a = 0; a < 3; ++a)
            QCOMPARE(attrs[a].second, chosen[attributeIds[a]].first());
        QCOMPARE(attrs[3].second, chosen[attributeIds[3]][i]);
    }
    // Building all 2,560,000 takes seconds; four must not pay for them. The bound is wide for a
    // loaded machine (the names are 160 lookups).
    QVERIFY2(ns < 50'000'000, qPrintable(QString::number(ns / 1000) + QStringLiteral(" µs")));
}

// Needs no account, because counting uses only the ids and the number of values.
void tst_BASkuTools::comboCountIn64Bits()
{
    QList<qint64> attributeIds;
    BASkuTools::Chosen chosen;
    for (qint64 a = 1; a <= 6; ++a) {
        attributeIds.append(a);
        for (qint64 v = 1; v <= 40; ++v)
            chosen[a].append(a * 100 + v);
    }
    // 40 to the sixth power is 4,096,000,000, beyond a signed 32-bit integer's 2,147,483,647.
    QCOMPARE(BASkuTools::comboCount(attributeIds, chosen), quint64(4096000000));
    QCOMPARE(BASkuTools::countText(4096000000), QStringLiteral("4096000000 تنوع ایجاد می‌شود"));
    // Zero gives a request to choose at least one value instead of a count.
    QCOMPARE(BASkuTools::countText(0),
             QStringLiteral("حداقل یک مقدار از یکی از ویژگی‌ها انتخاب کنید."));
    // Attributes without chosen values count as 0, not as the empty product 1.
    QCOMPARE(BASkuTools::comboCount(attributeIds, {}), quint64(0));
    // A repeated id counts once; a count beyond 64 bits stays at the largest.
    QCOMPARE(BASkuTools::comboCount({1, 1}, {{1, {5, 6}}}), quint64(2));
    // Twenty attributes of 40 values: the product passes 64 bits at the thirteenth factor, so
    // multiplying on would wrap round to a meaningless number.
    QList<qint64> many;
    BASkuTools::Chosen huge;
    for (qint64 a = 1; a <= 20; ++a) {
        many.append(a);
        for (qint64 v = 1; v <= 40; ++v)
            huge[a].append(v);
    }
    QCOMPARE(BASkuTools::comboCount(many, huge), std::numeric_limits<quint64>::max());
}

void tst_BASkuTools::codec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QString>("summary");
    QTest::addRow("blank") << "  "
                           << ""
                           << "";
    QTest::addRow("not JSON") << "[{\"a\":1,\"b\":"
                              << ""
                              << "";
    QTest::addRow("an object, not an array") << "{\"a\":1,\"b\":12}"
                                             << ""
                                             << "";
    // A zero on either side drops that pair alone; reading goes on to the valid one.
    QTest::addRow("a pair with 0 is dropped") << "[{\"a\":0,\"b\":12},{\"a\":1,\"b\":0},{\"a\":1,\"b\":13}]"
                                              << "1=13"
                                              << "قرمز";
    // Attribute 1 takes the later value 14 but keeps its first position, ahead of 7. The summary
    // names only 14, since 71 is not a value of this account.
    QTest::addRow("a repeated attribute replaces in place")
        << "[{\"a\":1,\"b\":11},{\"a\":7,\"b\":71},{\"a\":1,\"b\":14}]"
        << "1=14 7=71"
        << "آبی";
    // Ids may be strings, also in Persian digits: "۱۲" reads as 12.
    QTest::addRow("numbers as text") << "[{\"a\":\"1\",\"b\":\"۱۲\"}]"
                                     << "1=12"
                                     << "مشکی";
    // The bare 5 is not a pair and ends the reading: the pair before it stays, and 13 after it
    // never replaces 12.
    QTest::addRow("a fault keeps what was read") << "[{\"a\":1,\"b\":12},5,{\"a\":1,\"b\":13}]"
                                                 << "1=12"
                                                 << "مشکی";
    // 999 replaces 12 in the pairs although no such value exists, so the summary has no name to
    // show.
    QTest::addRow("a removed value leaves the summary") << "[{\"a\":1,\"b\":12},{\"a\":1,\"b\":999}]"
                                                        << "1=999"
                                                        << "";
    // The same pair twice counts once, and the unknown 999 is left out of the summary without
    // leaving a separator.
    QTest::addRow("two values") << "[{\"a\":1,\"b\":11},{\"a\":1,\"b\":11},{\"a\":9,\"b\":999}]"
                                << "1=11 9=999"
                                << "سفید";
}

void tst_BASkuTools::codec()
{
    QFETCH(QString, text);
    QFETCH(QString, pairs);
    QFETCH(QString, summary);
    TestAccount account(nextUser());
    // `this->` is needed because the fetched variable `pairs` hides the member function of that
    // name.
    QCOMPARE(this->pairs(BASkuTools::decodeAttrs(text)), pairs);
    QCOMPARE(BASkuTools::summary(text), summary);
}

void tst_BASkuTools::encodeIsTheStoredText()
{
    QCOMPARE(BASkuTools::encodeAttrs({}), QString());
    // Attribute 3 stands before 1 on purpose: the text must keep the given order and not sort by
    // id.
    const BASkuTools::Attrs attrs{{3, 40}, {1, 14}};
    QCOMPARE(BASkuTools::encodeAttrs(attrs), QStringLiteral("[{\"a\":3,\"b\":40},{\"a\":1,\"b\":14}]"));
    // Both encoders have to write the same characters, because attribute texts are compared as
    // strings.
    QCOMPARE(BASkuTools::encodeAttrs(attrs), AttributeStruct::encode({{3, 40}, {1, 14}}));
    QCOMPARE(BASkuTools::decodeAttrs(BASkuTools::encodeAttrs(attrs)), attrs);
}

void tst_BASkuTools::variablesKeepTheirOrder()
{
    // A repeated id keeps its first place and is dropped later on. The built form ends with a #
    // after the last id, while an empty list gives an empty string.
    QCOMPARE(BPPickers::parse(QStringLiteral("#3#1#3#")), (QList<qint64>{3, 1}));
    QCOMPARE(BPPickers::build({3, 1}), QStringLiteral("#3#1#"));
    QCOMPARE(BPPickers::build({}), QString());
}

void tst_BASkuTools::listsAndFailingQuery()
{
    TestAccount account(nextUser());
    const qint64 size = attribute(QStringLiteral("سایز"));
    const qint64 s = value(size, QStringLiteral("S"));
    const qint64 gone = value(size, QStringLiteral("XL"));
    // Sets the flag directly, so the row stays in the table and only the list has to leave it out.
    DB::db().exec(QStringLiteral("UPDATE sku_value SET remove = 1 WHERE sku_value_id = %1").arg(gone));
    QVERIFY(BASkuTools::valuesOf({}).isEmpty());
    const auto values = BASkuTools::valuesOf({size, 1});
    QCOMPARE(values.value(size).size(), 1);
    QCOMPARE(values.value(size).first().sku_value_id, s);
    QCOMPARE(values.value(size).first().sku_attribute_id, size);
    // The schema's own colour values; the test adds none to attribute 1.
    QCOMPARE(values.value(1).size(), 12);
    QCOMPARE(values.value(1).first().color_code, QStringLiteral("FFFFFF"));
    QList<qint64> attributes;
    for (const BASkuAttribute &a : BASkuTools::allAttributes())
        attributes.append(a.sku_attribute_id);
    // The schema's colour comes before the attribute added here.
    QCOMPARE(attributes, (QList<qint64>{1, size}));
    // Type 1 belongs to the colour; attribute() inserts 0 unless told otherwise.
    QCOMPARE(BASkuTools::allAttributes().first().type, 1);

    // A broken table: no rows, and the reason in the debug log.
    BASkuLog log;
    // Renaming makes the next query fail on a missing table. The account belongs to this test, so
    // nothing has to be put back.
    DB::db().exec(QStringLiteral("ALTER TABLE sku_value RENAME TO sku_value_gone"));
    QVERIFY(BASkuTools::valuesOf({size}).isEmpty());
    QCOMPARE(BASkuLog::count(QStringLiteral("BASkuTools query : ")), 1);
    QVERIFY(g_baSkuLog.last().contains(QStringLiteral("sku_value")));
    DB::db().exec(QStringLiteral("ALTER TABLE sku_attribute RENAME TO sku_attribute_gone"));
    QVERIFY(BASkuTools::allAttributes().isEmpty());
    // Two in all, this failure and the one before, as the log is not cleared in between.
    QCOMPARE(BASkuLog::count(QStringLiteral("BASkuTools query : ")), 2);
}

QTEST_GUILESS_MAIN(tst_BASkuTools)
#include "tst_ba_sku_tools.moc"
