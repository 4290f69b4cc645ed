#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// One stored row, column name -> value as SQLite holds it (NULL as an invalid QVariant): what
// the record readers (`getInstance`) fill their fields from.
struct StoredRow
{
    QHash<QString, QVariant> values;

    // Every column of the first row (in table order) whose business id ("<table>_id") is id,
    // soft-deleted rows included; nothing when there is none.
    static std::optional<StoredRow> read(const QString &table, qint64 id);

    // The value's text form as Tables::getStringValue gives it: NULL and absent columns as "".
    QString text(const QString &column) const;
    // True when the column holds this very integer (not a text or a decimal that reads so).
    bool isInteger(const QString &column, qint64 value) const;
};
