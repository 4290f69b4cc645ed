/*
 * Drives the person grid's state object straight through its methods, with real rows in a test
 * account's database and no user interface. Each test opens an account under a new user name, puts
 * persons in, builds a state from a list of ids and calls initState before it edits cells or adds
 * rows. A list with ids gives edit mode, where changed cells are counted; an empty one gives add
 * mode, where named rows are counted. The random source and the load probe are static hooks shared
 * by the whole run, so cleanup takes them off after each test.
 */
#include "TestAccount.h"

#include "account/Access.h"
#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPColumns.h"
#include "core/Login.h"
#include "db/DB.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Dereferences the lookup at once, so the key must be one that byKey finds; tests for unknown keys
// call byKey themselves.
BPColumn col(const QString &key) { return *BPColumns::byKey(key); }

// Keeps the order of the columns, so a comparison with a string list checks order as well as
// content.
QStringList keysOf(const QList<BPColumn> &cols)
{
    QStringList out;
    for (const BPColumn &c : cols)
        out << c.key;
    return out;
}

// The extra fields come by value because the id and the name are appended to them here. A test
// passes just the fields it cares about, such as a stored phone or the remove mark.
qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// The test runner turns debug output off; the log line of a failed load is checked all the same.
QLoggingCategory::CategoryFilter g_bpPreviousFilter = nullptr;
// The earlier filter runs first and decides for every category; the default category is then
// switched on again on top of that. In the other order the earlier filter could turn it off once
// more. The null check covers a call made while installFilter is still running, before its return
// value has been stored.
void bpEnableDebug(QLoggingCategory *category)
{
    if (g_bpPreviousFilter)
        g_bpPreviousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

// Qt Test runs the private slots; a slot whose name ends in _data supplies the rows for the test
// of the same name, which then runs once per row. env is a member, so it stands for as long as the
// test object does.
class tst_BulkPersonRows : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // The number goes up with every call, so each data row also gets a name of its own: persons
    // 7001 and 7002 can be inserted again for each row of editBookkeeping.
    QString nextUser() { return QStringLiteral("bulk_person_rows_%1").arg(++serial); }

private slots:
    void initTestCase() { g_bpPreviousFilter = QLoggingCategory::installFilter(bpEnableDebug); }

    void cleanup()
    {
        // Both hooks would otherwise reach into the next test. The probes capture a local counter
        // by reference, and that counter is gone once its test has returned.
        DB::setRandomSource({});
        _ActivityBulkPersonState::setLoadProbe({});
    }

    void catalogue()
    {
        BPColumns::resetCaches();
        QCOMPARE(keysOf(BPColumns::all()),
                 QStringList({"person_group", "birthday", "phone", "address", "postal_code", "location",
                              "code_shenase_meli", "code_eghtesadi", "__debt", "link", "info"}));
        const BPColumn phone = col("phone");
        QVERIFY(phone.isPhone && phone.isTextInput() && phone.isTextValue());
        QCOMPARE(phone.maxLen, 60);
        QCOMPARE(phone.groupTitle, QStringLiteral("تماس و نشانی"));
        QVERIFY(col("address").isTextValue() && !col("address").isTextInput());
        QVERIFY(!col("person_group").isTextValue());
        QCOMPARE(col("info").maxLen, 2000);
        QCOMPARE(col("person_group").maxLen, 0);
        QVERIFY(col("__debt").isVirtual() && col("__debt").type == BPType::number);
        // The bool results are added up as 0 or 1, which proves that phone is the one phone column
        // and __debt the one virtual column.
        int phones = 0, virtuals = 0;
        for (const BPColumn &c : BPColumns::all()) {
            phones += c.isPhone;
            virtuals += c.isVirtual();
        }
        QCOMPARE(phones, 1);
        QCOMPARE(virtuals, 1);
        // The name column is no part of the catalogue, yet found by its key.
        const auto name = BPColumns::byKey("name");
        QVERIFY(name);
        QCOMPARE(name->title, QStringLiteral("نام شخص"));
        QCOMPARE(name->width, 190.0);
        QCOMPARE(name->maxLen, 200);
        QVERIFY(!BPColumns::byKey("nope"));
        QVERIFY(!BPColumns::byKey("product_code"));
    }

    void columnsByMode_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addRow("add") << false;
        QTest::addRow("edit") << true;
    }
    void columnsByMode()
    {
        QFETCH(bool, edit);
        TestAccount account(nextUser());
        if (edit)
            addPerson(7000, QStringLiteral("علی"));
        // The id list alone picks the mode: one id means edit, no ids means add.
        _ActivityBulkPersonState s(edit ? QList<qint64>{7000} : QList<qint64>{});
        s.initState();
        QCOMPARE(s._isEdit(), edit);
        QCOMPARE(keysOf(s._availableColumns()).contains("__debt"), !edit);
        // The catalogue has 11 columns. Edit mode offers all but __debt, hence 10, while
        // _allColumns still holds __debt in both modes.
        QCOMPARE(s._availableColumns().size(), edit ? 10 : 11);
        QVERIFY(keysOf(s._allColumns()).contains("__debt"));
        // The name column stands in front here although the catalogue does not list it.
        QCOMPARE(s._allColumns().first().key, QStringLiteral("name"));
        QCOMPARE(keysOf(s._columns), QStringList({"person_group", "phone", "address"}));
        QCOMPARE(s.rowCount(), edit ? 1 : 0);
    }

    // Edit mode: what the user did to one cell of a loaded person, and what that means for the
    // change count and for the value a save sees.
    void editBookkeeping_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("cleared");
        QTest::addRow("untouched") << "x"
                                   << "" << false << 0 << "x" << false;
        QTest::addRow("stored typed again") << "0912"
                                            << "type:0912" << false << 0 << "0912" << false;
        // The comparison with the stored value ignores outer spaces, so this is no change, yet the
        // effective value keeps the text as typed.
        QTest::addRow("stored typed with spaces") << "0912"
                                                  << "type: 0912 " << false << 0 << " 0912 " << false;
        QTest::addRow("another value") << "0912"
                                       << "type:0935" << true << 1 << "0935" << false;
        QTest::addRow("emptied by clear") << "x"
                                          << "clear" << true << 1 << "" << true;
        // Clearing a cell that has nothing stored leaves neither a mark nor a change.
        QTest::addRow("empty stored, cleared") << ""
                                               << "clear" << false << 0 << "" << false;
        // Typing after a clear takes the mark off again, so the new text wins and the cell still
        // counts once.
        QTest::addRow("cleared then typed") << "x"
                                            << "clear,type:y" << true << 1 << "y" << false;
        QTest::addRow("cleared then set") << "x"
                                          << "clear,set:y" << true << 1 << "y" << false;
        QTest::addRow("cleared, stored typed") << "x"
                                               << "clear,type:x" << false << 0 << "x" << false;
        // Deleting typed text is not the same as clearing: the cell falls back to the stored x.
        // Only _markClear empties a stored value.
        QTest::addRow("typed then deleted") << "x"
                                            << "type:y,type:" << false << 0 << "x" << false;
        // A picture adds one to the count of its row without marking the postal code as changed,
        // hence false beside 1.
        QTest::addRow("picture") << "x"
                                 << "picture" << false << 1 << "x" << false;
    }
    void editBookkeeping()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(bool, changed);
        QFETCH(int, count);
        QFETCH(QString, saved);
        QFETCH(bool, cleared);
        TestAccount account(nextUser());
        addPerson(7001, QStringLiteral("علی"), {KeyValue(QStringLiteral("postal_code"), stored)});
        addPerson(7002, QStringLiteral("رضا"), {KeyValue(QStringLiteral("postal_code"), QStringLiteral("1"))});
        _ActivityBulkPersonState s({7001, 7002});
        s.initState();
        QCOMPARE(s.rowCount(), 2);
        // The spy starts after initState, so it records just the signals that the steps below
        // cause.
        QSignalSpy counts(&s, &_ActivityBulkPersonState::filledCountChanged);
        BPRow &r = *s.row(0);
        QVERIFY(!r.isNew);
        const BPColumn c = col("postal_code");
        QCOMPARE(s._current(r, c), stored);
        // An action is a comma-separated list of steps: "clear,type:y" clears the cell and then
        // types y. Empty parts are skipped, so the empty action of the untouched row does nothing.
        for (const QString &step : action.split(',', Qt::SkipEmptyParts)) {
            if (step == "clear")
                s._markClear(r, c);
            else if (step == "picture")
                s._setPicture(r, QByteArray("jpeg"));
            else if (step.startsWith("type:"))
                s._setFromEditor(r, c, step.mid(5));
            else if (step.startsWith("set:"))
                s._set(r, c, step.mid(4));
        }
        QCOMPARE(s._isChanged(r, c), changed);
        // Marks are kept in one set for the whole grid, under a key made from the row and the
        // column.
        QCOMPARE(s._cleared.contains(_ActivityBulkPersonState::_ck(r, c)), cleared);
        QCOMPARE(s._changedCount(), count);
        QCOMPARE(s.filledCount(), count);
        QCOMPARE(s._effective(r, c), saved);
        // The notifier spoke last with the count it ends on.
        if (!counts.isEmpty())
            QCOMPARE(counts.last().first().toInt(), count);
        // The other person is untouched whatever happened here.
        QVERIFY(!s._isChanged(*s.row(1), c));
        // A loaded person is always a filled row.
        QVERIFY(s._isRowFilled(*s.row(1)));
    }

    void countFollowsCellsNotRows()
    {
        TestAccount account(nextUser());
        addPerson(7101, QStringLiteral("علی"), {KeyValue(QStringLiteral("phone"), QStringLiteral("0912"))});
        addPerson(7102, QStringLiteral("رضا"));
        _ActivityBulkPersonState s({7101, 7102});
        s.initState();
        BPRow &a = *s.row(0);
        BPRow &b = *s.row(1);
        s._setFromEditor(a, col("phone"), "0935");
        s._setFromEditor(a, s._nameColumn, "علی‌رضا");
        s._setFromEditor(b, col("link"), "https://x.ir");
        s._markClear(a, col("address")); // nothing stored: no change
        // The three are the phone and the name of the first person and the link of the second:
        // cells are counted, not the two rows.
        QCOMPARE(s.filledCount(), 3);
        s._setFromEditor(a, col("phone"), "0912"); // back to the stored phone
        QCOMPARE(s.filledCount(), 2);
        QCOMPARE(s._changedCount(), 2);
        // Dropping a row takes its marks with it.
        s._markClear(b, s._nameColumn);
        // The second person has a stored name, so clearing it is a change and joins the first
        // person's name and the second one's link.
        QCOMPARE(s.filledCount(), 3);
        // Copied before the removal, because the reference b must not be used once its row is
        // gone.
        const QString bKey = b.key;
        QVERIFY(s._cleared.contains(_ActivityBulkPersonState::_ck(b, s._nameColumn)));
        s.removeRowAt(1);
        QCOMPARE(s.rowCount(), 1);
        // Both changes of the second person leave with the row; the new name of the first is what
        // remains.
        QCOMPARE(s.filledCount(), 1);
        QVERIFY(!s._cleared.contains(bKey + "|name"));
        QVERIFY(!s.rowByKey(bKey));
        // The row left over keeps its address, so the reference a is still good after a later row
        // has been removed.
        QCOMPARE(s.rowByKey(a.key), &a);
        // Add mode counts named rows only.
        _ActivityBulkPersonState add;
        add.initState();
        add._addRows(3);
        add._setFromEditor(*add.row(0), col("phone"), "0912");
        // A phone without a name does not make a new row count, and neither does a name of spaces
        // only.
        QCOMPARE(add.filledCount(), 0);
        add._setFromEditor(*add.row(1), add._nameColumn, "  ");
        QCOMPARE(add.filledCount(), 0);
        add._setFromEditor(*add.row(1), add._nameColumn, "مینا");
        add._set(*add.row(2), add._nameColumn, "سارا");
        QCOMPARE(add.filledCount(), 2);
        // On a new row a clear just drops the typed name, as there is no stored value to empty.
        // The count goes from 2 to 1 and no mark is left.
        add._markClear(*add.row(2), add._nameColumn);
        QCOMPARE(add.filledCount(), 1);
        QVERIFY(add._cleared.isEmpty()); // a new row never marks
    }

    void loadPersons()
    {
        TestAccount account(nextUser());
        addPerson(7, QStringLiteral("هفت"), {KeyValue(QStringLiteral("phone"), QStringLiteral("0917"))});
        addPerson(8, QStringLiteral("هشت"));
        addPerson(9, QStringLiteral("نه"), {KeyValue(QStringLiteral("remove"), 1)});
        {
            // Just one of these ids gives a row: 7 is taken once though given twice, 0 and -3
            // belong to no person, 9 is marked as removed and 404 does not exist.
            _ActivityBulkPersonState s({7, 7, 0, 9, -3, 404});
            s.initState();
            QCOMPARE(s.rowCount(), 1);
            QCOMPARE(s.row(0)->id, qint64(7));
            QVERIFY(!s.row(0)->isNew);
            QCOMPARE(s._current(*s.row(0), col("phone")), QStringLiteral("0917"));
            QCOMPARE(s._current(*s.row(0), col("address")), QString()); // null reads as empty
            QCOMPARE(s.row(0)->stored.value("person_id").toLongLong(), qint64(7));
            QVERIFY(s._usedIds.contains(7));
            // A freshly loaded person has no changes, so the count starts at zero although the row
            // itself is a filled one.
            QCOMPARE(s.filledCount(), 0);
        }
        {
            _ActivityBulkPersonState s({8, 7});
            s.initState();
            QCOMPARE(s.rowCount(), 2);
            QCOMPARE(s.row(0)->id, qint64(8));
            QCOMPARE(s.row(1)->id, qint64(7));
            QVERIFY(s.row(0)->key != s.row(1)->key);
        }
        {
            // Nothing to load: an empty grid that never grows.
            _ActivityBulkPersonState s({0, 9});
            s.initState();
            QCOMPARE(s.rowCount(), 0);
            s._addRows(2);
            s._ensureTail();
            QCOMPARE(s.rowCount(), 0);
        }
    }

    void loadManyInOneQuery()
    {
        TestAccount account(nextUser());
        // One transaction around the 1200 inserts spares a commit for each of them.
        DB::begin();
        QList<qint64> ids;
        for (int i = 0; i < 1200; ++i) {
            addPerson(20000 + i, QStringLiteral("شخص %1").arg(i));
            // Prepending turns the list round: it starts with 21199 and ends with 20000, the
            // reverse of the order of insertion.
            ids.prepend(20000 + i);
        }
        DB::commit();
        int reads = 0;
        _ActivityBulkPersonState::setLoadProbe([&reads](qint64) { ++reads; });
        _ActivityBulkPersonState s(ids);
        s.initState();
        QCOMPARE(s.rowCount(), 1200);
        // The probe is called once per person read, however the reading is split up.
        QCOMPARE(reads, 1200);
        QCOMPARE(s.row(0)->id, qint64(21199)); // the order given, not the table's
        QCOMPARE(s.row(1199)->id, qint64(20000));
    }

    void loadFailureKeepsRowsRead()
    {
        TestAccount account(nextUser());
        for (qint64 id : {31, 32, 33})
            addPerson(id, QStringLiteral("شخص %1").arg(id));
        int reads = 0;
        _ActivityBulkPersonState::setLoadProbe([&reads](qint64) {
            // The throw comes at the third person, before that row is in the grid, so 31 and 32
            // stay and initState returns normally.
            if (++reads == 3)
                throw std::runtime_error("disk I/O error");
        });
        // Must be set before initState, which writes the line. Qt Test fails the test if the line
        // never comes, and it comes only with debug output switched on.
        QTest::ignoreMessage(QtDebugMsg, "bulk_person load : disk I/O error");
        _ActivityBulkPersonState s({31, 32, 33});
        s.initState();
        QCOMPARE(s.rowCount(), 2);
    }

    void rowKeysAndIds()
    {
        TestAccount account(nextUser());
        // Every draw gives the same id: the second row's id comes from the clock, past any id
        // a person holds.
        DB::setRandomSource([] { return quint64(5); });
        _ActivityBulkPersonState s;
        s.initState();
        // Read before any row is made, so it is a lower bound for an id taken from the clock. The
        // persons at clock + 1 and clock + 2 lie right where such an id may fall and have to be
        // stepped over.
        const qint64 clock = QDateTime::currentMSecsSinceEpoch();
        addPerson(clock + 1, QStringLiteral("ساعت"));
        addPerson(clock + 2, QStringLiteral("ساعت ۲"));
        s._addRows(2);
        QCOMPARE(s.rowCount(), 2);
        // The fixed draw of 5 becomes id 1005. The second row draws 1005 again, finds it in use
        // and falls back to the clock.
        QCOMPARE(s.row(0)->id, qint64(1005));
        QVERIFY(s.row(1)->id >= clock);
        QVERIFY(s.row(1)->id != clock + 1 && s.row(1)->id != clock + 2);
        QVERIFY(s.row(0)->key != s.row(1)->key);
        QVERIFY(s.row(0)->key.startsWith('r') && s.row(0)->key != s._bulkRow.key);
        QCOMPARE(s._bulkRow.id, qint64(0));
        // Id 0 is reported as existing, so it is never free for a new row; the bulk row carries
        // it.
        QVERIFY(s._idExists(0) && s._idExists(clock + 1) && !s._idExists(clock + 10'000'000));
        // A row made by another grid of the same run never repeats a key.
        _ActivityBulkPersonState other;
        other._addRows(1);
        QVERIFY(other.row(0)->key != s.row(0)->key && other.row(0)->key != s.row(1)->key);
    }

    void tailRow()
    {
        TestAccount account(nextUser());
        _ActivityBulkPersonState s;
        s.initState();
        // Two blank rows, so that the second is the last one and filling it calls for a new tail.
        s._addRows(2);
        // A picture alone fills a new row, and the row after it comes by itself.
        BPRow &last = *s.row(1);
        QVERIFY(!s._isRowFilled(last));
        s._setPicture(last, QByteArray("jpeg"));
        QVERIFY(s._isRowFilled(last));
        // The new tail comes a little later through the event loop, so the check is repeated until
        // the count is reached.
        QTRY_COMPARE(s.rowCount(), 3);
        s._setFromEditor(*s.row(2), col("address"), "تهران");
        QTRY_COMPARE(s.rowCount(), 4);
        // With the switch off, filling the last row adds nothing. The short wait gives a deferred
        // row the chance to turn up before the count is checked.
        s._autoAddRow = false;
        s._setFromEditor(*s.row(3), col("phone"), "0912");
        QTest::qWait(20);
        QCOMPARE(s.rowCount(), 4);
        // Edit mode never grows.
        addPerson(41, QStringLiteral("چهل و یک"));
        _ActivityBulkPersonState e({41});
        e.initState();
        e._setFromEditor(*e.row(0), col("phone"), "0912");
        e._setPicture(*e.row(0), QByteArray("jpeg"));
        // Asked for directly as well, so the fixed row count does not rest on the deferred call
        // alone.
        e._ensureTail();
        QTest::qWait(20);
        QCOMPARE(e.rowCount(), 1);
    }

    void rights()
    {
        TestAccount account(nextUser());
        addPerson(51, QStringLiteral("مال من"), {KeyValue(QStringLiteral("insert_by_user"), account.user)});
        addPerson(52, QStringLiteral("مال دیگری"),
                  {KeyValue(QStringLiteral("insert_by_user"), QStringLiteral("boss"))});
        addPerson(53, QStringLiteral("باز مال من"), {KeyValue(QStringLiteral("insert_by_user"), account.user)});
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("admin"), 0);
        // With the value 1 a marketer may edit persons whose insert_by_user is the login user: 51
        // and 53 pass and 52 is left out.
        Access::setValue(QStringLiteral("edit_person"), 1); // own persons only
        int left = -1;
        QCOMPARE(_ActivityBulkPersonState::_editableIds({51, 52, 53}, &left), QList<qint64>({51, 53}));
        // The out value counts the ids dropped: 1 of 3 here, all 3 once the right is 0.
        QCOMPARE(left, 1);
        Access::setValue(QStringLiteral("edit_person"), 0);
        QCOMPARE(_ActivityBulkPersonState::_editableIds({51, 52, 53}, &left), QList<qint64>());
        QCOMPARE(left, 3);
        Access::setValue(QStringLiteral("edit_person"), std::nullopt);
        Access::setValue(QStringLiteral("admin"), std::nullopt);
        Login::setLogAsMarketer(false);
        // Without the marketer login and the two values set above, who inserted the person no
        // longer matters.
        QCOMPARE(_ActivityBulkPersonState::_editableIds({51, 52, 53}, &left).size(), 3);
        QCOMPARE(left, 0);
    }

    void search()
    {
        TestAccount account(nextUser());
        addPerson(61, QStringLiteral("Ali Rezaei"),
                  {KeyValue(QStringLiteral("phone"), QStringLiteral("09121234567")),
                   KeyValue(QStringLiteral("code_shenase_meli"), QStringLiteral("0081234567"))});
        addPerson(62, QStringLiteral("مینا"));
        _ActivityBulkPersonState s({61, 62});
        s.initState();
        // Sets the search text and returns how many rows are visible, so each check below starts
        // from a list made anew.
        const auto shown = [&s](const QString &q) {
            s.setSearch(q);
            return int(s._visible().size());
        };
        QCOMPARE(shown(""), 2);
        QCOMPARE(shown(" ali "), 1); // the stored name, lower-cased
        // The digits occur in both the phone and the national id of the first person, who is still
        // listed once.
        QCOMPARE(shown("1234567"), 1); // the stored phone and national id
        // Persian digits in the search are matched against the Latin digits stored, so this finds
        // 09121234567.
        QCOMPARE(shown("۰۹۱۲"), 1); // Persian digits
        QCOMPARE(shown("00812"), 1);
        // Cleared, the stored phone finds nothing once the list is made again.
        s._markClear(*s.row(0), col("phone"));
        QCOMPARE(shown("0912"), 0);
        s._setFromEditor(*s.row(1), col("phone"), "0912555");
        // The match is the second person, whose typed phone is found before any save; the first
        // one's cleared phone stays out.
        QCOMPARE(shown("0912"), 1);
    }
};

// Starts a core application without a GUI, which still provides the event loop that the waiting
// checks need.
QTEST_GUILESS_MAIN(tst_BulkPersonRows)
#include "tst_bulk_person_rows.moc"
