#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// One column/value pair: the values and the conditions of every row write.
// The value is text, an integer or a decimal number, or absent (an invalid QVariant).
struct KeyValue
{
    QString name;
    QVariant value;

    KeyValue() = default;
    KeyValue(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) { }
    KeyValue(QString n, const QString &v) : name(std::move(n)), value(v) { }
    KeyValue(QString n, const char *v) : name(std::move(n)), value(QString::fromUtf8(v)) { }
    KeyValue(QString n, qint64 v) : name(std::move(n)), value(v) { }
    KeyValue(QString n, int v) : name(std::move(n)), value(qint64(v)) { }
    KeyValue(QString n, double v) : name(std::move(n)), value(v) { }

    bool isAbsent() const { return !value.isValid() || value.isNull(); }

    // The value's text form: text unchanged, integers in decimal digits, a decimal number in
    // its shortest round-trip form with ".0" on whole numbers (12000.0), never with an
    // exponent, absent as "null". An infinite or not-a-number value throws DbError (NotFinite).
    QString text() const { return textOf(value); }
    static QString textOf(const QVariant &value);
    static QString doubleText(double d);

    // {"name": value}; a list of pairs encodes as an array of such one-member objects.
    QJsonObject toJson() const;
    static QJsonArray toJson(const QList<KeyValue> &pairs);

    // True when a pair has exactly this column name (case-sensitive).
    static bool isArrayHaveKey(const QList<KeyValue> &pairs, const QString &name);
    // The pair of that name, or null.
    static KeyValue *find(QList<KeyValue> &pairs, const QString &name);
    static const KeyValue *find(const QList<KeyValue> &pairs, const QString &name);
};

using KeyValues = QList<KeyValue>;
