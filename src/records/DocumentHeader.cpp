#include "records/DocumentHeader.h"

#include "core/AppEvents.h"
#include "db/DB.h"
#include "db/TableTail.h"
#include "records/PersonLink.h"

#include <algorithm>
#include <functional>

namespace DocumentHeader {

QList<Colume> columns(const Tables &table, const QList<Colume> &middle)
{
    QList<Colume> list{
        {QStringLiteral("id"), table.INTEGER_PRIMARY_KEY},   {table.tableName() + QStringLiteral("_id"), table.INTEGER},
        {DocumentHeaderColumns::BUYER_ID, table.INTEGER},    {DocumentHeaderColumns::SELLER_ID, table.INTEGER},
        {DocumentHeaderColumns::AMOUNT, table.TEXT_DEFAULT},
    };
    list += middle;
    list.append({DocumentHeaderColumns::INFO, table.TEXT_DEFAULT});
    list.append({DocumentHeaderColumns::DATE_TIME, table.TEXT_DEFAULT});
    TableTail::append(list, table, TableTail::MustUpdate | TableTail::Year);
    return list;
}

void remove(const QString &table, qint64 id, const std::function<void()> &removeHanging)
{
    const qint64 person = std::max(Tables::getIntValue(table, DocumentHeaderColumns::BUYER_ID, id),
                                   Tables::getIntValue(table, DocumentHeaderColumns::SELLER_ID, id));
    {
        // Everything hanging on the document, in any fiscal year: one of an earlier year (or one
        // edited after the year changed) has rows that carry another year.
        Transaction unit;
        removeHanging();
        DB::softDelete(table, {{table + QStringLiteral("_id"), id}}, true);
        // The flag outlives a crash before the recomputation below: start-up catches up.
        if (person > 0)
            Tables::mustUpdate(QStringLiteral("person"), person);
        unit.commit();
    }
    AppEvents::sendDocumentsChanged();
    PersonLink::update(person);
}

} // namespace DocumentHeader
