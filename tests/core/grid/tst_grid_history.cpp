/*
 * Checks undo and redo of grid edits in the two modes of GridHistory, and the GridCellStore
 * beneath one of them. In Diff mode the history is attached to a store and turns the writes made
 * inside an action or an open typing step into a list of changes with the values before and after.
 * In Snapshot mode it keeps the whole grid as text, obtained and put back through functions the
 * grid supplies, and can hold delta steps in between. The order of calls differs: pushUndo and
 * armUndo come before the change, pushDelta after it.
 */
#include "core/grid/GridHistory.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using Kind = GridCellStore::Kind;

namespace {

// A store of rows r0 … r{rows-1} by columns c0 … c{cols-1}, with the bulk row "__bulk__".
struct Grid
{
    // Declared before history, which is given its address in attach, so the store is destroyed
    // last.
    GridCellStore store;
    GridHistory history{GridHistory::Mode::Diff};
    int bulk = -1;
    Grid(int rows, int cols)
    {
        // The tests use plain loop numbers as row and column indexes, which relies on the store
        // numbering new keys from 0 in order. The bulk row is added last so that it does not shift
        // the others.
        for (int r = 0; r < rows; ++r)
            store.internRow(QStringLiteral("r") + QString::number(r));
        for (int c = 0; c < cols; ++c)
            store.internColumn(QStringLiteral("c") + QString::number(c));
        bulk = store.internRow(QStringLiteral("__bulk__"));
        store.setBulkRow(bulk, true);
        history.attach(&store);
    }
};

// The step two snapshots give: every entry key whose value differs, with both values.
QMap<QString, QPair<QString, QString>> snapshotDiff(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QMap<QString, QPair<QString, QString>> out;
    const QString none = QStringLiteral("<none>");
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key(), none) != *it)
            out.insert(it.key(), {*it, b.value(it.key(), none)});
    // Adds the keys that only the second snapshot has; keys found in both were compared in the
    // first pass.
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out.insert(it.key(), {none, *it});
    return out;
}

// Gives a recorded step the same shape as snapshotDiff so that the two can be compared directly.
// The map sorts by entry key, so the order of the changes within the step plays no part.
QMap<QString, QPair<QString, QString>> stepAsMap(const GridCellStore &store, const QList<GridCellStore::Change> &step)
{
    QMap<QString, QPair<QString, QString>> out;
    const QString none = QStringLiteral("<none>");
    for (const auto &c : step)
        out.insert(store.entryKey(c.row, c.col, c.kind), {c.before.value_or(none), c.after.value_or(none)});
    return out;
}

} // namespace

class TestGridHistory : public QObject
{
    Q_OBJECT
private slots:
    void storeWritesAndDropsRowsExactly();
    void storeIsFastForManyWrites();
    void randomActionsGiveTheSnapshotDiffSteps();
    void typingIsOneStep();
    void openingAndClosingWithoutChangeRecordsNothing();
    void undoWhileTypingRecordsThenUndoes();
    void fiftyOneStepsKeepFifty();
    void aHugeStepStaysAloneThenGoes();
    void newActionEmptiesRedo();
    void noticesWhenNothingToDo();
    void nothingIsRecordedWhileApplying();
    void bulkRowsAreNeverRecorded();
    void blanksComeBack();
    void snapshotLimits_data();
    void snapshotLimits();
    void snapshotUndoSwapsTexts();
    void armingRecordsOnFirstChange();
    void noArmingAbove800Rows();
    void undecodableStepMovesButLeavesTheGrid();
    void deltaStepsSitAmongSnapshots();
};

