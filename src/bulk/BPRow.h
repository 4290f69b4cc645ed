#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstring>
#include <memory>

// A loaded person's row of table person, as the database returned it: the column names are
// shared by every row of one load, each row keeps its values packed in one buffer (integers and
// reals as their 8 bytes, texts as UTF-8) and makes a value only when it is asked for, so that
// loading thousands of persons costs little more than reading them.
class BPStored
{
public:
    using Names = std::shared_ptr<const QHash<QString, int>>;
    enum class Kind : char { Null = 'n', Integer = 'i', Real = 'r', Text = 't' };

    BPStored() = default;
    explicit BPStored(Names names) : m_names(std::move(names)) { }
    BPStored(Names names, const QList<QVariant> &values) : m_names(std::move(names))
    {
        for (const QVariant &v : values) {
            if (v.isNull() || !v.isValid())
                appendNull();
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                appendInteger(v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                appendReal(v.toDouble());
            else
                appendText(v.toString().toUtf8());
        }
    }

    // Filled column by column, in the order of the names.
    void appendNull() { push(Kind::Null, nullptr, 0); }
    void appendInteger(qint64 v) { push(Kind::Integer, reinterpret_cast<const char *>(&v), sizeof v); }
    void appendReal(double v) { push(Kind::Real, reinterpret_cast<const char *>(&v), sizeof v); }
    void appendText(QByteArrayView utf8) { push(Kind::Text, utf8.data(), utf8.size()); }
    void reserve(qsizetype columns, qsizetype bytes)
    {
        m_kinds.reserve(columns);
        m_ends.reserve(columns);
        m_bytes.reserve(bytes);
    }

    bool isEmpty() const { return m_kinds.isEmpty(); }
    bool contains(const QString &column) const { return m_names && m_names->contains(column); }
    // An invalid variant when the column is absent or its stored value is null (contains tells
    // them apart).
    QVariant value(const QString &column) const
    {
        const int i = indexOf(column);
        if (i < 0)
            return {};
        const char *at = m_bytes.constData() + begin(i);
        switch (Kind(m_kinds.at(i))) {
        case Kind::Null:
            return {};
        case Kind::Integer: {
            qint64 v = 0;
            std::memcpy(&v, at, sizeof v);
            return QVariant(v);
        }
        case Kind::Real: {
            double v = 0;
            std::memcpy(&v, at, sizeof v);
            return QVariant(v);
        }
        case Kind::Text:
            break;
        }
        return QVariant(QString::fromUtf8(at, m_ends.at(i) - begin(i)));
    }
    // The value as text: the empty text when absent or null.
    QString text(const QString &column) const
    {
        const QVariant v = value(column);
        return v.isNull() ? QString() : v.toString();
    }
    QStringList keys() const
    {
        QStringList out;
        if (!m_names)
            return out;
        out.resize(m_names->size());
        for (auto it = m_names->cbegin(); it != m_names->cend(); ++it)
            out[it.value()] = it.key();
        return out;
    }
    QVariantMap toMap() const
    {
        QVariantMap out;
        if (m_names)
            for (auto it = m_names->cbegin(); it != m_names->cend(); ++it)
                out.insert(it.key(), value(it.key()));
        return out;
    }

private:
    int indexOf(const QString &column) const
    {
        if (!m_names)
            return -1;
        const auto it = m_names->constFind(column);
        return it == m_names->cend() || *it >= m_kinds.size() ? -1 : *it;
    }
    qsizetype begin(int i) const { return i == 0 ? 0 : m_ends.at(i - 1); }
    void push(Kind kind, const char *data, qsizetype size)
    {
        m_kinds.append(char(kind));
        if (size > 0)
            m_bytes.append(data, size);
        m_ends.append(qint32(m_bytes.size()));
    }

    Names m_names;
    QByteArray m_kinds;
    QList<qint32> m_ends;
    QByteArray m_bytes;
};

// One row of the bulk person entry: a new person, or a person loaded for editing. Its cells live
// in the screen's cell store under the row's key, which a counter of the whole run gives (the
// selection bar's row included), so that keys never repeat within a run whatever the ids.
struct BPRow
{
    BPRow() : key(nextKey()) { }

    qint64 id = 0; // person_id: drawn for a new row, the loaded person's; 0 for the selection bar
    QString key;
    bool isNew = true; // false for a person loaded for editing
    BPStored stored; // loaded persons only
    bool hasImage = false;
    QByteArray image;
    int imageVersion = 0;
    // The row's id in its grid's cell store, once asked for (a key's id never changes).
    mutable int storeRow = -1;

    static QString nextKey()
    {
        static qint64 counter = 0;
        return QStringLiteral("r") + QString::number(++counter);
    }
};
