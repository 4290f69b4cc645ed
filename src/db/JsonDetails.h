#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// A JSON value that keeps the member order of objects and tells integers from decimal numbers,
// so that a stored text reads back and writes out byte for byte (2.0 stays 2.0, members keep
// their places). QJsonDocument can do neither.
class JsonValue
{
public:
    enum Kind { Null, Bool, Int, Double, String, Array, Object };
    using Members = QList<QPair<QString, JsonValue>>;

    JsonValue() = default;
    JsonValue(bool b);
    JsonValue(int i);
    JsonValue(qint64 i);
    JsonValue(double d);
    JsonValue(const QString &s);
    JsonValue(const char *s);
    static JsonValue array(QList<JsonValue> items);
    static JsonValue object(Members members);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Null; }
    bool isNumber() const { return m_kind == Int || m_kind == Double; }
    bool toBool() const { return m_bool; }
    qint64 toInt() const { return m_int; }
    double toDouble() const { return m_kind == Int ? double(m_int) : m_double; }
    QString toString() const { return m_string; }
    const QList<JsonValue> &items() const;
    const Members &members() const;

    // Compact JSON, as the stored columns hold it.
    QString encode() const;

    bool operator==(const JsonValue &other) const;

private:
    Kind m_kind = Null;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    std::shared_ptr<QList<JsonValue>> m_items;
    std::shared_ptr<Members> m_members;
};

// Parses strict JSON; false on any error.
bool parseJson(const QString &text, JsonValue &out);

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

// The key's value converted to T (qint64, int, double, bool or QString), or def.
template <typename T>
T extract(const Map &map, const QString &key, T def);

template <> qint64 extract<qint64>(const Map &map, const QString &key, qint64 def);
template <> int extract<int>(const Map &map, const QString &key, int def);
template <> double extract<double>(const Map &map, const QString &key, double def);
template <> bool extract<bool>(const Map &map, const QString &key, bool def);
template <> QString extract<QString>(const Map &map, const QString &key, QString def);

// Applies the changes in their order (a null value removes the key) and returns compact JSON.
QString merge(const QString &text, const Map &changes);

// The text form a double takes in stored JSON and decimal columns: shortest round-trip digits,
// whole numbers with ".0", exponent form outside 1e-6 … 1e21.
QString doubleText(double d);

} // namespace JsonDetails
