#pragma once

#include <QList>
#include <QString>

// What the attribute picker lists and what the attribute editor reads and writes.
namespace AttributeEditing {

// One attribute as the picker shows it: the names of its live values joined by " - ".
struct Item
{
    qint64 id = 0;
    QString name;
    QString summary;
};
// Every live attribute, in table order.
QList<Item> loadAttributes();
// Those whose name holds the text exactly as typed (case kept, blanks kept); all for "".
QList<Item> filter(const QList<Item> &items, const QString &text);
// Removes the first occurrence of the id, or appends it.
void toggle(QList<qint64> &chosen, qint64 id);

struct ValueRow
{
    QString name;
    QString color = QStringLiteral("ff0000");
    qint64 id = 0; // 0: not stored yet
};
struct Attribute
{
    QString name;
    bool isColor = false;
    QList<ValueRow> rows;
};
// A live attribute with its live values, in table order.
Attribute read(qint64 id);
// One unit of work: a failure leaves the attribute and its values as they were. A stored
// attribute gets its name and every stored row, also one with an empty name; new rows with an
// empty name are skipped. The kind is written only with a new attribute. Returns its id.
qint64 save(qint64 id, bool isColor, const QString &name, const QList<ValueRow> &rows);

} // namespace AttributeEditing
