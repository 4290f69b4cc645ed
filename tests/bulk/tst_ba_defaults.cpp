// The defaults of the bulk product entry's new rows, applied by the state.
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "db/DB.h"

#include <QtTest>

namespace {

// Drives a real _ActivityBulkAddState without a window to check where a set of BADefaults ends up:
// in existing rows, in later rows, in the shown columns and in undo. Each test opens its own
// TestAccount first, then builds a BADefaultsGrid on it, edits cells by column key and hands the
// defaults to _applyDefaultsResult. The flag passed with them decides whether rows already in the
// grid are filled. Results are read back as raw cell text, notices and column changes. The key
// given here must exist in the catalogue, since the result of byKey is dereferenced unchecked.
BAColumn baDefaultsCol(const QString &key) { return *BAColumns::byKey(key); }

struct BADefaultsGrid
{
    std::unique_ptr<_ActivityBulkAddState> s = std::make_unique<_ActivityBulkAddState>();
    QStringList notices;
    int columnChanges = 0;

    // Signals are connected after the first rows are added, so notices and columnChanges count
    // only what the test does itself. The lambdas hold this, so a grid must stay where it was
    // built.
    explicit BADefaultsGrid(int rows = 4)
    {
        s->initState();
        s->_addRows(rows);
        QObject::connect(s.get(), &_ActivityBulkAddState::notice, s.get(), [this](const QString &t) { notices << t; });
        QObject::connect(s.get(), &_ActivityBulkAddState::columnsChanged, s.get(), [this] { ++columnChanges; });
    }
    // Looks the row up by its present position, which must exist. After an insert or delete the
    // same index can name another row.
    BARow &r(int i) { return *s->row(i); }
    // Goes through the state's _set instead of writing to the row, so cells that follow from this
    // one are worked out too, such as a sell price from the buy price and margin.
    void set(int i, const QString &key, const QString &text) { s->_set(r(i), baDefaultsCol(key), text); }
    QString raw(int i, const QString &key) { return s->_rawKey(r(i), key); }
    // Keeps the order of _columns, because one test compares the order as well as the content.
    QStringList shown() const
    {
        QStringList out;
        for (const BAColumn &c : s->_columns)
            out << c.key;
        return out;
    }
};

// Gives a value to each of the seven columns that eachRowKindTakesItsOwnColumns checks. The margin
// is left out, as it fills no cell.
BADefaults baDefaultsAll()
{
    BADefaults d;
    d.unit = QStringLiteral("عدد");
    d.tax = QStringLiteral("9");
    d.group = QStringLiteral("3|7");
    d.tags = QStringLiteral("#4#");
    d.store = QStringLiteral("2");
    d.expire = QStringLiteral("1405/01/01");
    d.online = true;
    return d;
}

} // namespace

// env is built with the test object, before any slot runs, and outlives every TestAccount made in
// the slots.
class tst_BADefaults : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Counts up on each call, giving ba_defaults_1, then ba_defaults_2, so every test and every
    // data row opens an account under a name of its own.
    QString nextUser() { return QStringLiteral("ba_defaults_%1").arg(++serial); }

private slots:
    void applyingFillsEmptyUnitsOfProductRows();
    void withoutTheFlagOnlyLaterRowsTakeThem();
    void eachRowKindTakesItsOwnColumns_data();
    void eachRowKindTakesItsOwnColumns();
    void emptyDefaultsChangeNothing();
    void marginDrivesTheSellPrice();
    void aRowOfDefaultsOnlyIsNotFilled();
    void newDefaultColumnsShowInCatalogueOrder();
    void rowActionsAndDefaults();
    void signatureFollowsEveryCell();
};

