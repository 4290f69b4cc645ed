#pragma once

#include "db/KeyValue.h"
#include "product/NormalProductForm.h"

#include <QList>
#include <QString>

// What the advanced product editor holds and how its save checks and writes it. An advanced
// product keeps only what its variants share: name, unit, groups, tags, tax and the list of
// attributes by which the variants differ.
class AdvancedProductForm
{
public:
    // The product editor's checks: of them only the empty and the duplicate name apply here.
    using Check = NormalProductForm::Check;

    QString name;
    QString unit;
    // Written as it stands: a stored tax reopens as its decimal text (9 shows 9.0).
    QString tax;
    qint64 mainGroup = 0;
    qint64 subGroup = 0;
    QList<qint64> tags;
    // sku_attribute ids in the order they were chosen.
    QList<qint64> attributes;

    static AdvancedProductForm load(qint64 productId);

    // The attribute names joined by " - " ("رنگ - سایز"); an empty list gives "".
    static QString attributeText(const QList<qint64> &ids);

    // The first reason the save stops; the duplicate name only while its switch is on.
    Check check(qint64 productId, bool nameSwitch) const;

    KeyValues insertValues(qint64 productId) const;
    KeyValues updateValues() const;

    // The follow-up dialog's text after a new product is stored.
    static QString savedText(const QString &name);
};
