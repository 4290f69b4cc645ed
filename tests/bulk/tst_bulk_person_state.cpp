/*
 * Drives the state object behind the bulk person grid by direct calls, with no window, and checks
 * the grid, the stored draft and the database afterwards. A state built without ids works on new
 * rows; one built with person ids edits those stored persons. Calls follow a fixed order:
 * initState, rows and cell values, then a draft save, an undo step or a save. A save first asks
 * _prepareSave for a plan, then hands rows to _writeAll. Drafts and reserved picker entries
 * outlive a state object, so tests can pass them from one state to the next and must clear them at
 * the end.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPColumns.h"
#include "bulk/BPIndex.h"
#include "bulk/BPPickersPending.h"
#include "core/G.h"
#include "core/grid/BPPickers.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace testdb;

namespace {

// Dereferences the lookup without a check, so the key has to be one that BPColumns knows.
BPColumn col(const QString &key) { return *BPColumns::byKey(key); }

// Takes the id from the caller so that a test can open the person by a known number; extra columns
// go in with the same insert.
qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// Lists the names in row order. A row with no name gives an empty string, so the result also shows
// how many rows there are.
QStringList names(_ActivityBulkPersonState &s)
{
    QStringList out;
    for (int i = 0; i < s.rowCount(); ++i)
        out << s._typed(*s.row(i), s._nameColumn);
    return out;
}

} // namespace

class TestBulkPersonState : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Goes up before each test, so every account gets its own name: bp_state_1, bp_state_2 and so
    // on.
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bp_state_%1").arg(++serial));
        BPDraft::remove();
    }
    // The account goes last, so the draft and the pending picker entries are dropped while it
    // still exists.
    void cleanup()
    {
        BPDraft::remove();
        BPPickers::clearPending();
        m_account.reset();
    }

    // A draft from add mode is stored first, so the test can tell that edit mode neither offers it
    // nor overwrites it.
    void editModeKeepsNoDraft()
    {
        addPerson(9001, "Ali");
        {
            _ActivityBulkPersonState add;
            add.initState();
            add._addRows(2);
            add._set(*add.row(0), add._nameColumn, "kept");
            QVERIFY(add._saveDraft(true));
        }
        const QString stored = BPDraft::keeper()->load();
        _ActivityBulkPersonState s({9001});
        s.initState();
        QVERIFY(!s._draftOffer());
        // A real change is made first, so the refused save below cannot be put down to an
        // untouched grid.
        s._set(*s.row(0), col("phone"), "0912");
        QVERIFY(!s._saveDraft(false));
        s._scheduleDraft();
        QVERIFY(!s.keeper()->pending());
        // Rows cannot be added while editing: the grid stays at the one person it was opened with.
        s._addRows(3);
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(BPDraft::keeper()->load(), stored);
    }

    void draftKeepsPendingGroupsAndCalendar()
    {
        qint64 group = 0;
        {
            _ActivityBulkPersonState s;
            s.initState();
            s._addRows(5);
            // Reserving gives an id at once, while the name is held only among the pending entries
            // until a save writes the group.
            group = BPPickers::reserve(QStringLiteral("همکار"));
            s._set(*s.row(0), s._nameColumn, "a");
            s._set(*s.row(0), col("person_group"), BPPickers::build({group}));
            s._dateType = 1;
            QVERIFY(s._saveDraft(true));
            QVERIFY(!BPDraft::encode(*BPDraft::load()).contains("\"s\""));
        }
        // Drops the reserved name as a fresh start would, so it can only come back through the
        // draft.
        BPPickers::clearPending();
        _ActivityBulkPersonState s;
        s.initState();
        const std::optional<BPDraftData> offer = s._draftOffer();
        QVERIFY(offer);
        // Five rows were added but one was filled, and blank rows are not stored.
        QCOMPARE(offer->r.size(), 1);
        s._applyData(*offer, true);
        QCOMPARE(BPPickers::pending().value(group), QStringLiteral("همکار"));
        QCOMPARE(s._dateType, 1);
        QCOMPARE(names(s), QStringList{"a"});
        QCOMPARE(s._typed(*s.row(0), col("person_group")), BPPickers::build({group}));

        // A draft without columns keeps the ones shown.
        QStringList shown;
        for (const BPColumn &c : s._columns)
            shown << c.key;
        BPDraftData noColumns = *offer;
        noColumns.c.clear();
        s._applyData(noColumns, true);
        QStringList after;
        for (const BPColumn &c : s._columns)
            after << c.key;
        QCOMPARE(after, shown);
    }

    // A refused draft must leave the last good one in place, so the first save here provides
    // something to compare with.
    void aTooLargeDraftIsNotStored()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(2);
        s._set(*s.row(0), s._nameColumn, "first");
        QVERIFY(s._saveDraft(true));
        const QString before = BPDraft::keeper()->load();
        QSignalSpy notices(&s, &_ActivityBulkPersonState::notice);
        // This one cell already uses up the whole allowance, so the encoded draft, with its keys
        // and the other row, must exceed it.
        s._set(*s.row(1), col("info"), QString(BPDraft::kMaxChars, 'x'));
        QVERIFY(!s._saveDraft(true));
        QCOMPARE(
            notices.last().first().toString(),
            QStringLiteral(
                "حجم اطلاعات برای ذخیره پیش‌نویس زیاد است. لطفا ردیف‌ها را ثبت کن."));
        QCOMPARE(BPDraft::keeper()->load(), before);
    }

    void undoKeepsTheNewRowsPictures()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(4);
        for (int i = 0; i < 3; ++i) {
            s._set(*s.row(i), s._nameColumn, QStringLiteral("p%1").arg(i));
            s._setPicture(*s.row(i), QByteArray("face ") + QByteArray::number(i));
        }
        const QString key = _ActivityBulkPersonState::_ck(*s.row(3), s._nameColumn);
        // Arming comes before the edit: the step is recorded when the edit arrives and holds the
        // grid as it was before the typing.
        s._armUndo(key);
        s._setFromEditor(*s.row(3), s._nameColumn, "typed");
        QVERIFY(s.history()->canUndo());
        s._undoOnce();
        QCOMPARE(s._typed(*s.row(3), s._nameColumn), QString());
        s._redoOnce();
        QCOMPARE(s._typed(*s.row(3), s._nameColumn), QStringLiteral("typed"));
        // The pictures were set before the step and must survive both undo and redo. The rows are
        // fetched again by index, since a restored snapshot may rebuild them.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s.row(i)->hasImage);
            QCOMPARE(s.row(i)->image, QByteArray("face ") + QByteArray::number(i));
        }
    }

    void undoInEditModeKeepsTheRowsAndBringsBackClears()
    {
        addPerson(9101, "Ali", {{"phone", "0912"}});
        addPerson(9102, "Bita");
        _ActivityBulkPersonState s({9101, 9102});
        s.initState();
        // This reference is used across several undos, which works only because edit mode restores
        // values into the same row objects; the address check below holds that rule.
        BPRow &a = *s.row(0);
        const QString phone = _ActivityBulkPersonState::_ck(a, col("phone"));
        s._pushUndo(); // before anything
        s._markClear(a, col("phone"));
        s._pushUndo(); // with the clear mark
        // Clear marks travel in undo snapshots under a key with a leading exclamation mark, but
        // must not reach the encoded draft.
        QVERIFY(s._snapshot().contains(QStringLiteral("\"!phone\":\"1\"")));
        QVERIFY(!BPDraft::encode(s._draftData(false)).contains(QLatin1Char('!')));
        s._set(a, col("address"), "new");
        // Goes back to the second snapshot: the address is blank again and the phone mark is still
        // there. The next undo reaches the first snapshot, where the mark is gone too.
        s._undoOnce();
        QCOMPARE(s.rowCount(), 2);
        QVERIFY(s._cleared.contains(phone));
        QCOMPARE(s._typed(a, col("address")), QString());
        s._undoOnce();
        QVERIFY(!s._cleared.contains(phone));
        QCOMPARE(s.row(0), &a);

        // Marking a blank cell records nothing by itself: undo goes back past the mark.
        const QString name = _ActivityBulkPersonState::_ck(a, s._nameColumn);
        // Starts from an empty history so that the count of 1 below can only come from the single
        // _pushUndo that follows.
        s.history()->clearHistory();
        s._set(a, col("address"), "step");
        s._pushUndo();
        s._set(a, col("address"), "after");
        s._armUndo(name);
        s._markClear(a, s._nameColumn);
        QVERIFY(s._cleared.contains(name));
        QCOMPARE(s.history()->undoCount(), 1);
        s._undoOnce();
        QVERIFY(!s._cleared.contains(name));
        QCOMPARE(s._typed(a, col("address")), QStringLiteral("step"));
    }

    void addModeSaveWritesAndResets()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(5);
        const qint64 group = BPPickers::reserve(QStringLiteral("تازه"));
        // Only the two non-zero amounts count as opening balances: 2,500,000 - 300,000 = 2,200,000
        // for 2 persons. That is also why two payment rows are expected after the save.
        const QStringList debts{"2,500,000", "-300000", "0", ""};
        for (int i = 0; i < 4; ++i) {
            s._set(*s.row(i), s._nameColumn, QStringLiteral("شخص %1").arg(i));
            s._set(*s.row(i), col("__debt"), debts[i]);
        }
        s._set(*s.row(0), col("person_group"), BPPickers::build({group}));
        QVERIFY(s._saveDraft(true));
        const _ActivityBulkPersonState::SavePlan plan = s._prepareSave();
        QCOMPARE(plan.kind, _ActivityBulkPersonState::SavePlan::Ready);
        QCOMPARE(plan.rows.size(), 4);
        QVERIFY(plan.confirm.endsWith(QStringLiteral("2 شخص با مانده اولیه • جمع: 2,200,000")));
        // Read before writing, because saved rows leave the grid. The row's own id becomes the
        // person_id in the database.
        const qint64 first = s.row(0)->id;
        const _ActivityBulkPersonState::SaveOutcome out = s._writeAll(plan.rows);
        QVERIFY2(out.result.ok, qPrintable(out.result.error));
        QCOMPARE(out.text, QStringLiteral("4 شخص با موفقیت ثبت شد."));
        QCOMPARE(count("person", QStringLiteral("person_id = %1").arg(first)), qint64(1));
        QCOMPARE(count("pay_recive"), qint64(2));
        QCOMPARE(count("person_group", QStringLiteral("person_group_id = %1 AND type = '3'").arg(group)), qint64(1));
        // The blank fifth row stays; a sixth is not needed.
        QCOMPARE(s.rowCount(), 1);
        // The history is emptied by the save, so undo cannot bring back rows that are already
        // written.
        QVERIFY(!s.history()->canUndo());
        QVERIFY(BPDraft::keeper()->load().isEmpty());
        // Saving the rest (none filled) has nothing to do.
        QCOMPARE(s._prepareSave().kind, _ActivityBulkPersonState::SavePlan::Nothing);
        QCOMPARE(s._prepareSave().texts, QStringList{QStringLiteral("هیچ ردیف کاملی برای ثبت وجود ندارد")});
    }

    // With no blank row left over, the grid is refilled with five. In the test above one blank row
    // remained, and nothing was added.
    void aFullSaveLeavesFiveEmptyRows()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(2);
        s._set(*s.row(0), s._nameColumn, "a");
        s._set(*s.row(1), s._nameColumn, "b");
        QVERIFY(s._saveDraft(true));
        QVERIFY(s._writeAll(s._rowsToSave()).result.ok);
        QCOMPARE(s.rowCount(), 5);
        QVERIFY(!s.anyRowFilled());
        QVERIFY(BPDraft::keeper()->load().isEmpty());
        // Raised by hand to stand for a save in progress; a plan asked for now must come back as
        // Busy.
        s._saving = true;
        QCOMPARE(s._prepareSave().kind, _ActivityBulkPersonState::SavePlan::Busy);
    }

    // The writing raises the saving flag as its first step, before the overlay's pause: a save
    // asked for in that pause is refused, and the flag is down after the unit.
    void theWritingRaisesTheSavingFlagFirst()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(2);
        s._set(*s.row(0), s._nameColumn, "a");
        int waits = 0;
        // Shared with the callback, which runs later from the event loop, so the list lives as
        // long as either side needs it.
        auto outs = std::make_shared<QList<_ActivityBulkPersonState::SaveOutcome>>();
        const auto keep = [outs](const _ActivityBulkPersonState::SaveOutcome &o) { outs->append(o); };
        // With callbacks, the call runs the pause function at once and returns before anything is
        // written; the outcome arrives later through keep.
        s._writeAll(
            s._rowsToSave(),
            [&] {
                ++waits;
                QVERIFY(s._saving);
            },
            keep);
        QVERIFY(s._saving);
        QCOMPARE(waits, 1);
        QVERIFY(outs->isEmpty());
        QCOMPARE(s._prepareSave().kind, _ActivityBulkPersonState::SavePlan::Busy);
        // Refused while the first is waiting: its outcome comes at once, marked busy, and its
        // pause function is not run, so waits stays at 1.
        s._writeAll(
            s._rowsToSave(), [&] { ++waits; }, keep);
        QCOMPARE(outs->size(), 1);
        QVERIFY(outs->first().busy);
        QVERIFY(s._writeAll(s._rowsToSave()).busy);
        QCOMPARE(waits, 1);
        // Lets the event loop run until the first writing reports. Its outcome is at index 1
        // because the refusal was delivered before it.
        QTRY_COMPARE(outs->size(), 2);
        QVERIFY(!outs->at(1).busy);
        QVERIFY(outs->at(1).result.ok);
        QCOMPARE(outs->at(1).result.done, 1);
        QVERIFY(!s._saving);
        QCOMPARE(s.rowCount(), 1); // the saved row left, the empty one stays
        QVERIFY(!s.anyRowFilled());
    }

    void findingsStopOrAsk()
    {
        addPerson(9301, "Stored", {{"phone", "0912"}});
        _ActivityBulkPersonState s;
        s.initState();
        // Two rows stay blank on purpose: they must add no errors to the fifteen.
        s._addRows(17);
        // A phone without a name, and fifteen of them.
        for (int i = 0; i < 15; ++i)
            s._set(*s.row(i), col("phone"), QStringLiteral("09%1").arg(i));
        _ActivityBulkPersonState::SavePlan plan = s._prepareSave();
        QCOMPARE(plan.kind, _ActivityBulkPersonState::SavePlan::Errors);
        QCOMPARE(plan.texts.size(), 15);
        QCOMPARE(plan.texts.first(),
                 QStringLiteral("ردیف 1 : نام شخص نمی‌تواند خالی باشد."));
        QVERIFY(s._rowHasError(*s.row(0)));

        // The re-check follows the edits once something is marked.
        for (int i = 0; i < 15; ++i)
            s._set(*s.row(i), s._nameColumn, QStringLiteral("n%1").arg(i));
        // The error on the first row turns into a warning, as the name now matches a stored
        // person. The re-check is only pending after the edit, hence the waiting check below.
        s._setFromEditor(*s.row(0), s._nameColumn, "Stored");
        QVERIFY(s.revalidatePending());
        QTRY_VERIFY(s._errors.isEmpty());
        QVERIFY(s._rowHasWarn(*s.row(0)));

        // The same warning twice is listed once.
        s._set(*s.row(1), col("phone"), "0912");
        // The loop above already gave row 13 the number 0912 (i = 12), so three grid rows now
        // share it with the stored person. The message for row 2 must still appear once.
        s._set(*s.row(2), col("phone"), "0912");
        plan = s._prepareSave();
        QCOMPARE(plan.kind, _ActivityBulkPersonState::SavePlan::Warnings);
        QCOMPARE(plan.texts.count(QStringLiteral("ردیف 2 : شماره «0912» قبلاً ثبت شده است.")), 1);
        QVERIFY(plan.texts.contains(QStringLiteral("شماره تلفن در ردیف 2 و 3 تکراری است.")));
    }

    void editModeSave()
    {
        addPerson(9201, "Ali", {{"phone", "0912"}, {"address", "old"}});
        addPerson(9202, "Bita");
        addPerson(9203, "Cyrus");
        _ActivityBulkPersonState s({9201, 9202, 9203});
        s.initState();
        QCOMPARE(s._prepareSave().texts, QStringList{QStringLiteral("هیچ تغییری وجود ندارد")});
        // The stored name with spaces around it is no change. What counts is the cleared phone and
        // the new picture: 2 changes on 2 persons, with the third person left out of the plan.
        s._set(*s.row(0), s._nameColumn, " Ali ");
        s._markClear(*s.row(0), col("phone"));
        s._setPicture(*s.row(1), "face");
        const _ActivityBulkPersonState::SavePlan plan = s._prepareSave();
        QCOMPARE(plan.rows.size(), 2);
        QCOMPARE(plan.confirm, QStringLiteral("2 تغییر روی 2 شخص ذخیره شود؟"));
        const _ActivityBulkPersonState::SaveOutcome out = s._writeAll(plan.rows);
        QVERIFY(out.result.ok);
        QCOMPARE(row("person", "person_id = 9201").value("phone").toString(), QString());
        QCOMPARE(row("person", "person_id = 9201").value("address").toString(), "old");
        // This person had only a picture set, yet the person row is still stamped with the user.
        QCOMPARE(row("person", "person_id = 9202").value("update_by_user").toString(), m_account->user);
        QFile f(G::imgDir() + "person_9202.jpg");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("face"));
        // After the save the grid's idea of the stored values has moved on too, and the written
        // picture bytes are released, so nothing counts as changed.
        QCOMPARE(s._current(*s.row(0), QStringLiteral("phone")), QString());
        QVERIFY(s.row(1)->image.isEmpty());
        QCOMPARE(s._changedCount(), 0);
        QCOMPARE(s.rowCount(), 3);
    }

    void aFailedSaveLeavesTheGrid()
    {
        _ActivityBulkPersonState s;
        s.initState();
        s._addRows(3);
        s._set(*s.row(0), s._nameColumn, "a");
        s._setPicture(*s.row(0), "face");
        // Puts one step in the history, so the test can see that a failed save does not empty it.
        s._pushUndo();
        s._set(*s.row(1), s._nameColumn, "b");
        // Lets the first row in and aborts on the second, so the failure comes midway. The whole
        // save has to roll back, leaving neither the first person nor a picture file behind.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON person WHEN NEW.name = 'b' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const _ActivityBulkPersonState::SaveOutcome out = s._writeAll(s._rowsToSave());
        QVERIFY(!out.result.ok);
        QVERIFY(!s._saving);
        QCOMPARE(names(s), (QStringList{"a", "b", ""}));
        QCOMPARE(s.row(0)->image, QByteArray("face"));
        QVERIFY(s.history()->canUndo());
        QCOMPARE(count("person", "name = 'a'"), qint64(0));
        QCOMPARE(QDir(G::imgDir()).entryList({"person_*"}), QStringList());
    }
};

// Runs on a core application without a GUI. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBulkPersonState)
#include "tst_bulk_person_state.moc"
