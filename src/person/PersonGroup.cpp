#include "person/PersonGroup.h"

#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/TableTail.h"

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
    const auto exists = [](qint64 id) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT 1 FROM person_group WHERE person_group_id = ? LIMIT 1"));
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