void tst_BADefaults::applyingFillsEmptyUnitsOfProductRows()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(4);
    g.set(0, "name", QStringLiteral("چای"));
    g.set(1, "unit", QStringLiteral("بسته"));
    g.set(2, "name", QStringLiteral("پیراهن"));
    // The variant goes in right below its product, which pushes the last blank row from 3 to 4.
    g.s->_addSku(g.r(2)); // the variant stands at 3
    // Kept to show after applying that index 3 is still the same variant, so the empty unit found
    // there is really the variant's.
    const QString variant = g.r(3).key();
    QVERIFY(g.r(3).isSku);
    BADefaults d;
    // The leading blank is deliberate: it must survive into the cells and into _defaults.
    d.unit = QStringLiteral(" عدد");
    const int tick = g.s->_historyTick();

    QCOMPARE(g.s->_applyDefaultsResult({d, true}), 3); // rows 0, 2 and 4
    QCOMPARE(g.raw(0, "unit"), QStringLiteral(" عدد")); // a named row too, untrimmed
    QCOMPARE(g.raw(1, "unit"), QStringLiteral("بسته")); // typed units stay
    QCOMPARE(g.raw(2, "unit"), QStringLiteral(" عدد"));
    QCOMPARE(g.s->rowByKey(variant)->key(), g.r(3).key());
    QVERIFY(g.raw(3, "unit").isEmpty()); // a variant takes its product's
    QCOMPARE(g.raw(4, "unit"), QStringLiteral(" عدد"));
    QCOMPARE(g.notices, QStringList{QStringLiteral("تنظیمات روی 3 ردیف اعمال شد")});
    QCOMPARE(g.s->_defaults.unit, QStringLiteral(" عدد"));
    QVERIFY(g.shown().contains(QStringLiteral("unit")));
    QCOMPARE(g.s->_historyTick(), tick); // no step of its own
}

void tst_BADefaults::withoutTheFlagOnlyLaterRowsTakeThem()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(2);
    BADefaults d;
    d.unit = QStringLiteral("عدد");
    QVERIFY(!g.shown().contains(QStringLiteral("unit")));
    // With the flag off no row is filled, so the count is 0 and there is no notice, yet the unit
    // column is brought into view.
    QCOMPARE(g.s->_applyDefaultsResult({d, false}), 0);
    QVERIFY(g.notices.isEmpty());
    QVERIFY(g.raw(0, "unit").isEmpty());
    QVERIFY(g.shown().contains(QStringLiteral("unit")));
    QCOMPARE(g.columnChanges, 1);
    g.s->_addRows(1);
    QCOMPARE(g.raw(2, "unit"), QStringLiteral("عدد"));
    // The new row lands at index 1 and moves the old row 1 down. That old row had no unit, so the
    // value read next can only be the new row's.
    g.s->_insertBelow(g.r(0));
    QCOMPARE(g.raw(1, "unit"), QStringLiteral("عدد"));
    // Variants are made without them.
    g.set(0, "name", QStringLiteral("پیراهن"));
    // The variant takes index 1 in turn, ahead of the inserted row that holds a unit, so an empty
    // cell there shows the variant got none.
    g.s->_addSku(g.r(0));
    QVERIFY(g.raw(1, "unit").isEmpty());
}

void tst_BADefaults::eachRowKindTakesItsOwnColumns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filled");
    const QStringList product = {QStringLiteral("unit"), QStringLiteral("tax"), QStringLiteral("main_group"),
                                 QStringLiteral("tags")};
    const QStringList stock = {QStringLiteral("__store"), QStringLiteral("__expire"), QStringLiteral("is_online")};
    // A product without variants takes both lists. Once it has variants, the product keeps the
    // first list and the stock columns belong to the variants.
    QTest::newRow("simple") << "simple" << product + stock;
    QTest::newRow("advanced") << "advanced" << product;
    QTest::newRow("variant") << "variant" << stock;
}

