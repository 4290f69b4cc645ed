/*
 * Defines the person_group table, seeds its default groups, and reads, caches and soft-deletes
 * groups. The list readers leave out removed rows, while getInstance finds a row by id whether
 * removed or not. Neither createDefGroups nor remove touches the cached list, so the change shows
 * there only after a call with mustReload.
 */
#include "person/PersonGroup.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/TableTail.h"

#include <optional>

QList<Colume> PersonGroup::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {TYPE, TEXT_DEFAULT},
        {PARENT, TEXT_DEFAULT},
        {EMOJI, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

void PersonGroup::createDefGroups()
{
    // Does not look at the remove column, so a soft-deleted default group counts as present and is
    // not added a second time.
    const auto exists = [](qint64 id) {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT 1 FROM person_group WHERE person_group_id = ? LIMIT 1"));
        st.bind(1, id);
        return st.step();
    };
    if (exists(1))
        return;
    Transaction unit;
    const auto add = [](qint64 id, const QString &name) {
        KeyValues values{{ID, id}, {NAME, name}, {TYPE, qint64(3)}};
        DefaultRows::addSystemUser(values);
        DB::insert(TABLE, values, false);
    };
    add(1, QStringLiteral("مشتری"));
    if (!exists(2))
        add(2, QStringLiteral("فروشنده"));
    unit.commit();
}

// Both SELECTs that feed this must keep the column order id, name, emoji, type. The type column is
// text, hence the conversion.
static PersonGroup_i groupFrom(const SqlStatement &st)
{
    PersonGroup_i g;
    g.person_group_id = st.int64(0);
    g.name = st.text(1);
    g.emoji = st.text(2);
    g.type = Test::tInt(st.text(3));
    return g;
}

const QList<PersonGroup_i> &PersonGroup::getPersonGroupArray(bool mustReload)
{
    // The returned reference points into this static, so a reload changes what earlier callers
    // hold; copy the list to keep it.
    static std::optional<QList<PersonGroup_i>> cache;
    if (mustReload)
        cache.reset();
    if (!cache)
        cache = readPersonGroups();
    return *cache;
}

QList<PersonGroup_i> PersonGroup::readPersonGroups()
{
    QList<PersonGroup_i> groups;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT person_group_id, name, emoji, type FROM person_group WHERE remove = 0"));
    while (st.step())
        groups << groupFrom(st);
    return groups;
}

PersonGroup_i PersonGroup::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT person_group_id, name, emoji, type FROM person_group WHERE person_group_id = ? LIMIT 1"));
    st.bind(1, id);
    return st.step() ? groupFrom(st) : PersonGroup_i{};
}

QString PersonGroup::getName(qint64 id) { return getStringValue(TABLE, NAME, id); }
QString PersonGroup::getEmoji(qint64 id) { return getStringValue(TABLE, EMOJI, id); }
qint64 PersonGroup::getType(qint64 id) { return getIntValue(TABLE, TYPE, id); }

void PersonGroup::remove(qint64 id)
{
    Transaction unit;
    DB::softDelete(TABLE, {{ID, id}}, true);
    // The parent column is text, so the id is compared as text. One transaction covers the group
    // and its children.
    if (getType(id) == 1)
        DB::softDelete(TABLE, {{PARENT, QString::number(id)}}, true);
    unit.commit();
}
