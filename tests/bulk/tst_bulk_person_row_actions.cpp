// The person grid's row actions, selection bar, row pictures and column tools, on the grid's
// state without a window.
#include "TestAccount.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPColumns.h"
#include "core/G.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

BPColumn col(const QString &key) { return key == QLatin1String("name") ? BPColumns::name() : *BPColumns::byKey(key); }

qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

QByteArray bpRowActionsRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool bpRowActionsWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A snapshot without its time stamp.
QString bpRowActionsRows(_ActivityBulkPersonState &s)
{
    return s._snapshot().remove(QRegularExpression(QStringLiteral("\"t\":\\d+,")));
}

QStringList noticesOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.value(0).toString();
    return out;
}

} // namespace

class tst_BulkPersonRowActions : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_person_actions_%1").arg(++serial); }

    // Two loaded persons: 801 with a phone and an address, 802 with a phone.
    static std::unique_ptr<_ActivityBulkPersonState> edited()
    {
        addPerson(801, QStringLiteral("علی"),
                  {KeyValue(QStringLiteral("phone"), QStringLiteral("09121111111")),
                   KeyValue(QStringLiteral("address"), QStringLiteral("تهران"))});
        addPerson(802, QStringLiteral("مینا"), {KeyValue(QStringLiteral("phone"), QStringLiteral("09122222222"))});
        auto s = std::make_unique<_ActivityBulkPersonState>(QList<qint64>{801, 802});
        s->initState();
        return s;
    }
    static std::unique_ptr<_ActivityBulkPersonState> added(int rows)
    {
        auto s = std::make_unique<_ActivityBulkPersonState>();
        s->initState();
        s->_addRows(rows);
        return s;
    }

