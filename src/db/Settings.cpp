/*
 * Reads and writes settings as text rows looked up by key. The typed getters go through readValue
 * and turn the text into a number or boolean; the setters turn their value into text and end in
 * writeSetting, which updates the key's row or inserts one. repairIdIssue works on the table
 * directly, outside that path.
 */
#include "db/Settings.h"

#include "db/DB.h"
#include "db/DbNumbers.h"

#include <algorithm>

QList<Colume> Settings::first_columes() const
{
    // This table lists insert_time_milli before update_time_milli; stored databases have it so.
    return {
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {KEY, TEXT_DEFAULT},
        {VALUE, TEXT_DEFAULT},
        {QStringLiteral("send_to_server"), INTEGER_DEFAULT},
        {QStringLiteral("insert_time_milli"), TEXT_DEFAULT},
        {QStringLiteral("update_time_milli"), TEXT_DEFAULT},
        {QStringLiteral("update_by_user"), TEXT_DEFAULT},
        {QStringLiteral("insert_by_user"), TEXT_DEFAULT},
        {QStringLiteral("remove"), INTEGER_DEFAULT},
        {QStringLiteral("must_update"), INTEGER_DEFAULT},
    };
}

bool Settings::readValue(const QString &key, QString &value)
{
    if (!DB::isOpen())
        return false;
    // Should a key have several rows, the one with the lowest id wins, so repeated reads agree on
    // the same row.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT setting_value FROM setting WHERE setting_key = ? ORDER BY id LIMIT 1"));
    st.bind(1, key);
    if (!st.step())
        return false;
    value = st.text(0);
    return true;
}

QString Settings::getString(const QString &key, const QString &defValue)
{
    QString v;
    if (!readValue(key, v) || v.isEmpty())
        return defValue;
    return v;
}

qint64 Settings::getInt(const QString &key, qint64 defValue)
{
    QString v;
    // The default stands for a missing row or a closed database; unlike in getString, an empty
    // stored text does not bring it back but goes to the conversion.
    if (!readValue(key, v))
        return defValue;
    return DbNumbers::toInt(v);
}

bool Settings::getBoolean(const QString &key, bool defValue)
{
    QString v;
    if (!readValue(key, v))
        return defValue;
    return v == QLatin1String("true");
}

namespace {
void writeSetting(const QString &key, const QString &value, bool sendServer, bool startSync)
{
    SqlConnection &c = DB::db();
    SqlStatement st = c.prepare(QStringLiteral("SELECT 1 FROM setting WHERE setting_key = ? LIMIT 1"));
    st.bind(1, key);
    const bool exists = st.step();
    // Ends the read before the write below: st lives until the end of the function and would
    // otherwise stay open on the table being changed.
    st.reset();
    using S = Settings;
    if (!exists) {
        KeyValues values{{S::KEY, key}, {S::VALUE, value}};
        DB::insert(S::TABLE, values, sendServer, startSync);
    } else {
        DB::update(S::TABLE, {{S::KEY, key}, {S::VALUE, value}}, {{S::KEY, key}}, sendServer);
    }
}
} // namespace

void Settings::setLocalString(const QString &key, const QString &value) { writeSetting(key, value, false, false); }

void Settings::setString(const QString &key, const QString &value, bool sendServer)
{
    writeSetting(key, value, sendServer, true);
}

void Settings::setInt(const QString &key, qint64 value) { setString(key, QString::number(value), true); }

void Settings::setBoolean(const QString &key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"), true);
}

void Settings::repairIdIssue()
{
    SqlConnection &c = DB::db();
    QList<qint64> missing;
    {
        // The row ids are collected first and the statement is given back at the end of the block,
        // so no read is still walking the table while the loop below updates it.
        SqlStatement st = c.prepare(QStringLiteral("SELECT id, setting_id FROM setting"));
        while (st.step())
            if (DbNumbers::toInt(st.text(1)) == 0)
                missing.append(st.int64(0));
    }
    if (missing.isEmpty())
        return;
    // The new ids are written as one unit: if an update throws, commit() is not reached.
    Transaction unit;
    for (qint64 rowId : missing) {
        const qint64 id = DB::generateRandomNumber(TABLE);
        SqlStatement up = c.prepare(QStringLiteral("UPDATE setting SET setting_id = ? WHERE id = ?"));
        up.bind(1, id).bind(2, rowId);
        up.exec();
    }
    unit.commit();
}

int Settings::birthdayAlertDays()
{
    // A stored 45 gives 30, a stored -2 gives 0, and no row gives 3. Clamping happens in 64 bits,
    // before the cast, so a huge stored number cannot wrap into the range.
    return int(std::clamp<qint64>(getInt(QStringLiteral("birthday_alert_days"), 3), 0, 30));
}

int Settings::chequeDueAlertDays()
{
    return int(std::clamp<qint64>(getInt(QStringLiteral("cheque_due_alert_days"), 5), 0, 30));
}