void tst_BADefaults::eachRowKindTakesItsOwnColumns()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, filled);
    TestAccount account(nextUser());
    // A second store brings the store column.
    DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, false, false);
    BADefaultsGrid g(2);
    // Ends the test here if the second store did not bring the column, before any __store cell is
    // compared.
    QVERIFY(BAColumns::byKey(QStringLiteral("__store")));
    g.set(0, "name", QStringLiteral("پیراهن"));
    int at = 0;
    if (kind != QLatin1String("simple")) {
        // Adding a variant makes row 0 the advanced product and puts the variant at 1, so one
        // setup serves both kinds and only the index differs.
        g.s->_addSku(g.r(0));
        if (kind == QLatin1String("variant"))
            at = 1;
    }
    QCOMPARE(g.r(at).isSku, kind == QLatin1String("variant"));
    // Only checked to be above zero, since the grid has two rows for the simple kind and three
    // once a variant is added.
    QCOMPARE(g.s->_applyDefaultsResult({baDefaultsAll(), true}) > 0, true);
    const QStringList every = {QStringLiteral("unit"),     QStringLiteral("tax"),     QStringLiteral("main_group"),
                               QStringLiteral("tags"),     QStringLiteral("__store"), QStringLiteral("__expire"),
                               QStringLiteral("is_online")};
    for (const QString &key : every) {
        // A column outside the kind's list must stay empty, so a default that reaches the wrong
        // kind of row fails as well as a missing one.
        const QString want = filled.contains(key) ? baDefaultsAll().valueFor(key) : QString();
        QVERIFY2(g.raw(at, key) == want, qPrintable(key + QStringLiteral(": ") + g.raw(at, key)));
    }
}

void tst_BADefaults::emptyDefaultsChangeNothing()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(3);
    g.set(0, "name", QStringLiteral("چای"));
    const QString before = g.s->_rowSignature(g.r(0)) + g.s->_rowSignature(g.r(1));
    const QStringList columns = g.shown();
    BADefaults cleared;
    // The date type fills no cell, so it must be stored without touching rows, columns or notices,
    // whichever way the flag is set.
    cleared.dateType = 1;
    QCOMPARE(g.s->_applyDefaultsResult({cleared, false}), 0);
    QCOMPARE(g.s->_applyDefaultsResult({cleared, true}), 0);
    QCOMPARE(g.s->_rowSignature(g.r(0)) + g.s->_rowSignature(g.r(1)), before);
    QVERIFY(g.notices.isEmpty());
    QCOMPARE(g.shown(), columns);
    QCOMPARE(g.columnChanges, 0);
    QCOMPARE(g.s->_defaults.dateType, 1);
}

void tst_BADefaults::marginDrivesTheSellPrice()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(2);
    BADefaults d;
    d.margin = QStringLiteral("25");
    g.s->_applyDefaultsResult({d, true});
    QVERIFY(g.notices.isEmpty()); // a margin fills no cell
    g.set(0, "buy_price", QStringLiteral("1000"));
    // 1000 plus 25 percent is 1250, written with a thousands separator.
    QCOMPARE(g.raw(0, "sell_price"), QStringLiteral("1,250"));
    g.set(0, "sell_price", QStringLiteral("1300"));
    // The margin would now give 2,500, but a sell price typed by hand is kept.
    g.set(0, "buy_price", QStringLiteral("2000"));
    QCOMPARE(g.raw(0, "sell_price"), QStringLiteral("1,300"));
}