private slots:
    // The add-mode actions are neither carried out in edit mode nor past the row limit, and
    // then record no step and tell nothing.
    void refusedActionsChangeNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("full"); // add mode at the row limit, else edit mode
        for (const char *a : {"delete", "insert", "duplicate", "deleteSelected"})
            QTest::newRow(qPrintable(QStringLiteral("edit mode: ") + a)) << QString::fromLatin1(a) << false;
        for (const char *a : {"insert", "duplicate"})
            QTest::newRow(qPrintable(QStringLiteral("5000 rows: ") + a)) << QString::fromLatin1(a) << true;
    }
    void refusedActionsChangeNothing()
    {
        QFETCH(QString, action);
        QFETCH(bool, full);
        TestAccount account(nextUser());
        std::unique_ptr<_ActivityBulkPersonState> s = full ? added(_ActivityBulkPersonState::kMaxRows) : edited();
        QCOMPARE(s->rowCount(), full ? 5000 : 2);
        BPRow &first = *s->row(0);
        s->_set(first, col("name"), QStringLiteral("نام"));
        s->_toggleSelectAll();
        const QString before = bpRowActionsRows(*s);
        const int rows = s->rowCount();
        const int steps = s->history()->undoCount();
        QSignalSpy notices(s.get(), &_ActivityBulkPersonState::notice);
        if (action == "delete")
            s->_deleteRow(first);
        else if (action == "insert")
            s->_insertBelow(first);
        else if (action == "duplicate")
            s->_duplicateRow(first);
        else
            s->_deleteSelected();
        QCOMPARE(s->rowCount(), rows);
        QCOMPARE(bpRowActionsRows(*s), before);
        QCOMPARE(s->history()->undoCount(), steps);
        QCOMPARE(notices.count(), 0);
        QCOMPARE(s->_selected.size(), qsizetype(rows));
    }

    void duplicateCopiesAllButThePhoneDirectlyBelow()
    {
        TestAccount account(nextUser());
        auto s = added(3);
        BPRow &src = *s->row(1);
        s->_set(src, col("name"), QStringLiteral("رضا"));
        s->_set(src, col("phone"), QStringLiteral("09123334444"));
        s->_set(src, col("address"), QStringLiteral("شیراز"));
        s->_applyImageTo(src, QByteArray("jpeg"));
        const int steps = s->history()->undoCount();
        s->_duplicateRow(src);
        QCOMPARE(s->rowCount(), 4);
        QCOMPARE(s->indexOf(&src), 1);
        const BPRow &copy = *s->row(2);
        QVERIFY(copy.id != src.id && copy.key != src.key && copy.isNew);
        QCOMPARE(s->_typed(copy, col("name")), QStringLiteral("رضا"));
        QCOMPARE(s->_typed(copy, col("address")), QStringLiteral("شیراز"));
        QCOMPARE(s->_typed(copy, col("phone")), QString());
        QVERIFY(!copy.hasImage && copy.image.isEmpty());
        QCOMPARE(s->history()->undoCount(), steps + 1);
        // Inserting gives an empty row directly below.
        s->_insertBelow(src);
        QCOMPARE(s->rowCount(), 5);
        QVERIFY(!s->_isRowFilled(*s->row(2)));
        QCOMPARE(s->_typed(*s->row(3), col("name")), QStringLiteral("رضا"));
    }

    void deleteTakesTheRowAloneAndNeverLeavesTheGridEmpty()
    {
        TestAccount account(nextUser());
        auto s = added(2);
        BPRow *a = s->row(0);
        const QString bKey = s->row(1)->key;
        s->_set(*a, col("name"), QStringLiteral("الف"));
        s->_setSelected(*a, true);
        s->_deleteRow(*a);
        QCOMPARE(s->rowCount(), 1);
        QCOMPARE(s->row(0)->key, bKey);
        QVERIFY(s->_selected.isEmpty());
        QCOMPARE(s->filledCount(), 0);
        s->_deleteRow(*s->row(0));
        QCOMPARE(s->rowCount(), 1);
        QVERIFY(s->row(0)->key != bKey);
        QVERIFY(!s->_isRowFilled(*s->row(0)));
    }

    // In edit mode an empty cell means no change: the stored phone comes back; a cleared
    // address stays marked to be emptied at saving.
    void clearingALoadedRowKeepsItsClearMarks()
    {
        TestAccount account(nextUser());
        auto s = edited();
        BPRow &ali = *s->row(0);
        s->_set(ali, col("phone"), QStringLiteral("09129999999"));
        s->_markClear(ali, col("address"));
        s->_errors.insert(_ActivityBulkPersonState::_ck(ali, col("phone")), QStringLiteral("تکراری"));
        s->_errorRows.insert(ali.key);
        QCOMPARE(s->filledCount(), 2);
        s->_clearRow(ali);
        QCOMPARE(s->_typed(ali, col("phone")), QString());
        QCOMPARE(s->_effective(ali, col("phone")), QStringLiteral("09121111111"));
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("address"))));
        QCOMPARE(s->_effective(ali, col("address")), QString());
        QVERIFY(s->_errors.isEmpty() && !s->_rowHasError(ali));
        QCOMPARE(s->filledCount(), 1);
        QCOMPARE(s->history()->undoCount(), 1);
    }

    void applyWritesEverySelectedRow()
    {
        TestAccount account(nextUser());
        auto s = edited();
        BPRow &ali = *s->row(0);
        BPRow &mina = *s->row(1);
        s->_markClear(mina, col("person_group")); // nothing stored: no mark
        s->_markClear(ali, col("phone"));
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("phone"))));
        s->_columns = {col("person_group"), col("phone"), col("address")};
        QSignalSpy notices(s.get(), &_ActivityBulkPersonState::notice);

        // No selection: nothing at all; an empty bar: the notice and no step.
        s->_set(s->_bulkRow, col("person_group"), QStringLiteral("#11#"));
        QCOMPARE(s->_applyBulk(), 0);
        QCOMPARE(notices.count(), 0);
        s->_set(s->_bulkRow, col("person_group"), QString());
        s->_toggleSelectAll();
        QCOMPARE(s->_selected.size(), 2);
        QCOMPARE(s->_applyBulk(), -1);
        QCOMPARE(noticesOf(notices), QStringList{QStringLiteral("چیزی برای اعمال وجود ندارد")});
        QCOMPARE(s->history()->undoCount(), 0);

        s->_set(s->_bulkRow, col("person_group"), QStringLiteral("#11#"));
        s->_set(s->_bulkRow, col("phone"), QStringLiteral("  "));
        QCOMPARE(s->_applyBulk(), 2);
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("برای 2 سلول اعمال شد"));
        QCOMPARE(s->_typed(ali, col("person_group")), QStringLiteral("#11#"));
        QCOMPARE(s->_typed(mina, col("person_group")), QStringLiteral("#11#"));
        // A blank value applies nothing: the cleared phone stays cleared.
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("phone"))));
        QCOMPARE(s->_typed(s->_bulkRow, col("person_group")), QString()); // the bar emptied
        QCOMPARE(s->_selected.size(), 2); // the selection kept
        QCOMPARE(s->history()->undoCount(), 1);
        QCOMPARE(s->filledCount(), 3);

        // An applied value is a typed change and takes the cell out of the cleared ones.
        s->_set(s->_bulkRow, col("phone"), QStringLiteral("09125555555"));
        QCOMPARE(s->_applyBulk(), 2);
        QVERIFY(s->_cleared.isEmpty());
        QCOMPARE(s->_effective(ali, col("phone")), QStringLiteral("09125555555"));
        QCOMPARE(s->filledCount(), 4);
        // Undo brings the cleared mark back; the loaded persons stay, and so does their selection.
        s->_undoOnce();
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(*s->row(0), col("phone"))));
        QCOMPARE(s->_selected.size(), 2);
    }

    void deleteSelectedTakesExactlyTheSelectedRows()
    {
        TestAccount account(nextUser());
        auto s = added(4);
        const QString keep0 = s->row(0)->key, keep2 = s->row(2)->key;
        s->_setSelected(*s->row(1), true);
        s->_setSelected(*s->row(3), true);
        s->_deleteSelected();
        QCOMPARE(s->rowCount(), 2);
        QCOMPARE(s->row(0)->key, keep0);
        QCOMPARE(s->row(1)->key, keep2);
        QVERIFY(s->_selected.isEmpty());
        // Select-all is one toggle over every row.
        s->_toggleSelectAll();
        QCOMPARE(s->_selected.size(), 2);
        s->_toggleSelectAll();
        QVERIFY(s->_selected.isEmpty());
        s->_toggleSelectAll();
        s->_deleteSelected();
        QCOMPARE(s->rowCount(), 1);
    }

    // A loaded person's new picture, removed again: the stored picture is shown again and
    // deleted only at saving.
    void removingALoadedPersonsNewPicture()
    {
        TestAccount account(nextUser());
        auto s = edited();
        BPRow &ali = *s->row(0);
        const QString stored = s->_imgAddress(ali);
        QCOMPARE(stored, G::imgDir() + QStringLiteral("person_801.jpg"));
        QCOMPARE(s->_imgWorkAddress(ali), G::imgDir() + QStringLiteral("bp_tmp_person_801.jpg"));
        QVERIFY(bpRowActionsWrite(stored, "stored face"));
        QVERIFY(!ali.hasImage); // a loaded row starts without a picture of its own
        s->_applyImageTo(ali, QByteArray("new face"));
        QVERIFY(ali.hasImage && s->_imageStaged.contains(ali.key));
        QCOMPARE(ali.imageVersion, 1);
        QCOMPARE(s->filledCount(), 1);
        s->_removeImage(ali);
        QVERIFY(!ali.hasImage && ali.image.isEmpty());
        QCOMPARE(ali.imageVersion, 2);
        QVERIFY(s->_imageRemoved.contains(ali.key));
        QCOMPARE(bpRowActionsRead(stored), QByteArray("stored face"));
        QCOMPARE(s->filledCount(), 1); // the removal is the change now
        // A picture given again takes the removal back.
        s->_applyImageTo(ali, QByteArray("again"));
        QVERIFY(!s->_imageRemoved.contains(ali.key));
        QCOMPARE(s->history()->undoCount(), 0);
    }

    // A new row whose id a stored person holds (a draft's row): its picture comes and goes
    // without touching the person's file.
    void aNewRowsPictureNeverTouchesAStoredPersonsFile()
    {
        TestAccount account(nextUser());
        addPerson(901, QStringLiteral("ثبت‌شده"));
        auto s = added(1);
        BPRow &row = *s->row(0);
        row.id = 901;
        const QByteArray face("the stored person's own face");
        QVERIFY(bpRowActionsWrite(s->_imgAddress(row), face));
        QVERIFY(bpRowActionsWrite(s->_imgWorkAddress(row), "staged"));
        s->_applyImageTo(row, QByteArray("a new face"));
        QVERIFY(!s->_imageStaged.contains(row.key));
        s->_removeImage(row);
        QVERIFY(!row.hasImage && row.image.isEmpty());
        QCOMPARE(bpRowActionsRead(s->_imgAddress(row)), face);
        QVERIFY(!QFile::exists(s->_imgWorkAddress(row)));
        QVERIFY(s->_imageRemoved.isEmpty());
    }

    void columnTools()
    {
        TestAccount account(nextUser());
        auto s = edited();
        BPRow &ali = *s->row(0);
        BPRow &mina = *s->row(1);
        QSignalSpy notices(s.get(), &_ActivityBulkPersonState::notice);
        // The first row's effective value: the stored address, repeated down.
        s->_fillDown(col("address"));
        QCOMPARE(s->_typed(mina, col("address")), QStringLiteral("تهران"));
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("مقدار ستون «آدرس» کپی شد"));
        // Copying: typed, else stored, empty when cleared.
        s->_markClear(ali, col("phone"));
        QCOMPARE(s->_copyColumn(col("phone")), QStringLiteral("تلفن\r\n\r\n09122222222"));
        // Clearing marks stored values to be emptied; on the selected rows only when any.
        s->_setSelected(ali, true);
        s->_clearColumn(col("address"));
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(ali, col("address"))));
        QCOMPARE(s->_typed(mina, col("address")), QStringLiteral("تهران"));
        // Pasting is add mode's.
        const QString before = bpRowActionsRows(*s);
        s->_pasteColumn(col("phone"), QStringLiteral("1\n2"));
        QCOMPARE(bpRowActionsRows(*s), before);

        auto a = added(1);
        QSignalSpy addNotices(a.get(), &_ActivityBulkPersonState::notice);
        a->_pasteColumn(col("phone"), QStringLiteral("تلفن\n0911\n\n0912\n0913"));
        // Every line counts, the empty one too, from the grid's first row down; one empty row after.
        QCOMPARE(a->rowCount(), 5);
        QCOMPARE(a->_typed(*a->row(0), col("phone")), QStringLiteral("0911"));
        QCOMPARE(a->_typed(*a->row(1), col("phone")), QString());
        QCOMPARE(a->_typed(*a->row(3), col("phone")), QStringLiteral("0913"));
        QCOMPARE(noticesOf(addNotices).last(), QStringLiteral("4 سلول پر شد"));
        a->_pasteColumn(col("phone"), QStringLiteral("  \n "));
        QCOMPARE(noticesOf(addNotices).last(), QStringLiteral("کلیپ‌بورد خالی است"));
    }
};

QTEST_GUILESS_MAIN(tst_BulkPersonRowActions)
#include "tst_bulk_person_row_actions.moc"
