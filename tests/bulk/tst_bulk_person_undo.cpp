// Undo and redo of the person grid over mixed steps: whole-grid snapshots (typing, pickers, row
// commands) and the cell steps of the commands over many cells (paste, fill down, clearing a
// column, the selection bar's apply). Random runs of commands are undone and redone against the
// grid as it was after each command.

#include "TestAccount.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPColumns.h"
#include "core/grid/BPPickers.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace testdb;

namespace {

BPColumn bpUndoCol(const QString &key) { return *BPColumns::byKey(key); }

qint64 bpUndoAddPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// Everything an undo step brings back: per row its id, picture flag, every cell's typed or
// picked text and clear mark; and the app bar's count.
QStringList bpUndoGrid(_ActivityBulkPersonState &s)
{
    QStringList out{QStringLiteral("count %1 (%2)").arg(s.filledCount()).arg(s._isEdit() ? s._changedCount() : -1)};
    for (int i = 0; i < s.rowCount(); ++i) {
        const BPRow &r = *s.row(i);
        QStringList line{QString::number(r.id), r.hasImage ? QStringLiteral("p") : QString()};
        for (const BPColumn &c : s._allColumns()) {
            QString cell = s._typed(r, c);
            if (s._cleared.contains(_ActivityBulkPersonState::_ck(r, c)))
                cell += QStringLiteral("<cleared>");
            line << cell;
        }
        out << line.join(QLatin1Char('/'));
    }
    return out;
}

} // namespace

class TestBulkPersonUndo : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

    QString randomText(QRandomGenerator &rng)
    {
        static const QStringList words{
            QString(),           QStringLiteral("علی"), QStringLiteral("0912 111"), QStringLiteral("تهران"),
            QStringLiteral("x"), QStringLiteral("  ")};
        return words[rng.bounded(int(words.size()))] + (rng.bounded(2) ? QString::number(rng.bounded(9)) : QString());
    }

    QStringList m_log;

    // One command on the grid, as the screen runs it.
    void act(_ActivityBulkPersonState &s, QRandomGenerator &rng)
    {
        const QList<BPColumn> texts{s._nameColumn, bpUndoCol(QStringLiteral("phone")),
                                    bpUndoCol(QStringLiteral("address"))};
        const QList<BPColumn> picks{bpUndoCol(QStringLiteral("person_group")), bpUndoCol(QStringLiteral("birthday"))};
        const QList<BPColumn> all = texts + picks;
        BPRow &row = *s.row(rng.bounded(s.rowCount()));
        const BPColumn column = all[rng.bounded(int(all.size()))];
        // A few rows ticked, or none.
        s._clearSelection();
        const int ticks = rng.bounded(3) == 0 ? 0 : rng.bounded(1, 4);
        for (int i = 0; i < ticks; ++i)
            s._setSelected(*s.row(rng.bounded(s.rowCount())), true);
        const int what = rng.bounded(s._isEdit() ? 7 : 10);
        m_log << QStringLiteral("act %1 row %2 col %3 ticks %4")
                     .arg(what)
                     .arg(s.indexOf(&row))
                     .arg(column.key)
                     .arg(ticks);
        switch (what) {
        case 0: { // typing into a cell
            const BPColumn c = texts[rng.bounded(int(texts.size()))];
            s._armUndo(_ActivityBulkPersonState::_ck(row, c));
            s._setFromEditor(row, c, randomText(rng));
            break;
        }
        case 1: // a picker's answer
            s._pushUndo();
            s._set(row, picks[rng.bounded(int(picks.size()))],
                   rng.bounded(3) ? QStringLiteral("#%1#").arg(rng.bounded(1, 4)) : QString());
            break;
        case 2:
            s._fillDown(column);
            break;
        case 3:
            s._clearColumn(column);
            break;
        case 4: { // the selection bar
            if (s._selected.isEmpty())
                s._setSelected(row, true);
            const BPColumn c = s._columns[rng.bounded(int(s._columns.size()))];
            s._set(s._bulkRow, c,
                   c.isTextValue() ? QStringLiteral("bar%1").arg(rng.bounded(5)) : QStringLiteral("#2#"));
            s._applyBulk();
            break;
        }
        case 5: // a long press that empties a cell (a blank one records no step)
            s._armUndo(_ActivityBulkPersonState::_ck(row, column));
            s._markClear(row, column);
            break;
        case 6:
            s._clearRow(row);
            break;
        case 7: { // a column paste, sometimes past the rows there are
            QStringList lines;
            const int n = rng.bounded(1, 12);
            for (int i = 0; i < n; ++i)
                lines << randomText(rng).trimmed();
            if (lines.join(QString()).trimmed().isEmpty())
                lines << QStringLiteral("z");
            s._pasteColumn(texts[rng.bounded(int(texts.size()))], lines.join(QStringLiteral("\n")));
            break;
        }
        case 8:
            if (rng.bounded(2))
                s._insertBelow(row);
            else
                s._duplicateRow(row);
            break;
        case 9:
            s._deleteRow(row);
            break;
        }
    }

    // Runs commands, undoing and redoing now and then, and checks every undo and redo against
    // the grid as it was.
    void run(_ActivityBulkPersonState &s, quint32 seed)
    {
        QRandomGenerator rng(seed);
        m_log.clear();
        QList<QStringList> states{bpUndoGrid(s)};
        int at = 0; // the state the grid should be in
        for (int round = 0; round < 60; ++round) {
            const int choice = rng.bounded(10);
            if (choice < 2 && s.history()->canUndo()) {
                s._undoOnce();
                --at;
                m_log << QStringLiteral("undo");
                if (bpUndoGrid(s) != states[at])
                    qWarning().noquote() << m_log.join(QLatin1Char('\n')) << "\nwant" << states[at] << "\nhave"
                                         << bpUndoGrid(s);
                QCOMPARE(bpUndoGrid(s), states[at]);
                continue;
            }
            if (choice < 4 && s.history()->canRedo()) {
                s._redoOnce();
                ++at;
                m_log << QStringLiteral("redo");
                if (bpUndoGrid(s) != states[at])
                    qWarning().noquote() << m_log.join(QLatin1Char('\n')) << "\nwant" << states[at] << "\nhave"
                                         << bpUndoGrid(s);
                QCOMPARE(bpUndoGrid(s), states[at]);
                continue;
            }
            const int tick = s._historyTick();
            act(s, rng);
            const QStringList now = bpUndoGrid(s);
            m_log << (QStringLiteral("  -> ")
                      + (s._historyTick() != tick ? QStringLiteral("step ") : QStringLiteral("merged "))
                      + now.join(QLatin1Char(' ')));
            if (s._historyTick() != tick) { // one step recorded (the oldest may have gone)
                states.resize(at + 1);
                states.append(now);
                ++at;
            } else {
                // Nothing recorded: the change (if any) belongs to the state the grid is in.
                states[at] = now;
            }
            QVERIFY(s.history()->undoCount() <= 25);
        }
        // All the way back and forward again.
        while (s.history()->canUndo()) {
            s._undoOnce();
            --at;
            m_log << QStringLiteral("undo");
            if (bpUndoGrid(s) != states[at])
                qWarning().noquote() << m_log.join(QLatin1Char('\n')) << "\nwant" << states[at] << "\nhave"
                                     << bpUndoGrid(s);
            QCOMPARE(bpUndoGrid(s), states[at]);
        }
        while (s.history()->canRedo()) {
            s._redoOnce();
            ++at;
            QCOMPARE(bpUndoGrid(s), states[at]);
        }
    }

