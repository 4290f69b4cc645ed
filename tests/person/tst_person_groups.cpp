/*
 * Checks how person groups are created, removed and read, working on the person_group table of a
 * fresh account per test. Rows are inserted directly and then removed or read through PersonGroup,
 * so the tests pin down the stored flags as well as the returned values. Removal only sets a flag:
 * lookups by id still find such a group, while the cached list drops it at the next reload.
 */
#include "TestAccount.h"

#include "person/PersonGroup.h"

#include <QtTest>

using namespace testdb;

class TestPersonGroups : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // A new name per account gives every test a database holding just the two default groups,
    // which the counts below rely on.
    QString nextUser() { return QStringLiteral("groups_%1").arg(++serial); }

    // Writes the row directly, stamped with the user. The parent is stored as text, empty for a
    // top-level group, and the emoji is the same for all so that it can be checked after a read.
    static qint64 group(const QString &name, const QString &type, const QString &parent = {})
    {
        return DB::insert("person_group", {{"name", name}, {"type", type}, {"parent", parent}, {"emoji", "🙂"}},
                          true);
    }

private slots:
    void freshDatabaseHoldsTheTwoDefaultGroups()
    {
        TestAccount acc(nextUser());
        QCOMPARE(count("person_group"), qint64(2));
        for (const auto &[id, name] : {std::pair{1, "مشتری"}, std::pair{2, "فروشنده"}}) {
            const QVariantMap r = row("person_group", QStringLiteral("person_group_id = %1").arg(id));
            QCOMPARE(r.value("name").toString(), QString::fromUtf8(name));
            QCOMPARE(r.value("type").toString(), QStringLiteral("3"));
            QCOMPARE(r.value("insert_by_user").toString(), QStringLiteral("SYSTEM"));
            QCOMPARE(r.value("update_by_user").toString(), QStringLiteral("SYSTEM"));
            // The defaults count as already sent, unlike a user's change, which resets the flag to
            // 0 as the removal test below shows.
            QCOMPARE(r.value("send_to_server").toInt(), 1);
        }
        const PersonGroup_i g = PersonGroup::getInstance(2);
        QCOMPARE(g.person_group_id, qint64(2));
        QCOMPARE(g.type, qint64(3));
    }

    void removedGroupOneKeepsTheDefaultsAway()
    {
        TestAccount acc(nextUser());
        // The two defaults disappear in different ways: group 1 keeps its row with the remove
        // flag, group 2 loses its row. The flagged row must be enough to stop both from being
        // created again.
        DB::softDelete("person_group", {{"person_group_id", qint64(1)}}, false);
        DB::db().exec("DELETE FROM person_group WHERE person_group_id = 2");
        PersonGroup::createDefGroups();
        QCOMPARE(count("person_group"), qint64(1));
        QCOMPARE(count("person_group", "remove = 0"), qint64(0));
    }

    void removingAParentTakesItsChildren()
    {
        TestAccount acc(nextUser());
        // Type 1 is the kind whose removal reaches its children. A type 3 group can also be named
        // as a parent, but removing it leaves the child alone.
        const qint64 parent = group("والد", "1");
        const qint64 child = group("فرزند", "3", QString::number(parent));
        const qint64 plain = group("ساده", "3");
        const qint64 plainChild = group("زیر ساده", "3", QString::number(plain));
        acc.resetSyncStarts();
        PersonGroup::remove(plain);
        QCOMPARE(Tables::getIntValue("person_group", "remove", plain), qint64(1));
        QCOMPARE(Tables::getIntValue("person_group", "remove", plainChild), qint64(0));
        PersonGroup::remove(parent);
        QCOMPARE(Tables::getIntValue("person_group", "remove", parent), qint64(1));
        QCOMPARE(Tables::getIntValue("person_group", "remove", child), qint64(1));
        // The child was changed by the cascade, so it too has to be marked as not yet sent.
        QCOMPARE(Tables::getIntValue("person_group", "send_to_server", child), qint64(0));
        // Two remove calls give two starts; the child taken along with its parent adds none.
        QCOMPARE(acc.syncStarts(), 2);
        // Removed groups still show wherever a person names them.
        QCOMPARE(PersonGroup::getName(parent), QStringLiteral("والد"));
        QCOMPARE(PersonGroup::getEmoji(child), QStringLiteral("🙂"));
        QCOMPARE(PersonGroup::getType(parent), qint64(1));
    }

    void missingGroupIsEmpty()
    {
        TestAccount acc(nextUser());
        // An id without a row yields an empty group with zero ids instead of an error, and the
        // single-value getters follow suit.
        const PersonGroup_i g = PersonGroup::getInstance(987654);
        QCOMPARE(g.person_group_id, qint64(0));
        QVERIFY(g.name.isEmpty() && g.emoji.isEmpty());
        QCOMPARE(g.type, qint64(0));
        QCOMPARE(PersonGroup::getName(987654), QString());
        QCOMPARE(PersonGroup::getType(987654), qint64(0));
    }

    void cachedListMissesNewGroupsUntilReload()
    {
        TestAccount acc(nextUser());
        const QList<PersonGroup_i> &first = PersonGroup::getPersonGroupArray(true);
        QCOMPARE(first.size(), 2);
        const qint64 added = group("تازه", "3");
        // Without the reload argument the list stays at two although the table now has three
        // groups.
        QCOMPARE(PersonGroup::getPersonGroupArray().size(), 2);
        // The same list object is returned, not a copy, so a reference kept by a caller can change
        // when the list is reloaded.
        QCOMPARE(&PersonGroup::getPersonGroupArray(), &first);
        const QList<PersonGroup_i> &again = PersonGroup::getPersonGroupArray(true);
        QCOMPARE(again.size(), 3);
        QCOMPARE(again.last().person_group_id, added);
        QCOMPARE(again.last().emoji, QStringLiteral("🙂"));
        PersonGroup::remove(added);
        // The row is still in the table with its remove flag; the reload leaves it out.
        QCOMPARE(PersonGroup::getPersonGroupArray(true).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPersonGroups)
#include "tst_person_groups.moc"
