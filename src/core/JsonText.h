#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>

// Pieces for writing JSON texts whose member order is part of the stored form (QJsonDocument
// sorts members). Strings are escaped the way the server's and the older clients' encoder
// does: only quote, backslash and control characters; everything else as is, except a lone
// surrogate, which is written as U+FFFD.
namespace JsonText {

QString quote(const QString &text);
// A double as the stored texts write it: plain decimals with at least one fraction digit
// ("2.0"), exponent form only below 1e-6 or from 1e21; "NaN", "Infinity", "-Infinity".
QString number(double d);
inline QString boolean(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// Ids as one array ("[3,5,8]", in the order given), bound as a single statement value and read
// back with json_each: one statement for any number of ids.
QString idArray(const QList<qint64> &ids);
QString idArray(const QSet<qint64> &ids);

// QJsonDocument's reader drops a U+FEFF that opens a string, and its writer leaves U+FEFF raw.
// These two keep it: the reader first turns every raw U+FEFF inside a string into its escape
// (one that opens the whole text stays a byte-order mark), the writer escapes it on the way out.
QJsonDocument readDocument(const QByteArray &json, QJsonParseError *error = nullptr);
QByteArray writeDocument(const QJsonDocument &doc, QJsonDocument::JsonFormat format = QJsonDocument::Compact);

} // namespace JsonText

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
    // A number read from a text, written back as that text.
    static JsonValue number(qint64 i, const QString &text);
    static JsonValue number(double d, const QString &text);
    static JsonValue array(QList<JsonValue> items);
    static JsonValue object(Members members);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Null; }
    bool isNumber() const { return m_kind == Int || m_kind == Double; }
    bool toBool() const { return m_bool; }
    qint64 toInt() const { return m_int; }
    double toDouble() const { return m_kind == Int ? double(m_int) : m_double; }
    QString toString() const { return m_string; }
    // The number's text as read; empty for numbers made in the program.
    QString numberText() const { return m_numberText; }
    const QList<JsonValue> &items() const;
    const Members &members() const;
    // The first member of that name; none when the object has no such member or the value is no
    // object.
    const JsonValue *member(QStringView name) const;
    const JsonValue *member(QLatin1String name) const;

    // Compact JSON, as the stored columns hold it.
    QString encode() const;

    bool operator==(const JsonValue &other) const;

private:
    Kind m_kind = Null;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    QString m_numberText;
    std::shared_ptr<QList<JsonValue>> m_items;
    std::shared_ptr<Members> m_members;
};

// Parses strict JSON; false on any error. Lone surrogates in strings, raw or escaped, read as
// U+FFFD; numbers keep their text.
bool parseJson(const QString &text, JsonValue &out);