private slots:
    void init() { m_account = std::make_unique<TestAccount>(QStringLiteral("bp_undo_%1").arg(++serial)); }
    void cleanup()
    {
        BPDraft::remove();
        BPPickers::clearPending();
        m_account.reset();
    }

    void randomRunsInAddMode_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomRunsInAddMode()
    {
        QFETCH(quint32, seed);
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(6);
        s._columns = {bpUndoCol(QStringLiteral("phone")), bpUndoCol(QStringLiteral("person_group")),
                      bpUndoCol(QStringLiteral("address")), bpUndoCol(QStringLiteral("birthday"))};
        run(s, seed);
    }

    void randomRunsInEditMode_data() { randomRunsInAddMode_data(); }
    void randomRunsInEditMode()
    {
        QFETCH(quint32, seed);
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i) {
            bpUndoAddPerson(9500 + i, QStringLiteral("شخص %1").arg(i),
                            {{"phone", QStringLiteral("0912%1").arg(i)}, {"address", i % 2 ? "" : "خیابان"}});
            ids << 9500 + i;
        }
        _ActivityBulkPersonState s(ids);
        s.initState();
        QCOMPARE(s.rowCount(), 5);
        s._columns = {bpUndoCol(QStringLiteral("phone")), bpUndoCol(QStringLiteral("person_group")),
                      bpUndoCol(QStringLiteral("address")), bpUndoCol(QStringLiteral("birthday"))};
        run(s, seed);
        QCOMPARE(s.rowCount(), 5);
    }

    // A paste recorded as its cells, a snapshot step above it, and both taken back and forth:
    // the rows the paste added go and come back with their ids, the earlier texts return, the
    // pictures stay, and the draft written after the undo holds the grid as it is then.
    void pasteAmongSnapshotSteps()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(2);
        const BPColumn phone = bpUndoCol(QStringLiteral("phone"));
        s._set(*s.row(0), s._nameColumn, QStringLiteral("اول"));
        s._set(*s.row(0), phone, QStringLiteral("0911"));
        s._setPicture(*s.row(0), QByteArray("face"));
        const QStringList before = bpUndoGrid(s);

        QCOMPARE(s._pasteColumn(phone, QStringLiteral("تلفن\n0921\n0922\n0923\n0924")), 4);
        QCOMPARE(s.rowCount(), 5);
        const QStringList pasted = bpUndoGrid(s);
        QList<qint64> pastedIds;
        for (int i = 0; i < s.rowCount(); ++i)
            pastedIds << s.row(i)->id;

        s._deleteRow(*s.row(1)); // a snapshot step: the rows are rebuilt when it is undone
        const QStringList deleted = bpUndoGrid(s);
        s._undoOnce();
        QCOMPARE(bpUndoGrid(s), pasted);
        s._undoOnce();
        QCOMPARE(bpUndoGrid(s), before);
        QCOMPARE(s._typed(*s.row(0), phone), QStringLiteral("0911"));
        QCOMPARE(s.row(0)->image, QByteArray("face"));

        // The draft after the undo: the grid without the pasted rows.
        QVERIFY(s._saveDraft(true));
        const std::optional<BPDraftData> draft = BPDraft::load();
        QVERIFY(draft);
        QCOMPARE(draft->r.size(), 1);
        QCOMPARE(draft->r.first().id, s.row(0)->id);

        s._redoOnce();
        QCOMPARE(bpUndoGrid(s), pasted);
        for (int i = 0; i < s.rowCount(); ++i)
            QCOMPARE(s.row(i)->id, pastedIds[i]);
        s._redoOnce();
        QCOMPARE(bpUndoGrid(s), deleted);
        QVERIFY(!s.history()->canRedo());
        QCOMPARE(s.row(0)->image, QByteArray("face"));
    }

    // The selection bar's values on loaded persons: typed changes that leave the clear marks;
    // undo brings the marks and the count back, a new edit empties redo.
    void bulkApplyInEditMode()
    {
        bpUndoAddPerson(9601, "Ali", {{"phone", "0912"}, {"address", "old"}});
        bpUndoAddPerson(9602, "Bita", {{"phone", "0913"}});
        _ActivityBulkPersonState s({9601, 9602});
        s.initState();
        const BPColumn phone = bpUndoCol(QStringLiteral("phone"));
        const BPColumn address = bpUndoCol(QStringLiteral("address"));
        s._columns = {phone, address};
        s._markClear(*s.row(0), address);
        QCOMPARE(s.filledCount(), 1);
        const QStringList before = bpUndoGrid(s);
        s._toggleSelectAll();
        s._set(s._bulkRow, address, QStringLiteral("new"));
        QCOMPARE(s._applyBulk(), 2);
        QVERIFY(s._cleared.isEmpty());
        QCOMPARE(s.filledCount(), 2);
        QCOMPARE(s._effective(*s.row(0), address), QStringLiteral("new"));
        const QStringList applied = bpUndoGrid(s);
        s._undoOnce();
        QCOMPARE(bpUndoGrid(s), before);
        QCOMPARE(s.filledCount(), 1);
        QCOMPARE(s._effective(*s.row(0), address), QString());
        QCOMPARE(s._typed(s._bulkRow, address), QString());
        s._redoOnce();
        QCOMPARE(bpUndoGrid(s), applied);
        s._undoOnce();
        s._set(*s.row(1), phone, QStringLiteral("0999"));
        s._pushUndo();
        QVERIFY(!s.history()->canRedo());
    }

    // A long press on a picked cell (a group, a date) records the step armed before it, as
    // typing records it for a text cell; on a blank cell nothing is recorded.
    void aLongPressOnAPickedCellIsOneStep()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(2);
        const BPColumn group = bpUndoCol(QStringLiteral("person_group"));
        s._set(*s.row(0), group, QStringLiteral("#1#"));
        const QString key = _ActivityBulkPersonState::_ck(*s.row(0), group);
        s._armUndo(key);
        s._markClear(*s.row(0), group);
        QCOMPARE(s.history()->undoCount(), 1);
        QCOMPARE(s._typed(*s.row(0), group), QString());
        s._undoOnce();
        QCOMPARE(s._typed(*s.row(0), group), QStringLiteral("#1#"));
        s.history()->clearHistory();
        s._armUndo(_ActivityBulkPersonState::_ck(*s.row(1), group));
        s._markClear(*s.row(1), group);
        QCOMPARE(s.history()->undoCount(), 0);
    }

    // The step limit counts the rows before the command, as the snapshot taken before it would.
    void theLimitCountsTheRowsBeforeThePaste()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(5);
        for (int i = 0; i < 24; ++i)
            s._pushUndo();
        QStringList lines;
        for (int i = 0; i < 900; ++i)
            lines << QString::number(i);
        s._pasteColumn(bpUndoCol(QStringLiteral("phone")), lines.join(QLatin1Char('\n')));
        QCOMPARE(s.rowCount(), 901);
        QCOMPARE(s.history()->undoCount(), 25);
        s._undoOnce();
        QCOMPARE(s.rowCount(), 5);
        // The next step at 901 rows keeps three.
        s._redoOnce();
        s._pushUndo();
        QCOMPARE(s.history()->undoCount(), 3);
    }
};

QTEST_MAIN(TestBulkPersonUndo)
#include "tst_bulk_person_undo.moc"
