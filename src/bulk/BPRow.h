#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A loaded person's row of table person, as the database returned it: the column names are
// shared by every row of one load, each row keeps only its values (null stays a null variant).
class BPStored
{
public:
    using Names = std::shared_ptr<const QHash<QString, int>>;

    BPStored() = default;
    BPStored(Names names, QList<QVariant> values) : m_names(std::move(names)), m_values(std::move(values)) { }

    bool isEmpty() const { return m_values.isEmpty(); }
    bool contains(const QString &column) const { return m_names && m_names->contains(column); }
    // An invalid variant when the column is absent; a null one when the stored value is null.
    QVariant value(const QString &column) const
    {
        if (!m_names)
            return {};
        const auto it = m_names->constFind(column);
        return it == m_names->cend() || *it >= m_values.size() ? QVariant() : m_values.at(*it);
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
                out.insert(it.key(), it.value() < m_values.size() ? m_values.at(it.value()) : QVariant());
        return out;
    }

private:
    Names m_names;
    QList<QVariant> m_values;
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

    static QString nextKey()
    {
        static qint64 counter = 0;
        return QStringLiteral("r") + QString::number(++counter);
    }
};
