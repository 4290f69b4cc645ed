#pragma once

#include <QList>
#include <QString>

// The id-list text of the bulk grids: "#12#5#" holds the ids 12 and 5 (a person's groups, an
// advanced product's attributes); the empty text is the empty list.
namespace BPPickers {

// The distinct positive ids in order of first appearance; the outer "#" may be missing, and
// Persian digits read as Latin ones.
QList<qint64> parse(const QString &text);
// "#" + ids joined by "#" + "#", in the order given; the empty text for no ids.
QString build(const QList<qint64> &ids);

} // namespace BPPickers
