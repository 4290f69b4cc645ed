/*
 * Checks the row menu of the bulk-add grid and what deleting, clearing, inserting and duplicating
 * a row do to its rows, with the state object called directly and no window open. A grid test
 * opens a TestAccount under a new user name, then builds a small fixture that owns the state and
 * collects its notices. It types into cells by row index and column key, runs an action, and
 * compares the layout as a short text, along with ids, selection, errors and undo state where they
 * matter. The menu test needs no state: it feeds hand-made rows to the menu.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BARowMenu.h"
#include "core/grid/GridHistory.h"

#include <QtTest>

namespace {

// The lookup is dereferenced unchecked, so the key has to be that of an existing column.
BAColumn baRowActionsCol(const QString &key) { return *BAColumns::byKey(key); }

// Must stay where it was built: the notice handler keeps `this`, so a moved fixture would still
// collect into the old object.
struct BARowActionsGrid
{
    std::unique_ptr<_ActivityBulkAddState> s = std::make_unique<_ActivityBulkAddState>();
    QStringList notices;

    explicit BARowActionsGrid(int rows = 5)
    {
        s->initState();
        s->_addRows(rows);
        // Connected after the starting rows are in, so notices holds only what the test's own
        // calls emit. The state is also the context object, which ends the connection with it.
        QObject::connect(s.get(), &_ActivityBulkAddState::notice, s.get(), [this](const QString &t) { notices << t; });
    }
    // The index counts products and variants alike and is looked up anew, so after an insert or
    // delete the same number can mean another row.
    BARow &r(int i) { return *s->row(i); }
    void set(int i, const QString &key, const QString &text) { s->_set(r(i), baRowActionsCol(key), text); }
    QString raw(int i, const QString &key) { return s->_rawKey(r(i), key); }
    // One mark per row: A for an advanced product, P for a simple one, v and the parent's row
    // index for a variant. A product with two variants above two simple rows reads "A v0 v0 P P".
    QString shape()
    {
        QStringList out;
        for (int i = 0; i < s->rowCount(); ++i) {
            const BARow &row = r(i);
            if (!row.isSku)
                out << (row.advanced ? QStringLiteral("A") : QStringLiteral("P"));
            else
                out << QStringLiteral("v%1").arg(s->indexOf(s->_parentOf(row)));
        }
        return out.join(QLatin1Char(' '));
    }
};

QStringList baRowActionsTexts(const BARow &row)
{
    QStringList out;
    for (const BARowMenu::Entry &e : BARowMenu::entries(row))
        out << e.text;
    return out;
}

} // namespace

class tst_BARowActions : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counted up before use, so the first name ends in 1 and no two grid tests share a user.
    int serial = 0;
    QString nextUser() { return QStringLiteral("ba_row_actions_%1").arg(++serial); }

private slots:
    void menuEntriesFollowTheRowKind_data();
    void menuEntriesFollowTheRowKind();
    void deletingAProductTakesItsVariants();
    void deletingTheOnlyRowLeavesAFreshOne();
    void clearingKeepsKindAndPicture();
    void insertAndDuplicatePlaceBelow();
    void duplicateOfAdvancedIsSimple();
    void insertAndDuplicateStopAtTheLimit();
};

// Rows for the test of the same name. Its QFETCH calls find the columns by these names and types,
// so both sides have to change together.
void tst_BARowActions::menuEntriesFollowTheRowKind_data()
{
    QTest::addColumn<bool>("sku");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("texts");
    const QString dup = QStringLiteral("تکثیر این ردیف");
    const QString below = QStringLiteral("افزودن ردیف زیر این ردیف");
    const QString image = QStringLiteral("تصویر کالا");
    const QString noImage = QStringLiteral("حذف تصویر این ردیف");
    const QString images = QStringLiteral("افزودن گروهی تصاویر");
    const QString clear = QStringLiteral("خالی کردن این ردیف");
    const QString del = QStringLiteral("حذف این ردیف");
    QTest::newRow("simple") << false << false << false
                            << QStringList{dup,   below,  QStringLiteral("تبدیل به کالای پیشرفته (دارای تنوع)"),
                                           image, images, clear,
                                           del};
    // The remove entry comes directly after the picture entry; the others keep their order.
    QTest::newRow("simple with a picture")
        << false << false << true
        << QStringList{dup,   below, QStringLiteral("تبدیل به کالای پیشرفته (دارای تنوع)"), image, noImage, images,
                       clear, del};
    QTest::newRow("advanced") << false << true << false
                              << QStringList{
                                     dup,
                                     below,
                                     QStringLiteral("افزودن تنوع"),
                                     QStringLiteral("ساخت خودکار تنوع‌ها از ویژگی‌ها"),
                                     QStringLiteral("ویژگی‌های این کالا"),
                                     QStringLiteral("برگرداندن به کالای ساده"),
                                     image,
                                     images,
                                     clear,
                                     del};
    // A variant has no entry for inserting below or for changing kind, which leaves five of the
    // seven a simple product has.
    QTest::newRow("variant") << true << false << false << QStringList{dup, image, images, clear, del};
    QTest::newRow("variant with a picture")
        << true << false << true << QStringList{dup, image, noImage, images, clear, del};
}

void tst_BARowActions::menuEntriesFollowTheRowKind()
{
    QFETCH(bool, sku);
    QFETCH(bool, advanced);
    QFETCH(bool, picture);
    QFETCH(QStringList, texts);
    BARow row;
    row.isSku = sku;
    row.advanced = advanced;
    // Only the bytes are set and hasImage keeps its default, so the bytes alone must bring up the
    // remove entry.
    if (picture)
        row.image = QByteArray("png");
    QCOMPARE(baRowActionsTexts(row), texts);
    const QList<BARowMenu::Entry> entries = BARowMenu::entries(row);
    // Products and variants share the text of the first entry, so only the action tells the two
    // kinds of duplicate apart.
    QCOMPARE(entries.first().action, sku ? BARowMenu::Action::duplicateSku : BARowMenu::Action::duplicateRow);
    QCOMPARE(BARowMenu::title(12), QStringLiteral("عملیات ردیف  12"));
}

void tst_BARowActions::deletingAProductTakesItsVariants()
{
    TestAccount account(nextUser());
    BARowActionsGrid g(3);
    g.set(0, "name", QStringLiteral("پیراهن"));
    // The first added variant also turns the simple row 0 into an advanced product.
    g.s->_addSku(g.r(0));
    g.s->_addSku(g.r(0));
    QCOMPARE(g.shape(), QStringLiteral("A v0 v0 P P"));
    // Rows 0 to 2 are the product and both variants; row 3 is an unrelated product whose selection
    // has to survive both deletes.
    for (int i = 0; i < 3; ++i)
        g.s->_selected.insert(g.r(i).key());
    const QString keep = g.r(3).key();
    g.s->_selected.insert(keep);

    // A variant goes alone.
    const QString second = g.r(2).key();
    g.s->_deleteRow(g.r(2));
    QCOMPARE(g.shape(), QStringLiteral("A v0 P P"));
    QVERIFY(!g.s->_selected.contains(second));

    // Read between the two deletes, so the change checked below belongs to the product's delete
    // alone.
    const int tick = g.s->_historyTick();
    g.s->_deleteRow(g.r(0));
    QCOMPARE(g.shape(), QStringLiteral("P P"));
    QCOMPARE(g.s->_selected, QSet<QString>{keep});
    QVERIFY(g.s->_historyTick() != tick);
    QCOMPARE(g.s->filledCount(), 0);

    // Undo brings the product and its variant back.
    g.s->_undoOnce();
    QCOMPARE(g.shape(), QStringLiteral("A v0 P P"));
    QCOMPARE(g.raw(0, "name"), QStringLiteral("پیراهن"));
}

void tst_BARowActions::deletingTheOnlyRowLeavesAFreshOne()
{
    TestAccount account(nextUser());
    BARowActionsGrid g(1);
    g.set(0, "name", QStringLiteral("کلاه"));
    const qint64 old = g.r(0).id;
    // An open editor is recorded as row key, bar and column key. This one sits in the row about to
    // go, so the delete has to close it.
    g.s->_editing = g.r(0).key() + QStringLiteral("|name");
    g.s->_deleteRow(g.r(0));
    QCOMPARE(g.s->rowCount(), 1);
    // A new id shows that the row was replaced, not emptied in place.
    QVERIFY(g.r(0).id != old);
    QVERIFY(g.raw(0, "name").isEmpty());
    QVERIFY(g.s->_editing.isEmpty());
    QCOMPARE(g.s->filledCount(), 0);
}

void tst_BARowActions::clearingKeepsKindAndPicture()
{
    TestAccount account(nextUser());
    BARowActionsGrid g(3);
    g.set(0, "name", QStringLiteral("پیراهن"));
    g.s->_addSku(g.r(0));
    g.set(0, "unit", QStringLiteral("عدد"));
    g.set(0, "tags", QStringLiteral("#4#"));
    g.s->_setPicture(g.r(0), QByteArray("png"));
    const QString key = g.r(0).key();
    // Marks use the same row key, bar and column key. Two belong to the row being cleared; the one
    // on row 2 is a neighbour's and must outlive the clear.
    g.s->_errors.insert(key + QStringLiteral("|name"), QStringLiteral("x"));
    g.s->_warnings.insert(key + QStringLiteral("|unit"), QStringLiteral("y"));
    g.s->_errors.insert(g.r(2).key() + QStringLiteral("|name"), QStringLiteral("z"));
    const qint64 id = g.r(0).id;

    g.s->_clearRow(g.r(0));
    // The variant stays: clearing empties the product's own cells but leaves its place, id and
    // kind.
    QCOMPARE(g.shape(), QStringLiteral("A v0 P P"));
    QCOMPARE(g.r(0).id, id);
    QCOMPARE(g.r(0).image, QByteArray("png"));
    for (const QString &k : {QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("tags")})
        QVERIFY2(g.raw(0, k).isEmpty(), qPrintable(k));
    QCOMPARE(g.s->_errors.keys(), QStringList{g.r(2).key() + QStringLiteral("|name")});
    QVERIFY(g.s->_warnings.isEmpty());
}

void tst_BARowActions::insertAndDuplicatePlaceBelow()
{
    TestAccount account(nextUser());
    BARowActionsGrid g(3);
    g.set(0, "name", QStringLiteral("دفتر"));
    g.set(0, "product_code", QStringLiteral("A-1"));
    g.set(0, "bar_code", QStringLiteral("6260001"));
    g.set(0, "buy_price", QStringLiteral("1000"));
    g.set(0, "unit", QStringLiteral(" بسته "));
    g.s->_setPicture(g.r(0), QByteArray("png"));

    g.s->_duplicateRow(g.r(0));
    QCOMPARE(g.s->rowCount(), 4);
    QCOMPARE(g.raw(1, "name"), QStringLiteral("دفتر"));
    QCOMPARE(g.raw(1, "buy_price"), g.raw(0, "buy_price"));
    QCOMPARE(g.raw(1, "unit"), QStringLiteral(" بسته ")); // untrimmed
    // Both codes stay blank, so source and copy do not end up with the same code.
    QVERIFY(g.raw(1, "product_code").isEmpty());
    QVERIFY(g.raw(1, "bar_code").isEmpty());
    QVERIFY(g.r(1).image.isEmpty());
    QVERIFY(!g.r(1).hasImage);
    QVERIFY(g.r(1).id != g.r(0).id);
    // Source and copy count as filled, the two blank rows do not.
    QCOMPARE(g.s->filledCount(), 2);

    g.s->_insertBelow(g.r(1));
    QCOMPARE(g.s->rowCount(), 5);
    QVERIFY(g.raw(2, "name").isEmpty());
    // The blank row that stood at 2 before the insert.
    QCOMPARE(g.raw(3, "name"), QString());
    QVERIFY(g.notices.isEmpty());
}

void tst_BARowActions::duplicateOfAdvancedIsSimple()
{
    TestAccount account(nextUser());
    BARowActionsGrid g(2);
    g.set(0, "name", QStringLiteral("پیراهن"));
    g.s->_addSku(g.r(0));
    g.r(0).variables = QStringLiteral("#1#");
    g.s->_duplicateRow(g.r(0));
    // The copy goes between the product and its variant, yet the variant still resolves to row 0:
    // its parent is not simply the nearest product above.
    QCOMPARE(g.shape(), QStringLiteral("A P v0 P"));
    QCOMPARE(g.raw(1, "name"), QStringLiteral("پیراهن"));
    QVERIFY(g.r(1).variables.isEmpty());
    QVERIFY(g.s->_skusOf(g.r(1)).isEmpty());
    QCOMPARE(g.s->_skusOf(g.r(0)).size(), 1);
}

void tst_BARowActions::insertAndDuplicateStopAtTheLimit()
{
    TestAccount account(nextUser());
    // The grid starts full, so neither call below has room.
    BARowActionsGrid g(_ActivityBulkAddState::kMaxRows);
    g.set(0, "name", QStringLiteral("دفتر"));
    const int tick = g.s->_historyTick();
    g.s->_insertBelow(g.r(0));
    g.s->_duplicateRow(g.r(0));
    QCOMPARE(g.s->rowCount(), _ActivityBulkAddState::kMaxRows);
    // One notice for each of the two refused calls.
    QCOMPARE(g.notices,
             QStringList(2, QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است.")));
    QCOMPARE(g.s->_historyTick(), tick);
}

// A QCoreApplication is enough, as no widget is made. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_BARowActions)
#include "tst_ba_row_actions.moc"
