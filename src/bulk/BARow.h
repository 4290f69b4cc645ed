#pragma once

#include <QByteArray>
#include <QString>

// One row of the bulk product entry: a simple product, an advanced product or one of its
// variants. Its cells live in the screen's cell store under the row's key.
struct BARow
{
    qint64 id = 0; // product_id of a product row, sku_id of a variant row
    bool hasImage = false;
    QByteArray image;
    int imageVersion = 0;
    bool isSku = false;
    bool advanced = false;
    qint64 parentId = 0;
    QString variables;

    // "s" + id for a variant row, "r" + id otherwise.
    QString key() const { return (isSku ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(id); }
};