void TestGridHistory::storeWritesAndDropsRowsExactly()
{
    GridCellStore s;
    const int sku5 = s.internRow(QStringLiteral("sku5"));
    const int sku50 = s.internRow(QStringLiteral("sku50"));
    const int price = s.internColumn(QStringLiteral("sell_price"));
    const int tags = s.internColumn(QStringLiteral("tags"));
    QVERIFY(s.setTyped(sku5, price, QStringLiteral("12")));
    // The result says whether the store changed, so writing the same text again answers false.
    QVERIFY(!s.setTyped(sku5, price, QStringLiteral("12")));
    // An empty picked value is an entry of its own and counts in size(). An empty typed text, as
    // used at the end of this test, removes the entry instead.
    QVERIFY(s.setPicked(sku5, tags, QString()));
    QVERIFY(s.setTyped(sku50, price, QStringLiteral("7")));
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.picked(sku5, tags), std::optional<QString>(QString()));
    QCOMPARE(s.entryKey(sku5, price, Kind::Typed), QStringLiteral("T|sku5|sell_price"));
    // Start values that differ from the expected ones, so the comparisons show that parseEntryKey
    // really set all three.
    int r = -1, c = -1;
    Kind k = Kind::Picked;
    QVERIFY(s.parseEntryKey(QStringLiteral("T|sku50|sell_price"), &r, &c, &k));
    QCOMPARE(r, sku50);
    QCOMPARE(c, price);
    QCOMPARE(k, Kind::Typed);
    // A key with a row that was never interned is refused.
    QVERIFY(!s.parseEntryKey(QStringLiteral("T|sku9|sell_price"), &r, &c, &k));
    // Dropping sku5 leaves sku50, which a prefix "sku5" would also match.
    QVERIFY(s.dropRow(QStringLiteral("sku5")));
    QCOMPARE(s.size(), 1);
    QCOMPARE(s.typed(sku50, price), QStringLiteral("7"));
    QVERIFY(s.setTyped(sku50, price, QString()));
    QCOMPARE(s.size(), 0);
}

void TestGridHistory::storeIsFastForManyWrites()
{
    // 50,000 writes take about a millisecond; the bound here only catches a slow structure
    // (a text key per write, a copy per write), with room for a loaded machine.
    GridCellStore s;
    for (int r = 0; r < 2500; ++r)
        s.internRow(QStringLiteral("sku") + QString::number(r));
    for (int c = 0; c < 20; ++c)
        s.internColumn(QStringLiteral("col") + QString::number(c));
    const QString v = QStringLiteral("125,000");
    QElapsedTimer t;
    // Only the writes are timed; the keys are interned and the value is built beforehand.
    t.start();
    for (int r = 0; r < 2500; ++r)
        for (int c = 0; c < 20; ++c)
            s.setTyped(r, c, v);
    const qint64 ns = t.nsecsElapsed();
    QCOMPARE(s.size(), 50000);
    // The bound is 200 ms, written in nanoseconds, for 2500 × 20 = 50,000 new entries.
    QVERIFY2(ns < 200'000'000, qPrintable(QString::number(ns / 1e6) + " ms"));
}

