#pragma once

#include <QList>
#include <QString>

namespace fixture {

// Product pictures as a shop's camera leaves them: `distinct` JPEGs of 1000 × 750 written into
// the folder once, then hard-linked (copied where links fail) as "product_<id>.jpg" for every
// product id, so that 20,000 products cost a few hundred files of disk. Returns the number of
// product pictures made.
int writeProductPictures(const QString &folder, const QList<qint64> &productIds, int distinct, quint32 seed = 1);

} // namespace fixture