void tst_BADefaults::aRowOfDefaultsOnlyIsNotFilled()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(1);
    BADefaults d = baDefaultsAll();
    // The same tax in a Persian digit, so that telling a default from typed text has to compare
    // the number and not the characters.
    d.tax = QStringLiteral("۹");
    g.s->_applyDefaultsResult({d, true});
    QCOMPARE(g.raw(0, "unit"), QStringLiteral("عدد"));
    QVERIFY(!g.s->_isRowFilled(g.r(0)));
    QVERIFY(g.s->_rowsToSave().isEmpty());
    // The only row holds nothing but defaults and still counts as blank, so it serves as the tail
    // and no row is added.
    g.s->_ensureTail();
    QCOMPARE(g.s->rowCount(), 1);
    QVERIFY(g.s->_draftData(false).r.isEmpty());
    // A tax typed in Latin digits reads as the default written in Persian ones.
    g.set(0, "tax", QString());
    g.set(0, "tax", QStringLiteral("9"));
    QVERIFY(!g.s->_isRowFilled(g.r(0)));
    // A unit other than the default is the user's own entry, and that alone makes the row filled.
    g.set(0, "unit", QStringLiteral("بسته"));
    QVERIFY(g.s->_isRowFilled(g.r(0)));
}

void tst_BADefaults::newDefaultColumnsShowInCatalogueOrder()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(1);
    // The shown columns out of catalogue order, as a chooser or a draft may leave them.
    g.s->_columns = {baDefaultsCol(QStringLiteral("sell_price")), baDefaultsCol(QStringLiteral("bar_code"))};
    BADefaults d;
    d.group = QStringLiteral("3|0");
    g.s->_applyDefaultsResult({d, false});
    // The expected order is read from the catalogue, so the two columns already shown must be put
    // back in order too, not just the new one added.
    QStringList want;
    for (const BAColumn &c : BAColumns::all())
        if (c.key == QLatin1String("sell_price") || c.key == QLatin1String("bar_code")
            || c.key == QLatin1String("main_group"))
            want << c.key;
    QCOMPARE(g.shown(), want);
    QCOMPARE(g.columnChanges, 1);
}

void tst_BADefaults::rowActionsAndDefaults()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(1);
    BADefaults d;
    d.unit = QStringLiteral("عدد");
    // The flag is off, so the existing row stays without a unit. The unit found after the delete
    // therefore comes from the row that replaced it.
    g.s->_applyDefaultsResult({d, false});
    g.set(0, "name", QStringLiteral("کلاه"));
    // Deleting the only row leaves one holding the defaults; clearing writes none back.
    g.s->_deleteRow(g.r(0));
    QCOMPARE(g.s->rowCount(), 1);
    QCOMPARE(g.raw(0, "unit"), QStringLiteral("عدد"));
    g.s->_clearRow(g.r(0));
    QVERIFY(g.raw(0, "unit").isEmpty());
    // A duplicate takes the source's cells only.
    g.set(0, "name", QStringLiteral("کلاه"));
    g.s->_duplicateRow(g.r(0));
    QVERIFY(g.raw(1, "unit").isEmpty());
    // Undo gives back the defaults of its snapshot.
    g.s->_applyDefaultsResult({BADefaults(), false});
    // Applying defaults makes no history step, so undo returns to a snapshot taken before the
    // empty set was applied, when the unit was still there.
    g.s->_undoOnce();
    QCOMPARE(g.s->_defaults.unit, QStringLiteral("عدد"));
}

void tst_BADefaults::signatureFollowsEveryCell()
{
    TestAccount account(nextUser());
    BADefaultsGrid g(2);
    const QString empty = g.s->_rowSignature(g.r(0));
    // A blank row's signature is one bar for each column of _allColumns, shown or hidden: three
    // columns would give three bars.
    QCOMPARE(empty, QString(g.s->_allColumns().size(), QLatin1Char('|')));
    g.set(0, "online_info", QStringLiteral("x")); // a column not shown
    QVERIFY(g.s->_rowSignature(g.r(0)) != empty);
    g.set(1, "tags", QStringLiteral("#4#"));
    QVERIFY(g.s->_rowSignature(g.r(1)) != empty);
    // The two rows differ in which column is filled as well as in the text, and their signatures
    // must not coincide.
    QVERIFY(g.s->_rowSignature(g.r(1)) != g.s->_rowSignature(g.r(0)));
}

QTEST_GUILESS_MAIN(tst_BADefaults)
#include "tst_ba_defaults.moc"
