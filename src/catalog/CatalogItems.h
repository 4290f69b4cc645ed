#pragma once

#include "records/Catalog.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The item rows of a catalogue's editor and view: kind, id, name and picture file of each item,
// with every name read in one statement per table, however long the catalogue.
namespace CatalogItems {

// An item's name as the database stores it (UTF-8), in one buffer shared by all the rows read
// together: the names of twenty thousand items cost one allocation, and a text is made only
// of the rows painted. It reads as text wherever a text is wanted.
class Name
{
public:
    Name() = default;
    Name(QByteArray buffer, qsizetype from, qsizetype size)
        : m_buffer(std::move(buffer)), m_from(from), m_size(size) { }

    QByteArrayView utf8() const { return QByteArrayView(m_buffer.constData() + m_from, m_size); }
    bool isEmpty() const { return m_size == 0; }
    QString text() const;
    operator QString() const { return text(); }

private:
    QByteArray m_buffer;
    qsizetype m_from = 0;
    qsizetype m_size = 0;
};

struct Row
{
    CatalogItem item;
    Name name;
};

QList<Row> rows(const QStringList &items);
// The same of a catalogue's stored content (the items of Catalog::items).
QList<Row> rowsOfContent(const QString &content);
// The image folder's "product_<id>.jpg" or "sku_<id>.jpg": made only for the rows painted.
QString picture(const CatalogItem &item);
// The screen a row's tap opens and the argument it takes.
QString viewScreen(const CatalogItem &item);
QString idArgument(const CatalogItem &item);

} // namespace CatalogItems
