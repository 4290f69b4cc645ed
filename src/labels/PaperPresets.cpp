/*
 * Keeps paper profiles as rows of the setting table: store writes one, row and liveRows fetch them
 * raw, read decodes one, and removeAll soft-deletes the live ones. With the database closed,
 * lookups come back empty and removeAll gives 0, just as when no row matches.
 */
#include "labels/PaperPresets.h"

#include "db/DB.h"
#include "db/Settings.h"
#include "db/SyncBatch.h"

namespace PaperPresets {

QString newKey() { return keyPrefix + QString::number(DB::generateRandomNumber(Settings::TABLE)); }

void store(const QString &key, const MyPaper &paper) { Settings::setString(key, MyPaper::encode({paper})); }

std::optional<Row> row(qint64 settingId, Rows which)
{
    if (!DB::isOpen())
        return std::nullopt;
    QString sql = QStringLiteral("SELECT setting_id, setting_key, setting_value FROM setting WHERE setting_id = ?");
    if (which == Rows::Live)
        sql += QStringLiteral(" AND remove = 0");
    // Should several rows share the setting_id, the lowest id is taken, so repeated reads agree.
    sql += QStringLiteral(" ORDER BY id LIMIT 1");
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, settingId);
    if (!st.step())
        return std::nullopt;
    return Row{st.int64(0), st.text(1), st.text(2)};
}

std::optional<MyPaper> read(qint64 settingId, Rows which)
{
    const std::optional<Row> r = row(settingId, which);
    if (!r)
        return std::nullopt;
    std::optional<MyPaper> paper = MyPaper::decodeFirst(r->value);
    // The id comes from the row asked for, whatever the decoded profile carried.
    if (paper)
        paper->id = settingId;
    return paper;
}

QList<Row> liveRows()
{
    QList<Row> out;
    if (!DB::isOpen())
        return out;
    // instr matches case-sensitively and finds the prefix anywhere in the key, not just at its
    // start.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT setting_id, setting_key, setting_value FROM setting WHERE remove = 0 AND instr(setting_key, ?) > 0 "
        "ORDER BY id"));
    st.bind(1, keyPrefix);
    while (st.step())
        out << Row{st.int64(0), st.text(1), st.text(2)};
    return out;
}

int removeAll()
{
    if (!DB::isOpen())
        return 0;
    // The batch ends after the unit: one run, once the rows are committed.
    SyncBatch batch;
    Transaction unit;
    // The list is complete before the first removal, so no query is still stepping through rows
    // being changed.
    const QList<Row> rows = liveRows();
    for (const Row &r : rows)
        DB::softDelete(Settings::TABLE, {{QStringLiteral("setting_id"), r.settingId}}, true);
    unit.commit();
    return int(rows.size());
}

} // namespace PaperPresets