void TestGridHistory::randomActionsGiveTheSnapshotDiffSteps()
{
    Grid g(12, 6);
    // The fixed seed repeats the same actions in every run, so a failure can be reproduced.
    QRandomGenerator rnd(20261218);
    const QStringList texts{"1", "2", "  ", "۱۲۵", "a", "\\", "x\ty"};
    // Holds the start and then one snapshot for each action that changed something, so size() - 1
    // is the number of steps recorded so far.
    QList<QMap<QString, QString>> states{g.store.snapshot()};
    for (int i = 0; i < 200; ++i) {
        const QMap<QString, QString> before = g.store.snapshot();
        // Picks the action: 0 types a cell, 1 empties it, 2 picks a value, 3 removes the pick, 4
        // drops a row, and 5 types 1 to 19 cells as a paste would.
        const int kind = int(rnd.bounded(6));
        g.history.history(QStringLiteral("a") + QString::number(i), [&] {
            const int n = kind == 5 ? int(rnd.bounded(1, 20)) : 1;
            for (int j = 0; j < n; ++j) {
                const int r = int(rnd.bounded(12));
                const int c = int(rnd.bounded(6));
                switch (kind) {
                case 0:
                case 5:
                    g.store.setTyped(r, c, texts[rnd.bounded(int(texts.size()))]);
                    break;
                case 1:
                    g.store.setTyped(r, c, QString());
                    break;
                case 2:
                    g.store.setPicked(r, c, rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0"));
                    break;
                case 3:
                    // Here std::nullopt removes the entry; an empty string would be stored as a
                    // picked value.
                    g.store.setPicked(r, c, std::nullopt);
                    break;
                case 4:
                    g.store.dropRow(r);
                    break;
                }
                // The same entry written twice inside one action is one change.
                if (rnd.bounded(4) == 0)
                    g.store.setTyped(r, c, texts[rnd.bounded(int(texts.size()))]);
                // Every action also writes to the bulk row, which must appear neither in the
                // recorded step nor in the snapshots.
                g.store.setTyped(g.bulk, c, QStringLiteral("bulk"));
            }
        });
        const QMap<QString, QString> after = g.store.snapshot();
        const auto expected = snapshotDiff(before, after);
        // The writes may cancel out or repeat what was there. Then no step may be added, even
        // though the store was written to.
        if (expected.isEmpty()) {
            QCOMPARE(g.history.undoCount(), qMin(50, int(states.size()) - 1));
            continue;
        }
        states.append(after);
        // New steps go to the end; once 50 are held, the newest stays at index 49 while the oldest
        // falls out.
        const int newest = g.history.undoCount() - 1;
        QCOMPARE(stepAsMap(g.store, g.history.diffStep(newest)), expected);
        QCOMPARE(g.history.stack()->undoText(), QStringLiteral("a") + QString::number(i));
    }
    QVERIFY(states.size() > 100);
    // Undo walks back through exactly the recorded states, as far as the 50 steps reach.
    const int steps = g.history.undoCount();
    QCOMPARE(steps, qMin(50, int(states.size()) - 1));
    for (int i = 0; i < steps; ++i) {
        QVERIFY(g.history.undoOnce());
        // The last state is the current one, so the first undo leads to the one before it. With
        // 120 states the first undo gives states[118] and the fiftieth states[69].
        QCOMPARE(g.store.snapshot(), states[states.size() - 2 - i]);
    }
    for (int i = 0; i < steps; ++i)
        QVERIFY(g.history.redoOnce());
    // After as many redos as undos the grid is back at its newest state.
    QCOMPARE(g.store.snapshot(), states.last());
}

void TestGridHistory::typingIsOneStep()
{
    Grid g(3, 3);
    // All writes until commitTyping merge into one change. It keeps the value from before the
    // first write, here none, and the one after the last, "125".
    g.history.beginTyping();
    g.store.setTyped(0, 0, QStringLiteral("1"));
    g.store.setTyped(0, 0, QStringLiteral("12"));
    g.store.setTyped(0, 0, QStringLiteral("125"));
    g.history.commitTyping();
    QCOMPARE(g.history.undoCount(), 1);
    QCOMPARE(g.history.stack()->undoText(), QStringLiteral("ویرایش سلول"));
    const auto step = g.history.diffStep(0);
    QCOMPARE(step.size(), 1);
    QCOMPARE(step[0].before, std::nullopt);
    QCOMPARE(step[0].after, std::optional<QString>(QStringLiteral("125")));
    // A recorded action commits an open typing step first.
    g.history.beginTyping();
    g.store.setTyped(1, 0, QStringLiteral("x"));
    g.history.history(QStringLiteral("چسباندن"), [&] { g.store.setTyped(2, 0, QStringLiteral("y")); });
    // The first typing step, the second one committed by the paste, and the paste itself.
    QCOMPARE(g.history.undoCount(), 3);
    QCOMPARE(g.history.stack()->text(1), QStringLiteral("ویرایش سلول"));
    QCOMPARE(g.history.stack()->text(2), QStringLiteral("چسباندن"));
}

void TestGridHistory::openingAndClosingWithoutChangeRecordsNothing()
{
    Grid g(2, 2);
    g.history.history(QStringLiteral("a"), [&] { g.store.setTyped(0, 0, QStringLiteral("1")); });
    // Leaves one step to redo, whose survival shows that the empty typing below was not recorded.
    QVERIFY(g.history.undoOnce());
    QCOMPARE(g.history.redoCount(), 1);
    // Created after the undo, so it counts only what the typing sets off.
    QSignalSpy version(&g.history, &GridHistory::versionChanged);
    g.history.beginTyping();
    g.store.setTyped(1, 1, QStringLiteral("x"));
    g.store.setTyped(1, 1, QString()); // typed and removed again
    g.history.commitTyping();
    QCOMPARE(g.history.redoCount(), 1);
    QCOMPARE(version.count(), 0);
}

void TestGridHistory::undoWhileTypingRecordsThenUndoes()
{
    Grid g(2, 2);
    g.history.beginTyping();
    g.store.setTyped(0, 1, QStringLiteral("77"));
    // The open typing is first committed as a step, and that step is then undone. Without the
    // commit there would be nothing to undo and the text would stay.
    QVERIFY(g.history.undoOnce());
    QCOMPARE(g.store.typed(0, 1), QString());
    QVERIFY(!g.history.typingOpen());
    QVERIFY(g.history.redoOnce());
    QCOMPARE(g.store.typed(0, 1), QStringLiteral("77"));
}

void TestGridHistory::fiftyOneStepsKeepFifty()
{
    Grid g(60, 1);
    // Each action changes a different row, so every step holds one value and undoValues equals the
    // number of steps.
    for (int i = 0; i < 51; ++i)
        g.history.history(QStringLiteral("s") + QString::number(i),
                          [&] { g.store.setTyped(i, 0, QStringLiteral("v")); });
    QCOMPARE(g.history.undoCount(), 50);
    QCOMPARE(g.history.undoValues(), 50);
    // The step "s0" fell out when the fifty-first came in, so index 0 is now "s1".
    QCOMPARE(g.history.stack()->text(0), QStringLiteral("s1"));
    while (g.history.canUndo())
        g.history.undoOnce();
    QCOMPARE(g.store.typed(0, 0), QStringLiteral("v")); // the first action can no longer be undone
    QCOMPARE(g.store.typed(1, 0), QString());
    QCOMPARE(g.history.redoCount(), 50);
}

// Besides the number of steps, the total of changed values is limited. The newest step is kept
// even when it exceeds that total alone; the older ones make room.
void TestGridHistory::aHugeStepStaysAloneThenGoes()
{
    Grid g(13000, 10);
    g.history.history(QStringLiteral("one"), [&] { g.store.setTyped(0, 0, QStringLiteral("first")); });
    g.history.history(QStringLiteral("چسباندن"), [&] {
        for (int r = 0; r < 13000; ++r)
            for (int c = 0; c < 10; ++c)
                g.store.setTyped(r, c, QStringLiteral("p"));
    });
    QCOMPARE(g.history.undoCount(), 1);
    // 13000 × 10 cells. The first cell counts as well, because it changes from "first" to "p".
    QCOMPARE(g.history.undoValues(), 130000);
    g.history.history(QStringLiteral("later"), [&] { g.store.setTyped(5, 5, QStringLiteral("q")); });
    // One more value is too much beside the 130,000, so now the paste is the older step and goes.
    QCOMPARE(g.history.undoCount(), 1);
    QCOMPARE(g.history.stack()->undoText(), QStringLiteral("later"));
    QVERIFY(g.history.undoOnce());
    // The step carries its own earlier value, so it can be undone although the paste that wrote
    // "p" is no longer held.
    QCOMPARE(g.store.typed(5, 5), QStringLiteral("p"));
    QVERIFY(!g.history.undoOnce());
}

void TestGridHistory::newActionEmptiesRedo()
{
    Grid g(3, 1);
    g.history.history(QStringLiteral("a"), [&] { g.store.setTyped(0, 0, QStringLiteral("1")); });
    g.history.history(QStringLiteral("b"), [&] { g.store.setTyped(1, 0, QStringLiteral("1")); });
    // Moves "b" to the redo list, where the next two actions either leave it or remove it.
    g.history.undoOnce();
    QCOMPARE(g.history.redoCount(), 1);
    // An action that changes nothing keeps the redo list.
    g.history.history(QStringLiteral("c"), [&] { g.store.setTyped(0, 0, QStringLiteral("1")); });
    QCOMPARE(g.history.redoCount(), 1);
    // Changes a cell that was empty, so this action is recorded and the undone "b" can no longer
    // be repeated.
    g.history.history(QStringLiteral("d"), [&] { g.store.setTyped(2, 0, QStringLiteral("1")); });
    QCOMPARE(g.history.redoCount(), 0);
    QSignalSpy notices(&g.history, &GridHistory::notice);
    QVERIFY(!g.history.redoOnce());
    QCOMPARE(notices.takeFirst().at(0).toString(), QStringLiteral("چیزی برای تکرار نیست"));
}

void TestGridHistory::noticesWhenNothingToDo()
{
    Grid g(2, 1);
    QSignalSpy notices(&g.history, &GridHistory::notice);
    // An undo without steps answers false and still sends a notice, the first of the four
    // expected.
    QVERIFY(!g.history.undoOnce());
    g.history.history(QStringLiteral("چسباندن"), [&] { g.store.setTyped(0, 0, QStringLiteral("1")); });
    QVERIFY(g.history.undoOnce());
    QVERIFY(g.history.redoOnce());
    // Sends no notice of its own, since exactly four are expected. The step that was there is
    // gone, so the next undo finds nothing.
    g.history.clearHistory();
    QVERIFY(!g.history.undoOnce());
    const QStringList expected{"چیزی برای بازگردانی نیست", "بازگردانی شد: چسباندن", "تکرار شد: چسباندن",
                               "چیزی برای بازگردانی نیست"};
    QCOMPARE(notices.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(notices[i].at(0).toString(), expected[i]);
}

void TestGridHistory::nothingIsRecordedWhileApplying()
{
    Grid g(3, 1);
    g.history.history(QStringLiteral("a"), [&] { g.store.setTyped(0, 0, QStringLiteral("1")); });
    bool sawApplying = false;
    // stepApplied arrives while the undo is still being applied. The body given to history() runs
    // all the same, so "z" is written, but it makes no step and the redo list stays.
    connect(&g.history, &GridHistory::stepApplied, this, [&] {
        // A reaction to the written-back entries (a recount, a fill) records no step.
        sawApplying = true;
        g.history.history(QStringLiteral("inner"), [&] { g.store.setTyped(2, 0, QStringLiteral("z")); });
        g.history.beginTyping();
    });
    // The stack reports its new index only after applying() is false again, so a listener there
    // may record. A QVERIFY in a lambda returns from the lambda only, but still marks the test as
    // failed.
    connect(g.history.stack(), &QUndoStack::indexChanged, this, [&] { QVERIFY(!g.history.applying()); });
    QVERIFY(g.history.undoOnce());
    QVERIFY(sawApplying);
    QCOMPARE(g.history.undoCount(), 0);
    QCOMPARE(g.history.redoCount(), 1);
    QCOMPARE(g.store.typed(2, 0), QStringLiteral("z"));
}

void TestGridHistory::bulkRowsAreNeverRecorded()
{
    Grid g(2, 2);
    // An action that touches nothing but the bulk row leaves no step.
    g.history.history(QStringLiteral("bulk"), [&] { g.store.setTyped(g.bulk, 0, QStringLiteral("5")); });
    QCOMPARE(g.history.undoCount(), 0);
    g.history.history(QStringLiteral("a"), [&] {
        g.store.setTyped(0, 0, QStringLiteral("1"));
        g.store.setTyped(g.bulk, 1, QStringLiteral("6"));
    });
    // Takes back the entry of row 0 only; the bulk value written in the same action stays.
    g.history.undoOnce();
    QCOMPARE(g.store.typed(g.bulk, 0), QStringLiteral("5"));
    QCOMPARE(g.store.typed(g.bulk, 1), QStringLiteral("6"));
    // Bulk entries are left out of size(), which is 0 although two of them are still in the store.
    QCOMPARE(g.store.size(), 0);
    QVERIFY(!g.store.snapshot().contains(QStringLiteral("T|__bulk__|c0")));
}

void TestGridHistory::blanksComeBack()
{
    Grid g(3, 1);
    // Written outside any action, these are the starting state. The three rows cover the cases an
    // undo has to restore: a blank text, an ordinary text and no entry.
    g.store.setTyped(0, 0, QStringLiteral("   "));
    g.store.setTyped(1, 0, QStringLiteral("old"));
    g.history.history(QStringLiteral("چسباندن"), [&] {
        for (int r = 0; r < 3; ++r)
            g.store.setTyped(r, 0, QStringLiteral("new"));
    });
    g.history.undoOnce();
    QCOMPARE(g.store.typed(0, 0), QStringLiteral("   "));
    QCOMPARE(g.store.typed(1, 0), QStringLiteral("old"));
    // typed() gives an empty text for a missing entry, so only hasEntry can show that undo removed
    // it and did not leave an empty one behind.
    QVERIFY(!g.store.hasEntry(2, 0));
}

namespace {
// A grid of n rows whose state is a number, encoded as its text; "bad" texts cannot be read.
struct SnapGrid
{
    int rows = 0;
    int state = 0;
    int restores = 0;
    GridHistory history{GridHistory::Mode::Snapshot};
    explicit SnapGrid(int n) : rows(n)
    {
        // The three functions encode the grid, read a text back and give the row count. They
        // capture this, so the grid has to stay where it was built.
        history.setSnapshotSource([this]() -> QString { return QStringLiteral("s") + QString::number(state); },
                                  [this](const QString &t) {
                                      ++restores;
                                      if (!t.startsWith(QLatin1Char('s')))
                                          return false;
                                      state = t.mid(1).toInt();
                                      return true;
                                  },
                                  [this] { return rows; });
    }
    // pushUndo stores the state before the change, so it has to come first. From state 0 the step
    // holds "s0" and the grid moves on to 1.
    void step()
    {
        history.pushUndo();
        ++state;
    }
};
} // namespace

void TestGridHistory::snapshotLimits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("kept");
    // Each pair of rows lies on both sides of a bound: up to 300 rows keep 25 steps, 301 to 800
    // keep 10, and more keep 3.
    QTest::newRow("300") << 300 << 25;
    QTest::newRow("301") << 301 << 10;
    QTest::newRow("800") << 800 << 10;
    QTest::newRow("801") << 801 << 3;
}

void TestGridHistory::snapshotLimits()
{
    QFETCH(int, rows);
    QFETCH(int, kept);
    SnapGrid g(rows);
    // Thirty steps exceed the largest limit, so something is dropped in every case.
    for (int i = 0; i < 30; ++i)
        g.step();
    QCOMPARE(g.history.undoCount(), kept);
    // The oldest went: the oldest kept step is the state 30 - kept.
    while (g.history.canUndo())
        g.history.undoOnce();
    // With 300 rows the undos lead from state 30 back to 5, with 801 rows only to 27.
    QCOMPARE(g.state, 30 - kept);
}

void TestGridHistory::snapshotUndoSwapsTexts()
{
    SnapGrid g(10);
    QSignalSpy notices(&g.history, &GridHistory::notice);
    QVERIFY(!g.history.undoOnce()); // nothing happens, no notice
    QCOMPARE(notices.size(), 0);
    g.step();
    g.step(); // state 2, steps hold s0, s1
    // Undo restores "s1" and keeps the current state as "s2" in its place, which is what the
    // matching redo reads back.
    QVERIFY(g.history.undoOnce());
    QCOMPARE(g.state, 1);
    QVERIFY(g.history.undoOnce());
    QCOMPARE(g.state, 0);
    QVERIFY(g.history.redoOnce());
    QCOMPARE(g.state, 1);
    QVERIFY(g.history.redoOnce());
    QCOMPARE(g.state, 2);
    // One notice for each of the four moves; the third is the first redo. Unlike in Diff mode the
    // text names no action.
    QCOMPARE(notices.size(), 4);
    QCOMPARE(notices[0].at(0).toString(), QStringLiteral("بازگردانی"));
    QCOMPARE(notices[2].at(0).toString(), QStringLiteral("تکرار"));
    // A snapshot that cannot be encoded is not recorded and keeps redo.
    g.history.undoOnce();
    // The new source returns a null string, which pushUndo takes as a failed encoding. The undo
    // just before left one step to redo, and it has to be still there.
    g.history.setSnapshotSource([] { return QString(); }, [](const QString &) { return true; }, [] { return 10; });
    g.history.pushUndo();
    QCOMPARE(g.history.redoCount(), 1);
}

void TestGridHistory::armingRecordsOnFirstChange()
{
    SnapGrid g(10);
    // Takes the snapshot now, at state 0, but adds no step until a commit with the same key
    // arrives.
    g.history.armUndo(QStringLiteral("r1|name"));
    g.state = 5; // typing changes the grid after the snapshot was armed
    // A commit for another cell records nothing and leaves the armed snapshot in place for its own
    // cell.
    g.history.commitArmedUndo(QStringLiteral("r2|name"));
    QCOMPARE(g.history.undoCount(), 0);
    g.history.commitArmedUndo(QStringLiteral("r1|name"));
    QCOMPARE(g.history.undoCount(), 1);
    g.state = 6;
    // The first commit used up the armed snapshot, so this one finds nothing to record.
    g.history.commitArmedUndo(QStringLiteral("r1|name")); // further typing records nothing more
    QCOMPARE(g.history.undoCount(), 1);
    // Arming the same cell again keeps the earlier snapshot.
    g.history.armUndo(QStringLiteral("r3|name"));
    g.state = 7;
    g.history.armUndo(QStringLiteral("r3|name"));
    g.history.commitArmedUndo(QStringLiteral("r3|name"));
    g.history.undoOnce();
    // The snapshot dates from the first arming, at state 6. Had the second arming replaced it,
    // undo would lead to 7.
    QCOMPARE(g.state, 6);
}

void TestGridHistory::noArmingAbove800Rows()
{
    SnapGrid g(801);
    g.history.armUndo(QStringLiteral("r1|name"));
    // Above 800 rows no snapshot is taken for a cell, so the commit that follows has nothing to
    // record.
    QVERIFY(!g.history.armed());
    g.history.commitArmedUndo(QStringLiteral("r1|name"));
    QCOMPARE(g.history.undoCount(), 0);
    g.step(); // column tools and row actions still record
    QCOMPARE(g.history.undoCount(), 1);
}

void TestGridHistory::undecodableStepMovesButLeavesTheGrid()
{
    SnapGrid g(10);
    // Encoding works and gives "bad", but reading it back answers false, so the failure shows only
    // at the undo.
    g.history.setSnapshotSource([] { return QStringLiteral("bad"); },
                                [&](const QString &t) {
                                    if (!t.startsWith(QLatin1Char('s')))
                                        return false;
                                    g.state = t.mid(1).toInt();
                                    return true;
                                },
                                [] { return 10; });
    g.history.pushUndo(); // a step holding "bad"
    g.state = 4;
    // The undo counts as done and the step moves to the redo list, while the state stays at 4.
    QVERIFY(g.history.undoOnce());
    QCOMPARE(g.state, 4);
    QCOMPARE(g.history.undoCount(), 0);
    QCOMPARE(g.history.redoCount(), 1);
}

namespace {
// A delta step that adds `by` to the grid's state: backward subtracts it.
struct AddDelta : GridHistory::Delta
{
    // Borrowed, like applied: both point to locals of the test, which exist whenever apply is
    // called.
    SnapGrid *grid;
    int by;
    int *applied;
    AddDelta(SnapGrid *g, int n, int *count) : grid(g), by(n), applied(count) { }
    // Called with true for a redo and false for an undo.
    void apply(bool forward) override
    {
        // The history reports applying() during the call, so changes made here are not recorded as
        // new steps.
        QVERIFY(grid->history.applying());
        grid->state += forward ? by : -by;
        // Adds to the caller's counter, not to the pointer.
        ++*applied;
    }
};
} // namespace

void TestGridHistory::deltaStepsSitAmongSnapshots()
{
    SnapGrid g(10); // 25 steps kept
    int applied = 0;
    const auto delta = [&](int by) {
        // The change is made before the push, since pushDelta only records the step and does not
        // call apply. This is the reverse of step(), where the push comes first.
        g.state += by;
        g.history.pushDelta(std::make_shared<AddDelta>(&g, by, &applied));
    };
    delta(100); // 100
    g.step(); // 101
    delta(10); // 111
    g.step(); // 112
    QCOMPARE(g.history.undoCount(), 4);
    // From 112 the undos restore "s111", subtract 10, restore "s100" and subtract 100.
    const int expected[] = {111, 101, 100, 0};
    for (int want : expected) {
        QVERIFY(g.history.undoOnce());
        QCOMPARE(g.state, want);
    }
    // Two of the four undone steps were deltas. The count also shows that pushing them did not
    // apply them.
    QCOMPARE(applied, 2);
    // The redos run the same way forward: 0 + 100, snapshot 101, 101 + 10, snapshot 112.
    const int forward[] = {100, 101, 111, 112};
    for (int want : forward) {
        QVERIFY(g.history.redoOnce());
        QCOMPARE(g.state, want);
    }
    // A new delta empties redo; trimming to the limit keeps the newest deltas working.
    g.history.undoOnce();
    delta(1000); // 1111
    QCOMPARE(g.history.redoCount(), 0);
    for (int i = 0; i < 30; ++i)
        delta(1);
    QCOMPARE(g.history.undoCount(), 25);
    for (int i = 0; i < 25; ++i)
        QVERIFY(g.history.undoOnce());
    // The thirty deltas lead from 1111 to 1141, and the 25 that are kept take it back to 1116.
    QCOMPARE(g.state, 1111 + 30 - 25);
    // The limit counts the rows the caller names (the grid before its command).
    g.history.clearHistory();
    // The grid still has 10 rows, but the 900 passed here counts for the limit, so only 3 of the 5
    // steps stay.
    for (int i = 0; i < 5; ++i)
        g.history.pushDelta(std::make_shared<AddDelta>(&g, 1, &applied), 900);
    QCOMPARE(g.history.undoCount(), 3);
}

// The tests need only signals and values, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestGridHistory)
#include "tst_grid_history.moc"
