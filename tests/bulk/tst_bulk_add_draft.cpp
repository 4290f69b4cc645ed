/*
 * Tests how the product grid's state turns into a draft text, how it comes back, and how undo
 * steps are kept. The codec cases feed stored texts through the shared draft keeper and BADraft,
 * while the other cases mostly drive an _ActivityBulkAddState through the small Grid helper, then
 * read back cells, history counts or the stored text. Draft storage is shared between grids, so
 * each run gets its own account, built in init() and dropped in cleanup(). Notices are compared as
 * whole lists, which pins both their order and the absence of extra ones.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BADraft.h"
#include "core/JsonText.h"
#include "core/grid/GridHistory.h"

#include <QtTest>

#include <ctime>

namespace {

// The lookup result is dereferenced unchecked, so the key must name a catalogue column.
BAColumn col(const QString &key) { return *BAColumns::byKey(key); }

struct Grid
{
    _ActivityBulkAddState s;
    explicit Grid(int rows = 3)
    {
        s.initState();
        s._addRows(rows);
    }
    // Fetches the row anew on each call; the tests call it again after an undo or a load instead
    // of holding a reference across it. The index must lie below rowCount().
    BARow &r(int i) { return *s.row(i); }
    void set(int i, const QString &key, const QString &text) { s._set(r(i), col(key), text); }
    QString raw(int i, const QString &key) { return s._rawKey(r(i), key); }
};

} // namespace

class tst_BulkAddDraft : public QObject
{
    Q_OBJECT

    TempEnv env;
    std::unique_ptr<TestAccount> m_account;
    // Raised before each account is made, so the data rows of one test get different account names
    // too.
    int serial = 0;

private slots:
    void initTestCase()
    {
        // TZ must be set before tzset() reads it. Local times built in the tests then convert to
        // the same milliseconds on every machine.
        qputenv("TZ", "UTC");
        tzset();
    }
    void init() { m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_add_draft_%1").arg(++serial)); }
    // The old account has to go here: make_unique in init() builds the new one before the
    // assignment would destroy the old, so the two would overlap.
    void cleanup() { m_account.reset(); }

    void codec_data();
    void codec();
    void roundTripKeepsOrderAndVariants();
    void dateForHuman();
    void loadFromRestoresColumnsAndDefaults();
    void stepLimits_data();
    void stepLimits();
    void editsRecordOneStep();
    void undoKeepsColumnsAndPictures();
    void unreadableStepLeavesTheGrid();
    void saveNotices();
    void failedWrite();
    void tooLargeKeepsTheEarlierDraft();
    void pendingSaveAfterDelete();
    void applicationStateSaves_data();
    void applicationStateSaves();
};

void tst_BulkAddDraft::codec_data()
{
    // A stored text, whether it is offered, and the rows, ids and picture flags it gives.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("rows"); // "id:p" per row
    QTest::addRow("no r") << R"({"v":1,"c":["bar_code"]})" << false << "";
    QTest::addRow("empty r") << R"({"r":[]})" << false << "";
    // The row in "r" is usable, yet a "c" of the wrong type makes the whole text unoffered.
    QTest::addRow("c no list") << R"({"c":"bar_code","r":[{"i":5}]})" << false << "";
    QTest::addRow("not an object") << R"([{"i":5}])" << false << "";
    QTest::addRow("not json") << "{r:" << false << "";
    // The number and the string are dropped one by one; the object with id 7 remains, so the draft
    // is still offered.
    QTest::addRow("non-object rows skipped") << R"({"r":[1,"x",{"i":7}]})" << true << "7:0";
    // The picture flag accepts 1 as a number or as text, and a word reads as 0 without losing its
    // row.
    QTest::addRow("p as text, number, word")
        << R"({"r":[{"i":1,"p":"1"},{"i":2,"p":1},{"i":3,"p":"x"}]})" << true << "1:1 2:1 3:0";
    QTest::addRow("persian digits in i") << R"({"r":[{"i":"۴۲"}]})" << true << "42:0";
}

void tst_BulkAddDraft::codec()
{
    QFETCH(QString, text);
    QFETCH(bool, offered);
    QFETCH(QString, rows);
    // Stores the raw text past the encoder, so load() meets input that encode() would not write.
    BADraft::keeper()->save(text);
    const std::optional<BADraftData> d = BADraft::load();
    QCOMPARE(d.has_value(), offered);
    if (!d)
        return;
    QStringList got;
    for (const BADraftRow &r : d->r)
        got << QStringLiteral("%1:%2").arg(r.id).arg(r.hasImage ? 1 : 0);
    QCOMPARE(got.join(' '), rows);
    // An unreadable text stays stored.
    BADraft::keeper()->save(QStringLiteral("{r:"));
    // Failing to decode must not delete: load() gives nothing, and the next line finds the same
    // text still in the keeper.
    QVERIFY(!BADraft::load());
    QCOMPARE(BADraft::keeper()->load(), QStringLiteral("{r:"));
}

void tst_BulkAddDraft::roundTripKeepsOrderAndVariants()
{
    BADraftData d;
    d.t = 1709629620000;
    d.d = 1;
    d.c = {"bar_code", "buy_price"};
    d.f = BADefaults().toMap();
    BADraftRow product;
    // Above 2147483647, the largest 32-bit signed value, so an id narrowed to int on the way would
    // come back changed.
    product.id = 4012345678;
    product.advanced = true;
    product.variables = "#20#";
    product.values = {{"name", "پیراهن"}};
    BADraftRow sku;
    sku.id = 3999000123;
    sku.isSku = true;
    sku.hasImage = true;
    sku.parentId = 4012345678;
    // "name" comes before "buy_price", the reverse of alphabetical order. A container that sorts
    // its keys would fail the exact text below.
    sku.values = {{"name", "پیراهن - آبی"}, {"buy_price", "1,500"}};
    d.r = {product, sku};
    const QString text = BADraft::encode(d);
    QVERIFY(text.startsWith(R"({"v":1,"t":1709629620000,"d":1,"c":["bar_code","buy_price"],"f":{)"));
    // Flags left at their defaults are omitted: this row has no "p", "s" or "pi", while the sku
    // row below has all three and no "a".
    QVERIFY(text.contains(R"({"i":4012345678,"a":1,"vr":"#20#","v":{"name":"پیراهن"}})"));
    QVERIFY(text.contains(
        R"({"i":3999000123,"p":1,"s":1,"pi":4012345678,"v":{"name":"پیراهن - آبی","buy_price":"1,500"}})"));
    const std::optional<BADraftData> back = BADraft::decode(text);
    QVERIFY(back);
    // Encoding again compares every encoded field at once, order included.
    QCOMPARE(BADraft::encode(*back), text);
    // Persian digits in "t" read as the same time.
    QCOMPARE(BADraft::decode(R"({"t":"۱۷۰۰","r":[]})")->t, qint64(1700));
}

void tst_BulkAddDraft::dateForHuman()
{
    BADraftData d;
    // With no time set there is no date text, rather than one for the start of 1970.
    QCOMPARE(d.dateForHuman(), QString());
    // The 30 seconds are cut off, not rounded: 09:07:30 shows as 09:07.
    d.t = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)).toMSecsSinceEpoch();
    d.d = 1;
    QCOMPARE(d.dateForHuman(), QStringLiteral("2024/03/05 - 09:07"));
    // The same instant in the other calendar: d of 1 gives 2024/03/05, and d of 0 gives the Solar
    // Hijri 1402/12/15.
    d.d = 0;
    QCOMPARE(d.dateForHuman(), QStringLiteral("1402/12/15 - 09:07"));
}

void tst_BulkAddDraft::loadFromRestoresColumnsAndDefaults()
{
    Grid g(2);
    const QString text =
        R"({"c":["tax","nope","bar_code"],"f":{"margin":"10","online":"1"},"r":[{"i":0,"v":{"name":"چای","buy_price":"12000","zzz":"x"}},{"i":77,"s":1,"pi":5}]})";
    g.s._loadFrom(*BADraft::decode(text), true);
    QCOMPARE(g.s.rowCount(), 2);
    // An id of 0 in the draft is replaced by a new positive one, whereas the second row keeps its
    // 77.
    QVERIFY(g.r(0).id > 0);
    QCOMPARE(g.raw(0, "buy_price"), QStringLiteral("12,000")); // regrouped
    QCOMPARE(g.raw(0, "name"), QStringLiteral("چای"));
    QVERIFY(g.r(1).isSku && g.r(1).parentId == 5 && g.r(1).id == 77);
    QStringList keys;
    for (const BAColumn &c : g.s._columns)
        keys << c.key;
    // The unknown "nope" is dropped, and the order of "c" in the text does not matter.
    QCOMPARE(keys, QStringList({"bar_code", "tax"})); // catalogue order
    QCOMPARE(g.s._defaults.margin, QStringLiteral("10"));
    QVERIFY(g.s._defaults.online);
    // The sku row has a parent and an id but no values, so it does not count as filled.
    QCOMPARE(g.s.filledCount(), 1);
    // An empty "c" keeps the columns; no rows gives one new row.
    g.s._loadFrom(*BADraft::decode(R"({"c":[],"r":[]})"), true);
    QCOMPARE(g.s._columns.size(), 2);
    QCOMPARE(g.s.rowCount(), 1);
}

void tst_BulkAddDraft::stepLimits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("kept");
    // The cap depends on the row count: 300 rows keep 25 steps, one more row drops that to 10, and
    // 801 rows keep 3.
    QTest::addRow("300") << 300 << 25;
    QTest::addRow("301") << 301 << 10;
    QTest::addRow("801") << 801 << 3;
}

void tst_BulkAddDraft::stepLimits()
{
    QFETCH(int, rows);
    QFETCH(int, kept);
    Grid g(rows);
    // Thirty pushes exceed the largest cap of 25, so each count shows the cap itself. The grid
    // does not change between them, so equal states are not merged.
    for (int i = 0; i < 30; ++i)
        g.s._pushUndo();
    QCOMPARE(g.s.history()->undoCount(), kept);
}

void tst_BulkAddDraft::editsRecordOneStep()
{
    Grid g(3);
    const BAColumn bar = col("bar_code");
    g.set(0, "bar_code", "12"); // written by the grid: the caret is not at its end
    const QString key = _ActivityBulkAddState::_ck(g.r(0), bar);
    // The editor opens: its caret goes to the end, which is the cell's first change.
    g.s._armUndo(key);
    // Arming alone records nothing. This caret move is a change to the armed cell, so it takes the
    // step and uses up the arming; the two edits after it add none.
    g.s._caretMoved(g.r(0), bar, true);
    QCOMPARE(g.s.history()->undoCount(), 1);
    g.s._setFromEditor(g.r(0), bar, "123");
    g.s._setFromEditor(g.r(0), bar, "1234");
    QCOMPARE(g.s.history()->undoCount(), 1);
    // Reopened with the caret already at the end: nothing until a change.
    g.s._armUndo(key);
    g.s._caretMoved(g.r(0), bar, true);
    QCOMPARE(g.s.history()->undoCount(), 1);
    // The caret move changed nothing, so the cell was still armed and this first edit records the
    // second step.
    g.s._setFromEditor(g.r(0), bar, "12345");
    QCOMPARE(g.s.history()->undoCount(), 2);
    // A step that changes nothing still records and empties redo.
    g.s._undoOnce();
    QCOMPARE(g.s.history()->redoCount(), 1);
    // A new step makes the undone one unreachable, so redo goes from 1 to 0.
    g.s._pushUndo();
    QCOMPARE(g.s.history()->redoCount(), 0);
    // No arming above 800 rows.
    Grid big(801);
    big.s._armUndo(_ActivityBulkAddState::_ck(big.r(0), bar));
    // With 801 rows the arming is refused, so the edit goes in without an undo step.
    big.s._setFromEditor(big.r(0), bar, "9");
    QCOMPARE(big.s.history()->undoCount(), 0);
}

void tst_BulkAddDraft::undoKeepsColumnsAndPictures()
{
    Grid g(3);
    g.s._defaults.unit = "عدد";
    g.set(1, "name", "قند");
    g.s._setPicture(g.r(1), QByteArray("JPEGBYTES"));
    const qint64 id = g.r(1).id;
    g.s._pushUndo();
    g.set(1, "name", "نبات");
    g.s._defaults.unit = "کیلو";
    // Changed after the step was pushed, so an undo that restored columns would bring the earlier
    // set back and fail the size check.
    g.s._columns = {col("tax")};
    QStringList notices;
    connect(&g.s, &_ActivityBulkAddState::notice, this, [&](const QString &t) { notices << t; });
    g.s._undoOnce();
    QCOMPARE(g.raw(1, "name"), QStringLiteral("قند"));
    QCOMPARE(g.s._defaults.unit, QStringLiteral("عدد"));
    QCOMPARE(g.s._columns.size(), 1); // the columns shown now stay
    QCOMPARE(g.r(1).id, id);
    // The bytes must survive both directions, since undo and redo put rows back from recorded
    // steps.
    QCOMPARE(g.r(1).image, QByteArray("JPEGBYTES"));
    g.s._redoOnce();
    QCOMPARE(g.raw(1, "name"), QStringLiteral("نبات"));
    QCOMPARE(g.r(1).image, QByteArray("JPEGBYTES"));
    QCOMPARE(notices, QStringList({"بازگردانی", "تکرار"}));
}

void tst_BulkAddDraft::unreadableStepLeavesTheGrid()
{
    Grid g(2);
    g.set(0, "name", "چای");
    // _restore reports the failure by its result and must give up before touching rows; clearing
    // first would lose the name checked next.
    QVERIFY(!g.s._restore(QStringLiteral("{broken")));
    QCOMPARE(g.raw(0, "name"), QStringLiteral("چای"));
    QCOMPARE(g.s.rowCount(), 2);
}

void tst_BulkAddDraft::saveNotices()
{
    Grid g(2);
    QStringList notices;
    connect(&g.s, &_ActivityBulkAddState::notice, this, [&](const QString &t) { notices << t; });
    // With no filled row a save removes the draft instead of storing an empty one, and a manual
    // save says there is nothing to store.
    QCOMPARE(g.s._saveDraft(false), GridDraftKeeper::Result::Deleted);
    g.set(0, "name", "چای");
    QCOMPARE(g.s._saveDraft(false), GridDraftKeeper::Result::Stored);
    // The automatic save stores as well but adds no notice, so the list below holds two texts for
    // three saves.
    QCOMPARE(g.s._saveDraft(true), GridDraftKeeper::Result::Stored);
    QCOMPARE(notices, QStringList({"اطلاعاتی برای ذخیره‌سازی وجود ندارد.",
                                   "پیش‌نویس ذخیره شد"}));
    const std::optional<BADraftData> d = BADraft::load();
    QVERIFY(d);
    QCOMPARE(d->r.size(), 1); // only the filled row
}

void tst_BulkAddDraft::failedWrite()
{
    Grid g(2);
    g.set(0, "name", "چای");
    // Makes every write fail and every read come back empty, without touching real storage.
    g.s.keeper()->setStore([](const QString &, const QString &) { return false; },
                           [](const QString &) { return QString(); });
    QStringList notices;
    connect(&g.s, &_ActivityBulkAddState::notice, this, [&](const QString &t) { notices << t; });
    QCOMPARE(g.s._saveDraft(false), GridDraftKeeper::Result::Failed);
    QVERIFY(!notices.contains("پیش‌نویس ذخیره شد"));
    QCOMPARE(notices, QStringList({"ذخیره پیش‌نویس ممکن نشد."}));
    // Automatic saves say it once.
    g.s._saveDraft(true);
    g.s._saveDraft(true);
    // One notice from the manual save plus one from the two automatic saves.
    QCOMPARE(notices.size(), 2);
}

void tst_BulkAddDraft::tooLargeKeepsTheEarlierDraft()
{
    Grid g(3);
    g.set(0, "name", "چای");
    QVERIFY(g.s._saveDraft(true) == GridDraftKeeper::Result::Stored);
    const QString earlier = BADraft::keeper()->load();
    const QString longText(700000, QChar(u'ب'));
    // Three rows of 700,000 characters come to 2,100,000, past what the keeper accepts for one
    // draft.
    for (int i = 0; i < 3; ++i)
        g.set(i, "info", longText);
    QCOMPARE(g.s._saveDraft(false), GridDraftKeeper::Result::TooLarge);
    QCOMPARE(BADraft::keeper()->load(), earlier);
    // After a save whose remaining rows cannot be stored, no draft holds the saved rows.
    g.s._saveDraftAfterSave();
    QVERIFY(BADraft::keeper()->load().isEmpty());
}

void tst_BulkAddDraft::pendingSaveAfterDelete()
{
    Grid g(2);
    g.set(0, "name", "چای"); // schedules the automatic save
    QVERIFY(g.s.keeper()->pending());
    // Removing the stored draft does not cancel the scheduled save, so the row still in the grid
    // is written again.
    BADraft::remove();
    // The macro runs the event loop while it waits, which lets the delayed save fire.
    QTRY_VERIFY_WITH_TIMEOUT(!BADraft::keeper()->load().isEmpty(), 4000);
    QCOMPARE(BADraft::load()->r.size(), 1);
}

void tst_BulkAddDraft::applicationStateSaves_data()
{
    QTest::addColumn<bool>("autoDraft");
    QTest::addRow("option on") << true;
    QTest::addRow("option off") << false;
}

void tst_BulkAddDraft::applicationStateSaves()
{
    QFETCH(bool, autoDraft);
    BADraft::remove();
    Grid g(2);
    g.s.setAutoDraft(autoDraft);
    g.set(0, "name", "چای");
    // Drops the save that set() scheduled, so only the state change below can store a draft.
    g.s.keeper()->cancelPending();
    g.s.keeper()->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(BADraft::load().has_value(), autoDraft);
}

// Runs on a QCoreApplication: timers and the event loop work without a display, and application
// state changes are passed in by hand.
QTEST_GUILESS_MAIN(tst_BulkAddDraft)
#include "tst_bulk_add_draft.moc"
