#pragma once

#include "core/JsonText.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// The extra fields held as one JSON object in a table's `details` column.
namespace JsonDetails {

// Members in their stored order. A member whose value is null stands for "remove this key"
// when the map is used as the changes of merge.
class Map
{
public:
    Map() = default;
    Map(std::initializer_list<QPair<QString, JsonValue>> members);

    bool contains(const QString &key) const;
    // The key's value; a null value when the key is missing.
    JsonValue value(const QString &key) const;
    // Replaces the value in place, or appends a new key.
    void set(const QString &key, const JsonValue &value);
    void remove(const QString &key);
    bool isEmpty() const { return m_members.isEmpty(); }
    int size() const { return int(m_members.size()); }
    const JsonValue::Members &members() const { return m_members; }
    QString encode() const;

private:
    JsonValue::Members m_members;
};

// Empty, blank, invalid JSON or JSON that is not an object give an empty map.
Map read(const QString &text);

// A value as text: a string as it is, a number or boolean in its text form, null as nothing, a
// nested list or object as its JSON text.
QString textForm(const JsonValue &v);

// A scalar as the text it travels as: a string as it stands, a number as it was written (its
// shortest form when it came without its text), a boolean as `yes` or `no`; nullopt for null, a
// list or an object.
std::optional<QString> scalarText(const JsonValue &v, const QString &yes, const QString &no);

// The key's value converted to T (qint64, int, double, bool or QString), or def.
template <typename T>
T extract(const Map &map, const QString &key, T def);

template <>
qint64 extract<qint64>(const Map &map, const QString &key, qint64 def);
template <>
int extract<int>(const Map &map, const QString &key, int def);
template <>
double extract<double>(const Map &map, const QString &key, double def);
template <>
bool extract<bool>(const Map &map, const QString &key, bool def);
template <>
QString extract<QString>(const Map &map, const QString &key, QString def);

// Applies the changes in their order (a null value removes the key) and returns compact JSON.
QString merge(const QString &text, const Map &changes);

} // namespace JsonDetails
